#include "ResultsTestData.h"
#include "ThicknessPdf.h"
#include "results/ThicknessAnalysis.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// What a PDF reader checks first: the header, the end marker, the cross-reference table, and
// the page tree's count against the page objects. -1 when it is not a PDF.
int PdfPageCount(const QByteArray& pdf) {
    if (!pdf.startsWith("%PDF-1.") || !pdf.trimmed().endsWith("%%EOF") || !pdf.contains("\nxref") ||
        !pdf.contains("trailer"))
        return -1;
    const QString text = QString::fromLatin1(pdf);
    const int pages = int(text.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"))));
    const QRegularExpressionMatch count =
        QRegularExpression(QStringLiteral("/Type\\s*/Pages[^>]*/Count\\s+(\\d+)")).match(text);
    if (!count.hasMatch() || count.captured(1).toInt() != pages)
        return -1;
    return pages;
}

ThicknessReportIdentity Identity() {
    return {"QD-100", "S1", "T100", "Pre-Comp", "12-16-26", "Ann", "Shop floor rev C"};
}

struct PdfCase {
    int groups;
    int outPerGroup;
};

TEST(ThicknessPdf, OpensAsAPdfWithTheMapPageAndAsManyTablePagesAsTheRowsNeed) {
    // 2 groups and no point out: one page of tables. 60 groups of 3 points all out: 2 + 60 + 2 +
    // 180 = 244 table rows and two notes and the signature line, five pages of 50.
    const struct {
        PdfCase c;
        int pages;
    } cases[] = {{{2, 0}, 2}, {{60, 3}, 6}};
    for (const auto& row : cases) {
        ScanPointList iml, tool;
        for (int g = 0; g < row.c.groups; ++g)
            for (int p = 0; p < 3; ++p)
                AddPairs(iml, tool, {{"", p < row.c.outPerGroup ? 0.05 : 0.0}});
        for (int i = 0; i < iml.GetSize(); ++i) {
            const QString name = QString("G%1%2").arg(i / 3).arg(i % 3);
            iml.GetAt(i)->name = tool.GetAt(i)->name = name;
            iml.GetAt(i)->nominal = tool.GetAt(i)->nominal =
                Vector(i / 3 % 10 * 3.0 + i % 3, i / 30 * 3.0, 0);
        }
        ThicknessAnalysis a;
        a.computeThickness(iml, tool, kFilm);
        int pages = 0;
        const QByteArray pdf = ThicknessPdf::Render(a, Identity(), nullptr, &pages);
        EXPECT_EQ(pages, row.pages) << row.c.groups;
        EXPECT_EQ(PdfPageCount(pdf), row.pages) << row.c.groups;
    }
}

TEST(ThicknessPdf, IsWrittenWholeOrNotAtAll) {
    ScanPointList iml, tool;
    AddPairs(iml, tool, {{"A11", 0.05}, {"A12", 0.0}});
    ThicknessAnalysis a;
    a.computeThickness(iml, tool, kFilm);
    QTemporaryDir dir;
    const QString path = dir.filePath("QUELT_QD-100_S1_THICKNESS0_12-16-26.pdf");
    ASSERT_TRUE(ThicknessPdf::Write(path, a, Identity()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(PdfPageCount(file.readAll()), 2);
    EXPECT_FALSE(ThicknessPdf::Write(dir.filePath("missing/report.pdf"), a, Identity()));
    EXPECT_FALSE(QFile::exists(dir.filePath("missing")));
}

} // namespace
