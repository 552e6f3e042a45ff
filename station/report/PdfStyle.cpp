/*
 * Makes the font and sets up the page that the station's PDFs share.
 */
#include "PdfStyle.h"

#include <QPageLayout>
#include <QPdfWriter>

QFont PdfFont(double pointSize, bool bold) {
    QFont font(QStringLiteral("Helvetica"));
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

// Call it before a painter begins on the writer, since the first page takes the layout set by
// then.
void SetUpPdfPage(QPdfWriter& writer, const QString& title, double margin) {
    writer.setResolution(72);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                     QMarginsF(margin, margin, margin, margin), QPageLayout::Point));
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("QUELT"));
}
