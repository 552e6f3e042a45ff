/*
 * Renders a thickness analysis as a PDF: a first page with the job's identity, the status lines
 * and the annotated map, then pages of group and point tables that end in notes and a signature
 * line. ReportTable decides which rows exist before anything is drawn, so the page total is known
 * for the first footer, and ReportPainter then asks it for one row at a time. Render draws into
 * memory, and Write saves the bytes only when they are complete. Analysis and identity are held by
 * reference and must not change during a render. The uncertainty may be null, in which case U and
 * the decisions read "not known".
 */
#include "ThicknessPdf.h"

#include "PdfStyle.h"
#include "ThicknessMap.h"
#include "results/ThicknessAnalysis.h"
#include "uncertainty/ThicknessUncertainty.h"
#include "zel/ZelNumbers.h"
#include "zel/ZelRuntime.h"
#include "zel/ZelText.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <vector>

namespace {

// Units are points (1/72 in): the writer's resolution is set to 72.
constexpr double kMargin = 40;
// Table pages break by row count alone, so ThicknessPdf::kRowsPerPage times this height has to fit
// above the footer; raising one means checking the other.
constexpr double kRowHeight = 13;
constexpr double kFooterHeight = 20;
// The header, group and point rows fill their cells in the same column order, and DrawRow's kLeft
// holds one left edge per column. DrawRow ignores cells past this count, so a new column needs a
// change in all of these places.
constexpr int kColumns = 9;

const QString kNotKnown = QStringLiteral("not known");
const QColor kThickShade(255, 212, 200);
const QColor kThinShade(205, 222, 255);
const QColor kNoDataShade(225, 225, 225);
const QColor kUndecidedShade(255, 246, 190);

// The kind picks font and layout in DrawRow. Text, Note and Signature rows print only their first
// cell, over the full page width and without shade; the other kinds are laid out in columns.
struct Row {
    enum Kind { Title, Header, Data, Text, Note, Signature } kind = Data;
    QStringList cells;
    QColor shade = QColor(); // invalid: none
};

QString Three(double value) {
    return FixedText(AdjustDoubleForRounding(value, 3), 3);
}

// Excesses and U get one decimal more than thicknesses because the verdict judges the excess
// rounded to 0.001 in: a row can show 0.0104 where 0.010 was judged.
QString Four(double value) {
    return FixedText(AdjustDoubleForRounding(value, 4), 4);
}

QString Known(const QString& text) {
    return text.isEmpty() ? kNotKnown : text;
}

// A limit that is off reads "none", and the sign is printed for positive limits too: limits of
// -0.01 and 0.02 give "-0.010 to +0.020", and with the lower one off "none to +0.020".
QString Band(const Tolerance& t) {
    const auto side = [](bool active, double value) {
        return active ? QString::asprintf("%+.3f", AdjustDoubleForRounding(value, 3))
                      : QStringLiteral("none");
    };
    return side(t.IsLowerActive(), t.GetLower()) + QStringLiteral(" to ") +
           side(t.IsUpperActive(), t.GetUpper());
}

// Returns an invalid colour for a value in tolerance, which callers test with isValid() to choose
// another shade or none.
QColor VerdictShade(bool out, double excess) {
    return out ? (excess > 0 ? kThickShade : kThinShade) : QColor();
}

// The table's rows in page order, each made only as it is drawn: a part's groups and points
// would otherwise be held as texts all at once. It keeps which group, point or fixed row each
// row is.
class ReportTable {
public:
    // Walks all groups and points once but stores only indices into them, so the analysis must
    // keep its items in place for as long as the table is used. The order of the calls here is the
    // order on the page.
    ReportTable(const ThicknessAnalysis& a, const ThicknessUncertainty* u, const QString& reportFile)
        : a(a), u(u) {
        // Past the limit a table lists what is judged, and says where the rest is listed.
        const bool large = a.items.GetSize() > ThicknessPdf::kPointTableLimit;
        // The sentence is split over two Text rows because a row is a single line of fixed height;
        // this is the second half, shared by both tables.
        const QString inReport =
            reportFile.isEmpty() ? QStringLiteral("the thickness report beside this PDF.")
                                 : QStringLiteral("the thickness report %1 beside this PDF.").arg(reportFile);
        Fixed({Row::Title, {QStringLiteral("Groups")}});
        if (large) {
            Fixed({Row::Text,
                   {QStringLiteral("The groups within tolerance are not listed here: all %1 groups, "
                                   "each with its average thickness, are in")
                        .arg(a.groups.GetSize())}});
            Fixed({Row::Text, {inReport}});
        }
        Fixed({Row::Header,
               {QStringLiteral("Group"), QStringLiteral("Average (in)"), QStringLiteral("Points"),
                QStringLiteral("Nominal (in)"), QStringLiteral("Band (in)"), QStringLiteral("Excess (in)"),
                QStringLiteral("U (in)"), QStringLiteral("Verdict"), QStringLiteral("Decision")}});
        // The number of points, not of groups, decides whether the group list is shortened. At
        // exactly kPointTableLimit points all groups are still listed; one point more and only
        // those without data, out of tolerance or not decidable remain.
        for (int i = 0; i < a.groups.GetSize(); ++i) {
            const ThicknessGroupItem* g = a.groups.GetAt(i);
            const ThicknessUncertaintyParts* p = Group(i);
            const bool judged =
                !g->HasData() || g->outOfTolerance || (p && p->decision == Decision::NotDecidable);
            if (!large || judged)
                order.push_back({Source::Group, i});
        }
        Fixed({Row::Title, {QStringLiteral("Points out of tolerance or not decidable")}});
        if (large) {
            Fixed({Row::Text,
                   {QStringLiteral("The points within tolerance are not listed here: all %1 points, "
                                   "each with its thickness, are in")
                        .arg(a.items.GetSize())}});
            Fixed({Row::Text, {inReport}});
        }
        Fixed({Row::Header,
               {QStringLiteral("Point"), QStringLiteral("Thickness (in)"), QString(),
                QStringLiteral("Nominal (in)"), QStringLiteral("Band (in)"), QStringLiteral("Excess (in)"),
                QStringLiteral("U (in)"), QStringLiteral("Verdict"), QStringLiteral("Decision")}});
        // Remembers the length after title and header, so that an unchanged length after the loop
        // means no point qualified and a "None" row is put under the header.
        const size_t before = order.size();
        for (int i = 0; i < a.items.GetSize(); ++i) {
            const ThicknessUncertaintyParts* p = Point(i);
            // This filter applies at any size of part, unlike the one for groups. PointRow relies
            // on it when it picks a shade.
            if (a.items.GetAt(i)->outOfTolerance || (p && p->decision == Decision::NotDecidable))
                order.push_back({Source::Point, i});
        }
        if (order.size() == before)
            Fixed({Row::Data, {QStringLiteral("None")}});
        Fixed({Row::Note,
               {QStringLiteral("Thick rows are shaded red, thin rows blue, rows not decidable "
                               "yellow.  The verdict judges the excess rounded to 0.001 in;")}});
        Fixed({Row::Note,
               {QStringLiteral("the decision: \"conforms\" inside the band by more than U, \"does "
                               "not conform\" outside it by more than U, else \"not decidable\".")}});
        Fixed({Row::Signature,
               {QStringLiteral("Reviewed and accepted by (signature) ________________________  "
                               "Name ________________  Date __________")}});
    }

    size_t size() const { return order.size(); }

    // Builds the row anew on each call and returns it by value, so no group or point texts stay in
    // memory. There is no range check: k must be below size().
    Row operator[](size_t k) const {
        const Entry& entry = order[k];
        switch (entry.source) {
        case Source::Group:
            return GroupRow(entry.index);
        case Source::Point:
            return PointRow(entry.index);
        default:
            return fixed[size_t(entry.index)];
        }
    }

private:
    enum class Source { Fixed, Group, Point };
    struct Entry {
        Source source;
        int index; // into `fixed`, the groups or the points
    };

    void Fixed(Row row) {
        // The index is taken before the push, so it is that of the row about to be added: the
        // first title gets 0. Swapping the two lines would make each entry point one row too far.
        order.push_back({Source::Fixed, int(fixed.size())});
        fixed.push_back(std::move(row));
    }
    const ThicknessUncertaintyParts* Group(int i) const {
        // Null stands both for no uncertainty at all and for a list shorter than the analysis; the
        // texts below turn it into "not known".
        return u && size_t(i) < u->groups.size() ? &u->groups[size_t(i)] : nullptr;
    }
    const ThicknessUncertaintyParts* Point(int i) const {
        return u && size_t(i) < u->points.size() ? &u->points[size_t(i)] : nullptr;
    }
    static QString UText(const ThicknessUncertaintyParts* p) {
        // Three cases are kept apart: no uncertainty known gives "not known", a decision of None
        // leaves the cell blank, and otherwise U is printed to four decimals.
        return !p ? kNotKnown : p->decision == Decision::None ? QString() : Four(p->U);
    }
    static QString DecisionTextOf(const ThicknessUncertaintyParts* p) {
        return p ? DecisionText(p->decision) : kNotKnown;
    }

    Row GroupRow(int i) const {
        const ThicknessGroupItem* g = a.groups.GetAt(i);
        const ThicknessUncertaintyParts* p = Group(i);
        const QString verdict = g->outOfTolerance ? ThicknessAnalysis::Verdict(g->excessThickness)
                                : g->HasData()    ? QString()
                                                  : QStringLiteral("NO THICKNESS DATA!");
        // Grey for missing data wins over red or blue, and yellow is used only when neither
        // applied. A group out of tolerance and also not decidable therefore keeps its red or
        // blue, with the decision column telling the rest.
        QColor shade = !g->HasData() ? kNoDataShade : VerdictShade(g->outOfTolerance, g->excessThickness);
        if (!shade.isValid() && p && p->decision == Decision::NotDecidable)
            shade = kUndecidedShade;
        // Average, excess, U and decision stay blank without data, so that no average is taken of
        // an empty group. With an average of 0.5123 and a nominal of 0.5 the row shows 0.512 and
        // an excess of 0.0123.
        return {Row::Data,
                {g->name, g->HasData() ? Three(g->thicknesses.Average()) : QString(),
                 QString::number(g->thicknesses.GetSize()), Three(g->nominalThickness), Band(g->tolerance),
                 g->HasData() ? Four(g->thicknesses.Average() - g->nominalThickness) : QString(),
                 g->HasData() ? UText(p) : QString(), verdict, g->HasData() ? DecisionTextOf(p) : QString()},
                shade};
    }

    Row PointRow(int i) const {
        const ThicknessItem* item = a.items.GetAt(i);
        const ThicknessUncertaintyParts* p = Point(i);
        QColor shade = VerdictShade(item->outOfTolerance, item->excessRounded);
        // No test of the decision is needed: the constructor lists only points out of tolerance or
        // not decidable, so one without a red or blue shade must be the latter. Listing other
        // points would colour them yellow here.
        if (!shade.isValid())
            shade = kUndecidedShade;
        // The excess is printed unrounded while verdict and shade go by excessRounded, so the two
        // can seem to differ in the last decimal.
        return {Row::Data,
                {item->name, Three(item->measuredThickness), QString(), Three(item->nominalThickness),
                 Band(item->tolerance), Four(item->excessThickness), UText(p),
                 item->outOfTolerance ? ThicknessAnalysis::Verdict(item->excessRounded) : QString(),
                 DecisionTextOf(p)},
                shade};
    }

    const ThicknessAnalysis& a;
    const ThicknessUncertainty* u;
    std::vector<Row> fixed;
    std::vector<Entry> order;
};

int PageCount(size_t tableRows) {
    // One first page plus the table rows divided by kRowsPerPage, rounded up: exactly kRowsPerPage
    // rows give 2 pages, one row more gives 3. It has to agree with the loop in Draw, or the
    // footers' total is wrong.
    return 1 + int((tableRows + ThicknessPdf::kRowsPerPage - 1) / ThicknessPdf::kRowsPerPage);
}

class ReportPainter {
public:
    // Constructing the painter on the writer begins the document and its first page, so the writer
    // must be set up beforehand. The page rectangle starts at (0, 0) because the painter's origin
    // already lies at the margins' corner.
    ReportPainter(QPdfWriter& writer, const ThicknessAnalysis& analysis,
                  const ThicknessReportIdentity& identity, const ThicknessUncertainty* uncertainty)
        : writer(writer), analysis(analysis), identity(identity), uncertainty(uncertainty), painter(&writer),
          page(QPointF(0, 0), writer.pageLayout().paintRectPoints().size()) {}

    bool Active() const { return painter.isActive(); }

    // False when `progress` asked to cancel.
    bool Draw(ProgressPresenter* progress) {
        const ReportTable rows(analysis, uncertainty, identity.reportFile);
        // Set ahead of FirstPage, whose footer already prints the total.
        pages = PageCount(rows.size());
        ProgressTicker ticker(progress, pages);
        if (!ticker.Tick(0))
            return End(false);
        FirstPage();
        for (size_t start = 0; start < rows.size(); start += ThicknessPdf::kRowsPerPage) {
            // At this point pageNumber still counts the pages finished, so progress is reported,
            // and a cancel taken, before a new page is begun.
            if (!ticker.Tick(pageNumber))
                return End(false);
            writer.newPage();
            ++pageNumber;
            double y = page.top();
            for (size_t i = start; i < std::min(rows.size(), start + ThicknessPdf::kRowsPerPage); ++i) {
                DrawRow(rows[i], y);
                y += kRowHeight;
            }
            Footer();
        }
        // A cancel on this last tick also counts: Draw returns false and Render drops the finished
        // document.
        return End(ticker.Tick(pages));
    }
    int Pages() const { return pages; }

private:
    bool End(bool whole) {
        // Ending the painter makes the PDF engine write out the rest of the document; it happens
        // on the cancelled path as well, while the writer still exists.
        painter.end();
        return whole;
    }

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
        // Several values go into one arg call, which replaces the markers in a single pass, so a
        // part number or name that contains "%2" is printed as it is.
        const QStringList lines = {
            QStringLiteral("Part: %1    Template: %2    Serial: %3    Tool: %4    Type: %5")
                .arg(Known(identity.typedPartNumber), Known(identity.partNumber),
                     Known(identity.serialNumber), Known(identity.toolNumber), Known(identity.jobType)),
            QStringLiteral("Date: %1    Time: %2    Operator: %3    Instrument: %4")
                .arg(Known(identity.date), Known(identity.time), Known(identity.userName),
                     Known(identity.instrumentSerial)),
            QStringLiteral("Settings: %1    Film: %2")
                .arg(Known(identity.settingsName), Known(identity.film)),
            QStringLiteral("IML locate: %1    Tool locate: %2")
                .arg(Known(identity.imlLocate), Known(identity.toolLocate)),
            // A drift verdict may name a relocation: each on a line of its own, so neither is cut.
            QStringLiteral("IML drift: %1").arg(Known(identity.imlDrift)),
            QStringLiteral("Tool drift: %1").arg(Known(identity.toolDrift)),
            QStringLiteral("Report file: %1").arg(Known(identity.reportFile))};
        for (const QString& line : lines) {
            Text(y, kRowHeight, line, 10);
            y += kRowHeight + 2;
        }
        y += 6;
        // The red bar is filled before the status text, which would otherwise be covered.
        if (analysis.groupsOut > 0)
            painter.fillRect(QRectF(page.left(), y, page.width(), kRowHeight + 2), QColor(255, 0, 0));
        Text(y, kRowHeight + 2, analysis.StatusLine1(), 10, true);
        y += kRowHeight + 4;
        Text(y, kRowHeight + 2, analysis.StatusLine2(), 10, true);
        y += kRowHeight + 4;
        Text(y, kRowHeight + 2,
             uncertainty ? uncertainty->NotDecidableLine() : QStringLiteral("Uncertainty: not known"), 10);
        y += kRowHeight + 10;
        // The map takes what the text leaves. The lines above use 196 points, so on a page 700
        // points high the map is 700 - 20 - 196 = 484 high; each further identity line costs it
        // 15.
        const QRectF mapArea(page.left(), y, page.width(), page.bottom() - kFooterHeight - y);
        painter.setPen(QPen(Qt::gray, 0.5));
        painter.drawRect(mapArea);
        ThicknessMap map(analysis);
        map.SetAnnotated(true);
        // Without an uncertainty the map is not given a list at all, so its legend stays silent
        // instead of reporting none. Points beyond the end of the uncertainty's list stay
        // unmarked.
        if (uncertainty) {
            std::vector<bool> marks(size_t(analysis.items.GetSize()), false);
            for (size_t i = 0; i < marks.size() && i < uncertainty->points.size(); ++i)
                marks[i] = uncertainty->points[i].decision == Decision::NotDecidable;
            map.MarkNotDecidable(std::move(marks));
        }
        // Drawn one point inside the frame on each side, to stay clear of its line.
        map.Paint(painter, mapArea.adjusted(1, 1, -1, -1));
        Footer();
    }

    void DrawRow(const Row& row, double y) {
        static constexpr double kLeft[kColumns] = {0.0, 0.09, 0.22, 0.29, 0.40, 0.545, 0.645, 0.735, 0.85};
        if (row.kind == Row::Text || row.kind == Row::Note || row.kind == Row::Signature) {
            painter.setFont(PdfFont(row.kind == Row::Note ? 7 : row.kind == Row::Text ? 9 : 10, false));
            painter.setPen(Qt::black);
            painter.drawText(QRectF(page.left() + 2, y, page.width() - 4, kRowHeight),
                             Qt::AlignLeft | Qt::AlignBottom, row.cells.value(0));
            return;
        }
        painter.setFont(PdfFont(row.kind == Row::Title ? 12 : 8, row.kind != Row::Data));
        // The shade goes down first, since the texts are painted over it.
        if (row.shade.isValid())
            painter.fillRect(QRectF(page.left(), y, page.width(), kRowHeight), row.shade);
        painter.setPen(Qt::black);
        for (int c = 0; c < row.cells.size() && c < kColumns; ++c) {
            const double x = page.left() + kLeft[c] * page.width();
            // A cell ends 2 points before the next column and starts 2 points after its own edge:
            // on a page 500 wide, column 1 runs from 45 to 110 and its text from 47 to 108. The
            // last column ends at the page's edge, and a title may run across all columns.
            const double next = c + 1 < kColumns ? page.left() + kLeft[c + 1] * page.width() : page.right();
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
        // Lies within the kFooterHeight strip that FirstPage leaves below the map; the 6 points
        // taken off the top are the gap to what is above.
        const QRectF footer(page.left(), page.bottom() - kFooterHeight + 6, page.width(), kFooterHeight - 6);
        painter.drawText(footer, Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("QUELT %1 %2").arg(identity.partNumber, identity.serialNumber));
        painter.drawText(footer, Qt::AlignRight | Qt::AlignVCenter,
                         QStringLiteral("Page %1 of %2").arg(pageNumber).arg(pages));
    }

    QPdfWriter& writer;
    const ThicknessAnalysis& analysis;
    const ThicknessReportIdentity& identity;
    const ThicknessUncertainty* uncertainty;
    QPainter painter;
    QRectF page;
    int pages = 1;
    int pageNumber = 1;
};

} // namespace

namespace ThicknessPdf {

QString FitText(double rms, double max) {
    return QStringLiteral("RMS %1 in, max %2 in").arg(Four(rms), Four(max));
}

// The empty report name changes only the wording of a row, not the number of rows, so the count
// matches what Draw lays out for the same analysis and uncertainty.
int TableRows(const ThicknessAnalysis& analysis, const ThicknessUncertainty* uncertainty) {
    return int(ReportTable(analysis, uncertainty, QString()).size());
}

// Returns an empty array when painting could not start or was cancelled, never a partial document;
// `pages` is then left untouched, and it may be null.
QByteArray Render(const ThicknessAnalysis& analysis, const ThicknessReportIdentity& identity,
                  const ThicknessUncertainty* uncertainty, int* pages, ProgressPresenter* progress) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer writes straight into `bytes`, which is complete only once painter and writer are
    // gone; the inner block ends both before the return.
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        SetUpPdfPage(writer,
                     QStringLiteral("Thickness Report %1 %2").arg(identity.partNumber, identity.serialNumber),
                     kMargin);
        ReportPainter painter(writer, analysis, identity, uncertainty);
        if (!painter.Active() || !painter.Draw(progress))
            return {};
        if (pages)
            *pages = painter.Pages();
    }
    return bytes;
}

bool Write(const QString& path, const ThicknessAnalysis& analysis, const ThicknessReportIdentity& identity,
           const ThicknessUncertainty* uncertainty) {
    const QByteArray bytes = Render(analysis, identity, uncertainty);
    // An empty render stops here, so a failed one never reaches the file at `path`.
    return !bytes.isEmpty() && SaveFileAtomically(path, bytes);
}

} // namespace ThicknessPdf
