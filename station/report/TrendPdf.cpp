/*
 * Draws a trend result as a PDF held in memory, and writes it to disk only once it is complete.
 * Render sets up the page, then a painter object draws a summary page with the capability map,
 * followed by run charts of the groups that WorstGroups picks. The painter reads the page size
 * when it is built, so the page must be set up first. Positions are in points with y growing
 * downwards. Groups and points refer to jobs by index, so the result must stay unchanged while
 * drawing.
 */
#include "TrendPdf.h"

#include "PdfStyle.h"
#include "ThicknessMap.h"
#include "results/ThicknessAnalysis.h"
#include "trend/TrendAnalysis.h"
#include "zel/ZelNumbers.h"
#include "zel/ZelText.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>

namespace {

// Units are points (1/72 in): the writer's resolution is set to 72.
constexpr double kMargin = 40;
constexpr double kLine = 13;

// A Cpk that is NaN or infinite prints as a dash, so a group without one still gets a readable
// title.
QString Cpk(double cpk) {
    return std::isfinite(cpk) ? FixedText(cpk, 2) : QStringLiteral("-");
}

QString ChartTitle(const TrendSeries& g, const TrendResult& r) {
    // Both values go into one arg call, so a percent sign and digit inside a group's name is not
    // taken for a placeholder.
    QString title = QStringLiteral("Group %1   Cpk %2").arg(g.name, Cpk(g.stats.cpk));
    if (g.OutOfControl())
        title += QStringLiteral("   out of control from serial %1 (%2)")
                     .arg(g.OutOfControlSerial(r.jobs),
                          QString::fromLatin1(ControlChart::RuleName(g.OutOfControlRule())));
    return title;
}

// Holds the writer and the result by reference; both must outlive it. Building it already starts
// painting on the writer, which opens the first page.
class TrendPainter {
public:
    TrendPainter(QPdfWriter& writer, const TrendResult& result, const QString& title)
        : writer(writer), result(result), title(title), painter(&writer),
          page(QPointF(0, 0), writer.pageLayout().paintRectPoints().size()) {}

    // False when painting could not begin on the writer; Render then returns no bytes instead of
    // drawing.
    bool Active() const { return painter.isActive(); }

    void Draw() {
        FirstPage();
        const std::vector<const TrendSeries*> worst = TrendPdf::WorstGroups(result);
        for (size_t i = 0; i < worst.size(); ++i) {
            // The summary has filled page one, so chart 0 needs a new page too. With six charts,
            // three a page, pages start at i = 0 and i = 3, which makes three pages in all.
            if (i % TrendPdf::kChartsPerPage == 0)
                writer.newPage();
            // Each chart gets an equal share of the page height, less 12 points that keep it apart
            // from the next one.
            const double height = page.height() / TrendPdf::kChartsPerPage;
            RunChart(*worst[i],
                     QRectF(page.left(), page.top() + height * double(i % TrendPdf::kChartsPerPage),
                            page.width(), height - 12));
        }
        // Ends the painting so that the document is finished before Render hands out its bytes.
        painter.end();
    }

private:
    void Text(const QRectF& box, const QString& text, const QFont& font,
              int align = Qt::AlignLeft | Qt::AlignVCenter) {
        // Font and pen are set on every call because the charts and frames leave their own colours
        // in the painter.
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(box, align, text);
    }

    void FirstPage() {
        // y moves down past each block drawn; the map takes whatever height is left, so more notes
        // mean a smaller map.
        double y = page.top();
        Text(QRectF(page.left(), y, page.width(), 22), title, PdfFont(16, true));
        y += 28;
        QStringList lines;
        // Without jobs there is no first or last serial to read, so the whole line is left out.
        if (!result.jobs.empty()) {
            lines << QStringLiteral("%1 jobs, serials %2 to %3; baseline serials %4 to %5")
                         .arg(result.jobs.size())
                         .arg(result.jobs.front().serial, result.jobs.back().serial,
                              result.jobs[size_t(std::max(result.baselineFirst, 0))].serial,
                              result.jobs[size_t(std::max(result.baselineLast, 0))].serial);
        }
        lines << result.notes;
        // The tests return bool and add as 0 or 1. Groups and points share the notCapable count,
        // while outOfControl counts groups alone.
        int outOfControl = 0, notCapable = 0;
        for (const TrendSeries& g : result.groups) {
            outOfControl += g.OutOfControl();
            notCapable += g.NotCapable();
        }
        for (const TrendSeries& p : result.points)
            notCapable += p.NotCapable();
        lines << QStringLiteral("%1 groups out of control; %2 groups and points not capable (Cpk below 1.33)")
                     .arg(outOfControl)
                     .arg(notCapable);
        for (const QString& line : lines) {
            Text(QRectF(page.left(), y, page.width(), kLine), line, PdfFont(10));
            y += kLine + 2;
        }
        y += 8;
        Text(QRectF(page.left(), y, page.width(), kLine + 2), QStringLiteral("Capability of the points"),
             PdfFont(12, true));
        y += kLine + 6;
        const QRectF mapArea(page.left(), y, page.width(), page.bottom() - y);
        painter.setPen(QPen(Qt::gray, 0.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(mapArea);
        // One point inside the frame on each side, so the map does not paint over its border.
        CapabilityMap(mapArea.adjusted(1, 1, -1, -1));
    }

    // The thickness report's map over the points the drive file places, ringed where not capable.
    void CapabilityMap(const QRectF& area) {
        ThicknessAnalysis analysis;
        // Filled in step with analysis.items: a point without a band enters neither. If the first
        // of three points has no band, item 0 is the second point and cpk[0] is its value.
        std::vector<double> cpk;
        for (const TrendSeries& p : result.points) {
            if (!p.hasBand)
                continue;
            auto* item = new ThicknessItem;
            item->name = p.name;
            item->nominal = p.position;
            item->tolerance = p.band;
            // The map is made for scan results. Here both sides are marked valid, and the out of
            // tolerance flag carries "not capable", which the legend explains as the ring.
            item->imlValid = item->toolValid = true;
            item->outOfTolerance = p.NotCapable();
            analysis.items.Add(item);
            cpk.push_back(p.stats.cpk);
        }
        if (cpk.empty()) {
            Text(area, QStringLiteral("No point has a tolerance band"), PdfFont(10), Qt::AlignCenter);
            return;
        }
        ThicknessMap map(analysis);
        // The colour function keeps a reference to cpk, so cpk must live until Paint has run.
        map.Recolour(
            {[&cpk](int i) { return TrendPdf::CapabilityColour(cpk[size_t(i)]); },
             {QStringLiteral("Cpk: red below 1.00, amber below 1.33, green 1.33 and above, grey none"),
              QStringLiteral("ringed: not capable")}});
        map.Paint(painter, area);
    }

    void RunChart(const TrendSeries& g, const QRectF& box) {
        Text(QRectF(box.left(), box.top(), box.width(), kLine + 2), ChartTitle(g, result), PdfFont(11, true));
        // Leaves 56 points on the left for the line labels, the title row above, and two rows
        // below for serials and caption. A box 225 high gives a plot 178 high.
        const QRectF plot(box.left() + 56, box.top() + kLine + 8, box.width() - 60,
                          box.height() - kLine - 8 - 2 * kLine);
        // The vertical range holds the values and every line drawn.
        double lo = g.stats.min, hi = g.stats.max;
        std::vector<std::pair<double, QString>> lines; // value, label
        if (g.limits.Valid()) {
            lines.push_back({g.limits.centre, QStringLiteral("centre")});
            lines.push_back({g.limits.Upper(), QStringLiteral("UCL")});
            lines.push_back({g.limits.Lower(), QStringLiteral("LCL")});
        }
        if (g.hasBand && g.band.IsUpperActive())
            lines.push_back({g.band.GetUpper(), QStringLiteral("upper tol.")});
        if (g.hasBand && g.band.IsLowerActive())
            lines.push_back({g.band.GetLower(), QStringLiteral("lower tol.")});
        for (const auto& [v, label] : lines)
            lo = std::min(lo, v), hi = std::max(hi, v);
        // Equal values with no other line would make Y divide by zero. Values all at 0.0020 get
        // the range 0.0020 to 0.0030 before padding.
        if (!(hi > lo))
            hi = lo + 0.001;
        const double pad = (hi - lo) * 0.05;
        lo -= pad, hi += pad;
        const int n = int(g.values.size());
        // Values are spaced evenly by their position in the group, not by serial number. A single
        // value sits in the middle, which also avoids dividing by n - 1 = 0.
        const auto X = [&](int i) {
            return plot.left() + (n > 1 ? plot.width() * i / (n - 1) : plot.width() / 2);
        };
        // Page coordinates grow downwards, so larger values are subtracted from the bottom edge.
        const auto Y = [&](double v) { return plot.bottom() - plot.height() * (v - lo) / (hi - lo); };

        painter.setPen(QPen(Qt::gray, 0.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(plot);
        painter.setFont(PdfFont(7));
        for (const auto& [v, label] : lines) {
            // Colour and dash follow from the label's wording, so a label changed above must be
            // changed here too.
            const bool tolerance = label.endsWith(QLatin1String("tol."));
            const bool centre = label == QLatin1String("centre");
            painter.setPen(QPen(tolerance ? QColor(200, 0, 0)
                                : centre  ? QColor(0, 120, 0)
                                          : QColor(0, 0, 200),
                                0.8, centre ? Qt::SolidLine : Qt::DashLine));
            painter.drawLine(QPointF(plot.left(), Y(v)), QPointF(plot.right(), Y(v)));
            painter.drawText(QRectF(box.left(), Y(v) - 5, 54, 10), Qt::AlignRight | Qt::AlignVCenter,
                             QStringLiteral("%1 %2").arg(label, QString::asprintf("%+.4f", v)));
        }
        QPainterPath path;
        for (int i = 0; i < n; ++i)
            i == 0 ? path.moveTo(X(i), Y(g.values[size_t(i)])) : path.lineTo(X(i), Y(g.values[size_t(i)]));
        painter.setPen(QPen(Qt::black, 0.5));
        painter.drawPath(path);
        painter.setPen(QPen(QColor(220, 0, 0), 0.8));
        // One value can break several rules and then has several signals. Neighbouring signals
        // with the same index draw one ring.
        int previous = -1;
        for (const ControlSignal& s : g.alarms) {
            if (s.index == previous)
                continue;
            previous = s.index;
            painter.drawEllipse(QPointF(X(s.index), Y(g.values[size_t(s.index)])), 1.8, 1.8);
        }
        // Serials along the axis: the first, the last and a few between, never crowding.
        painter.setPen(Qt::black);
        // At most six ticks, spread evenly and including both ends: 11 values mark 0, 2, 4, 6, 8
        // and 10. No values give no ticks.
        const int ticks = std::min(n, 6);
        for (int t = 0; t < ticks; ++t) {
            const int i = ticks > 1 ? int(std::lround(double(t) * (n - 1) / (ticks - 1))) : 0;
            // A group's i-th value need not belong to the i-th job; g.jobs translates the value's
            // index into one for result.jobs.
            const QString serial = result.jobs[size_t(g.jobs[size_t(i)])].serial;
            painter.drawLine(QPointF(X(i), plot.bottom()), QPointF(X(i), plot.bottom() + 3));
            painter.drawText(QRectF(X(i) - 40, plot.bottom() + 3, 80, kLine), Qt::AlignHCenter | Qt::AlignTop,
                             serial);
        }
        painter.drawText(
            QRectF(plot.left(), plot.bottom() + kLine + 2, plot.width(), kLine), Qt::AlignHCenter,
            QStringLiteral(
                "serial (measuring order); excess thickness in inches; red rings: signalling values"));
    }

    QPdfWriter& writer;
    const TrendResult& result;
    QString title;
    QPainter painter;
    QRectF page;
};

} // namespace

namespace TrendPdf {

// The pointers lead into result.groups and hold only while that vector is alive and unchanged.
std::vector<const TrendSeries*> WorstGroups(const TrendResult& result) {
    std::vector<const TrendSeries*> groups;
    for (const TrendSeries& g : result.groups)
        groups.push_back(&g);
    // A missing Cpk counts as huge and sorts last. Comparing NaN directly would break the ordering
    // that the sort requires.
    const auto cpk = [](const TrendSeries* g) { return std::isfinite(g->stats.cpk) ? g->stats.cpk : 1e300; };
    std::stable_sort(groups.begin(), groups.end(), [&](const TrendSeries* a, const TrendSeries* b) {
        if (a->OutOfControl() != b->OutOfControl())
            return a->OutOfControl();
        // outOfControlFrom counts within the group's own values, so it is turned into a job index
        // before groups are compared. Value 2 of a group with jobs 0, 3, 7 is job 7, and ranks
        // after a group that signals at job 4.
        if (a->OutOfControl())
            return a->jobs[size_t(a->outOfControlFrom)] < b->jobs[size_t(b->outOfControlFrom)];
        return cpk(a) < cpk(b);
    });
    if (groups.size() > size_t(kWorstGroups))
        groups.resize(size_t(kWorstGroups));
    return groups;
}

QColor CapabilityColour(double cpk) {
    // Tested first because NaN fails both comparisons below and would come out green. Exactly 1.00
    // is amber and exactly 1.33 is green.
    if (!std::isfinite(cpk))
        return QColor(190, 190, 190);
    if (cpk < 1.0)
        return QColor(220, 40, 40);
    if (cpk < 1.33)
        return QColor(245, 170, 40);
    return QColor(60, 170, 80);
}

QByteArray Render(const TrendResult& result, const QString& title) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block destroys the painter and then the writer before bytes is returned, so
        // nothing is still to be written to the buffer.
        QPdfWriter writer(&buffer);
        SetUpPdfPage(writer, title, kMargin);
        TrendPainter painter(writer, result, title);
        if (!painter.Active())
            return {};
        painter.Draw();
    }
    return bytes;
}

bool Write(const QString& path, const TrendResult& result, const QString& title) {
    const QByteArray bytes = Render(result, title);
    // An empty result counts as failure and is not saved, so a file already at the path stays as
    // it was.
    return !bytes.isEmpty() && SaveFileAtomically(path, bytes);
}

} // namespace TrendPdf
