#include "ThicknessPdf.h"

#include "PdfStyle.h"
#include "ThicknessMap.h"
#include "results/ThicknessAnalysis.h"
#include "zel/ZelText.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <vector>

namespace {

// Units are points (1/72 in): the writer's resolution is set to 72.
constexpr double kMargin = 40;
constexpr double kRowHeight = 13;
constexpr double kFooterHeight = 20;

struct Row {
    enum Kind { Title, Header, Data } kind = Data;
    QStringList cells;
    bool out = false; // painted as out of tolerance
};

QString Three(double value) {
    return QString::asprintf("%.3f", AdjustDoubleForRounding(value, 3));
}

std::vector<Row> TableRowsOf(const ThicknessAnalysis& a) {
    std::vector<Row> rows;
    rows.push_back({Row::Title, {QStringLiteral("Groups")}});
    rows.push_back({Row::Header,
                    {QStringLiteral("Group"), QStringLiteral("Average"), QStringLiteral("Points"),
                     QStringLiteral("Nominal"), QStringLiteral("Excess"), QStringLiteral("Thick or Thin")}});
    for (const ThicknessGroupItem* g : a.groups) {
        const QString verdict = g->outOfTolerance ? ThicknessAnalysis::Verdict(g->excessThickness)
                                : g->HasData()    ? QString()
                                                  : QStringLiteral("NO THICKNESS DATA!");
        rows.push_back({Row::Data,
                        {g->name, g->HasData() ? Three(g->thicknesses.Average()) : QString(),
                         QString::number(g->thicknesses.GetSize()), Three(g->nominalThickness),
                         g->HasData() ? Three(g->excessThickness) : QString(), verdict},
                        g->outOfTolerance || !g->HasData()});
    }
    rows.push_back({Row::Title, {QStringLiteral("Points out of tolerance")}});
    rows.push_back({Row::Header,
                    {QStringLiteral("Point"), QStringLiteral("Thickness"), QString(),
                     QStringLiteral("Nominal"), QStringLiteral("Excess"), QStringLiteral("Thick or Thin")}});
    const size_t before = rows.size();
    for (const ThicknessItem* item : a.items)
        if (item->outOfTolerance)
            rows.push_back(
                {Row::Data,
                 {item->name, Three(item->measuredThickness), QString(), Three(item->nominalThickness),
                  Three(item->excessRounded), ThicknessAnalysis::Verdict(item->excessRounded)},
                 true});
    if (rows.size() == before)
        rows.push_back({Row::Data, {QStringLiteral("None")}});
    return rows;
}

int PageCount(size_t tableRows) {
    return 1 + int((tableRows + ThicknessPdf::kRowsPerPage - 1) / ThicknessPdf::kRowsPerPage);
}

class ReportPainter {
public:
    ReportPainter(QPdfWriter& writer, const ThicknessAnalysis& analysis,
                  const ThicknessReportIdentity& identity)
        : writer(writer), analysis(analysis), identity(identity), painter(&writer),
          page(QPointF(0, 0), writer.pageLayout().paintRectPoints().size()) {}

    bool Active() const { return painter.isActive(); }

    void Draw() {
        const std::vector<Row> rows = TableRowsOf(analysis);
        pages = PageCount(rows.size());
        FirstPage();
        for (size_t start = 0; start < rows.size(); start += ThicknessPdf::kRowsPerPage) {
            writer.newPage();
            ++pageNumber;
            double y = page.top();
            for (size_t i = start; i < std::min(rows.size(), start + ThicknessPdf::kRowsPerPage); ++i) {
                DrawRow(rows[i], y);
                y += kRowHeight;
            }
            Footer();
        }
        painter.end();
    }
    int Pages() const { return pages; }

private:
    void Text(double y, double height, const QString& text, int pointSize, bool bold = false) {
        painter.setFont(PdfFont(pointSize, bold));
        painter.drawText(QRectF(page.left(), y, page.width(), height), Qt::AlignLeft | Qt::AlignVCenter,
                         text);
    }

    void FirstPage() {
        double y = page.top();
        painter.setPen(Qt::black);
        Text(y, 22, QStringLiteral("Thickness Report"), 16, true);
        y += 28;
        const QStringList lines = {
            QStringLiteral("Part: %1    Serial: %2    Tool: %3    Type: %4")
                .arg(identity.partNumber, identity.serialNumber, identity.toolNumber, identity.jobType),
            QStringLiteral("Date: %1    Operator: %2").arg(identity.date, identity.userName),
            QStringLiteral("Settings: %1").arg(identity.settingsName)};
        for (const QString& line : lines) {
            Text(y, kRowHeight, line, 10);
            y += kRowHeight + 2;
        }
        y += 6;
        if (analysis.groupsOut > 0)
            painter.fillRect(QRectF(page.left(), y, page.width(), kRowHeight + 2), QColor(255, 0, 0));
        Text(y, kRowHeight + 2, analysis.StatusLine1(), 10, true);
        y += kRowHeight + 4;
        Text(y, kRowHeight + 2, analysis.StatusLine2(), 10, true);
        y += kRowHeight + 12;
        const QRectF mapArea(page.left(), y, page.width(), page.bottom() - kFooterHeight - y);
        painter.setPen(QPen(Qt::gray, 0.5));
        painter.drawRect(mapArea);
        ThicknessMap(analysis).Paint(painter, mapArea.adjusted(1, 1, -1, -1));
        Footer();
    }

    void DrawRow(const Row& row, double y) {
        static constexpr double kColumns[] = {0.0, 0.22, 0.38, 0.50, 0.64, 0.78};
        painter.setFont(PdfFont(row.kind == Row::Title ? 12 : 9, row.kind != Row::Data));
        if (row.out)
            painter.fillRect(QRectF(page.left(), y, page.width(), kRowHeight), QColor(255, 236, 200));
        painter.setPen(Qt::black);
        for (int c = 0; c < row.cells.size() && c < 6; ++c) {
            const double x = page.left() + kColumns[c] * page.width();
            const double next = c + 1 < 6 ? page.left() + kColumns[c + 1] * page.width() : page.right();
            painter.drawText(
                QRectF(x + 2, y, (row.kind == Row::Title ? page.right() : next) - x - 4, kRowHeight),
                Qt::AlignLeft | Qt::AlignVCenter, row.cells[c]);
        }
        if (row.kind == Row::Header) {
            painter.setPen(QPen(Qt::black, 0.5));
            painter.drawLine(QPointF(page.left(), y + kRowHeight), QPointF(page.right(), y + kRowHeight));
        }
    }

    void Footer() {
        painter.setFont(PdfFont(8, false));
        painter.setPen(Qt::black);
        const QRectF footer(page.left(), page.bottom() - kFooterHeight + 6, page.width(), kFooterHeight - 6);
        painter.drawText(footer, Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("QUELT %1 %2").arg(identity.partNumber, identity.serialNumber));
        painter.drawText(footer, Qt::AlignRight | Qt::AlignVCenter,
                         QStringLiteral("Page %1 of %2").arg(pageNumber).arg(pages));
    }

    QPdfWriter& writer;
    const ThicknessAnalysis& analysis;
    const ThicknessReportIdentity& identity;
    QPainter painter;
    QRectF page;
    int pages = 1;
    int pageNumber = 1;
};

} // namespace

namespace ThicknessPdf {

int TableRows(const ThicknessAnalysis& analysis) {
    return int(TableRowsOf(analysis).size());
}

QByteArray Render(const ThicknessAnalysis& analysis, const ThicknessReportIdentity& identity, int* pages) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        SetUpPdfPage(writer,
                     QStringLiteral("Thickness Report %1 %2").arg(identity.partNumber, identity.serialNumber),
                     kMargin);
        ReportPainter painter(writer, analysis, identity);
        if (!painter.Active())
            return {};
        painter.Draw();
        if (pages)
            *pages = painter.Pages();
    }
    return bytes;
}

bool Write(const QString& path, const ThicknessAnalysis& analysis, const ThicknessReportIdentity& identity) {
    const QByteArray bytes = Render(analysis, identity);
    return !bytes.isEmpty() && SaveFileAtomically(path, bytes);
}

} // namespace ThicknessPdf
