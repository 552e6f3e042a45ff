/*
 * Draws a job's thicknesses as a flat map with a legend. The constructor projects the items'
 * nominal positions onto their best-fitting plane, in inches; the drawing methods scale that plane
 * into the area they are given. No pixel positions are kept, so ItemAt finds what Paint drew only
 * when both get the same area. Entry i of `plane` belongs to item i of the analysis, and that
 * shared index also selects recolouring, hatching and highlights.
 */
#include "ThicknessMap.h"

#include <Eigen/Dense>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kLegendHeight = 64.0; // at the widget's width; a wider area scales it
// The scale runs from blue for thin through near white to red for thick.
const QColor kThin(33, 102, 172);
const QColor kNominal(247, 247, 247);
const QColor kThick(178, 24, 43);
const QColor kHighlight(0, 160, 60);

// t = 0 gives a and t = 1 gives b; the caller keeps t within that range.
QColor Mix(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

// The two main directions of the points: the plane that fits them best, seen from the side its
// normal points to with a positive Z (the IML side of a part laid up on its tool), its first
// direction pointing towards +X where it can.
void FitPlaneAxes(const std::vector<Eigen::Vector3d>& points, Eigen::Vector3d& centre, Eigen::Vector3d& u,
                  Eigen::Vector3d& v) {
    // Needs at least one point, as the sum is divided by their number; the constructor returns
    // early for none.
    centre.setZero();
    for (const Eigen::Vector3d& p : points)
        centre += p;
    centre /= double(points.size());
    // The sum of the outer products about the centre. Its eigenvectors are the directions of least
    // to greatest spread; it is not divided by the number of points, since that would not turn
    // them.
    Eigen::Matrix3d scatter = Eigen::Matrix3d::Zero();
    for (const Eigen::Vector3d& p : points)
        scatter += (p - centre) * (p - centre).transpose();
    const Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> solver(scatter);
    // Eigenvalues ascending: the smallest spread is the plane's normal.
    Eigen::Vector3d normal = solver.eigenvectors().col(0);
    u = solver.eigenvectors().col(2);
    // An eigenvector's sign is arbitrary. Without these two flips the same part could appear
    // mirrored or turned half round.
    if (normal.z() < 0)
        normal = -normal;
    if (u.x() < 0 || (u.x() == 0 && u.y() < 0))
        u = -u;
    // Completes a right-handed set, so the map is not mirrored: a normal of +Z and u of +X give v
    // as +Y.
    v = normal.cross(u);
}

} // namespace

ThicknessMap::ThicknessMap(const ThicknessAnalysis& analysis) : analysis(analysis) {
    const int count = analysis.items.GetSize();
    plane.reserve(size_t(count));
    if (count == 0)
        return;
    std::vector<Eigen::Vector3d> points;
    points.reserve(size_t(count));
    // The largest rounded excess on either side becomes the colour limit for items without a
    // usable tolerance. With nothing measured, or no excess at all, fallbackLimit keeps its
    // initial value.
    double largest = 0.0;
    for (const ThicknessItem* item : analysis.items) {
        points.emplace_back(item->nominal.x, item->nominal.y, item->nominal.z);
        if (item->BothValid())
            largest = std::max(largest, std::fabs(item->excessRounded));
    }
    if (largest > 0)
        fallbackLimit = largest;
    Eigen::Vector3d centre, u, v;
    FitPlaneAxes(points, centre, u, v);
    for (const Eigen::Vector3d& p : points)
        plane.emplace_back((p - centre).dot(u), (p - centre).dot(v));
    // A unit axis of the part frame has its components along u and v as its picture on the map:
    // length 1 when it lies in the plane, 0 when seen end-on.
    for (int axis = 0; axis < 3; ++axis)
        partAxes[size_t(axis)] = QPointF(u[axis], v[axis]);
    // Reading the first entry relies on the early return for an empty analysis.
    double x0 = plane[0].x(), x1 = x0, y0 = plane[0].y(), y1 = y0;
    for (const QPointF& p : plane) {
        x0 = std::min(x0, p.x()), x1 = std::max(x1, p.x());
        y0 = std::min(y0, p.y()), y1 = std::max(y1, p.y());
    }
    bounds = QRectF(QPointF(x0, y0), QPointF(x1, y1));
}

QColor ThicknessMap::ScaleColor(double position) {
    const double t = std::clamp(position, -1.0, 1.0);
    return t < 0 ? Mix(kNominal, kThin, -t) : Mix(kNominal, kThick, t);
}

// Each side is scaled by its own limit. With limits of -0.005 and +0.010, an excess of 0.004 gives
// 0.4 and one of -0.004 gives -0.8.
double ThicknessMap::ScalePosition(double excess, const Tolerance& tolerance, double fallbackLimit) {
    if (excess == 0)
        return 0.0;
    double limit = excess > 0 ? tolerance.GetUpper() : -tolerance.GetLower();
    const bool active = excess > 0 ? tolerance.IsUpperActive() : tolerance.IsLowerActive();
    // Written as not greater than zero so that a nan is caught too. A limit on the wrong side of
    // zero also falls back: a lower limit of +0.002 becomes -0.002 here.
    if (!active || !(limit > 0))
        limit = fallbackLimit;
    // Without any usable limit the sign alone decides, which also avoids dividing by zero.
    if (!(limit > 0))
        return excess > 0 ? 1.0 : -1.0;
    return std::clamp(excess / limit, -1.0, 1.0);
}

QColor ThicknessMap::PointColor(const ThicknessItem& item) const {
    // An invalid colour tells Paint to leave the mark hollow.
    if (!item.BothValid())
        return QColor();
    return ScaleColor(ScalePosition(item.excessRounded, item.tolerance, fallbackLimit));
}

ThicknessMap::Counts ThicknessMap::CountPoints() const {
    Counts counts;
    // Each item falls in exactly one class, so the four counts add up to the number of items.
    // Validity is tested first, and the sign of the excess matters only for an item out of
    // tolerance.
    for (const ThicknessItem* item : analysis.items) {
        if (!item->BothValid())
            ++counts.unmeasured;
        else if (!item->outOfTolerance)
            ++counts.inTolerance;
        else if (item->excessRounded > 0)
            ++counts.thick;
        else
            ++counts.thin;
    }
    return counts;
}

QString ThicknessMap::CountsText() const {
    const Counts c = CountPoints();
    return QStringLiteral("%1 in tolerance, %2 thick, %3 thin, %4 unmeasured")
        .arg(c.inTolerance)
        .arg(c.thick)
        .arg(c.thin)
        .arg(c.unmeasured);
}

QRectF ThicknessMap::LegendArea(const QRectF& area) const {
    // 64 high up to a width of 340, then growing with the width, but at most a third of the area's
    // height: 680 by 300 asks for 128 and gets 100.
    const double height = std::min(kLegendHeight * std::max(1.0, area.width() / 340.0), area.height() / 3);
    return QRectF(area.left(), area.bottom() - height, area.width(), height);
}

QRectF ThicknessMap::MapArea(const QRectF& area) const {
    // The margin keeps the round mark of an outermost point inside the area.
    const double margin = MarkRadius(area) + 6;
    return QRectF(area.left() + margin, area.top() + margin, area.width() - 2 * margin,
                  area.height() - LegendArea(area).height() - 2 * margin);
}

double ThicknessMap::MarkRadius(const QRectF& area) const {
    // A seventieth of the shorter side, at least 3: a side of 700 gives 10, and below 210 it stays
    // at 3.
    return std::max(3.0, std::min(area.width(), area.height()) / 70.0);
}

double ThicknessMap::PixelsPerInch(const QRectF& area) const {
    // One scale for both directions, so the part keeps its shape.
    const QRectF map = MapArea(area);
    // Points in a line, or a single point, give a side of zero; the tiny floor avoids dividing by
    // it and leaves the other side to set the scale.
    const double w = std::max(bounds.width(), 1e-9), h = std::max(bounds.height(), 1e-9);
    return std::min(map.width() / w, map.height() / h);
}

QPointF ThicknessMap::ItemPosition(const QRectF& area, int item) const {
    const QRectF map = MapArea(area);
    // An index outside the list throws here.
    const QPointF p = plane.at(size_t(item));
    const double scale = PixelsPerInch(area); // the points centred in the map
    // Offsets are taken from the middle of the bounds, so a single point has none and lands in the
    // centre of the map whatever the scale.
    const QPointF centre = bounds.center();
    return QPointF(map.center().x() + (p.x() - centre.x()) * scale,
                   map.center().y() - (p.y() - centre.y()) * scale); // plane's second direction up
}

int ThicknessMap::ItemAt(const QRectF& area, const QPointF& pos) const {
    // A few pixels more than the mark, so a near miss still finds it.
    const double reach = MarkRadius(area) + 4;
    int best = -1;
    double bestDistance = std::numeric_limits<double>::max();
    for (int i = 0; i < int(plane.size()); ++i) {
        const QPointF d = ItemPosition(area, i) - pos;
        const double distance = std::hypot(d.x(), d.y());
        // The nearest mark within reach wins; at equal distance the lower index stays. With none
        // in reach the result is -1.
        if (distance <= reach && distance < bestDistance)
            best = i, bestDistance = distance;
    }
    return best;
}

void ThicknessMap::Paint(QPainter& painter, const QRectF& area, const std::vector<int>& highlighted) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(area, Qt::white);
    const double r = MarkRadius(area);
    const double line = std::max(1.0, r / 4);
    for (int i = 0; i < int(plane.size()); ++i) {
        const ThicknessItem& item = *analysis.items.GetAt(i);
        const QPointF at = ItemPosition(area, i);
        // A recolouring replaces the tolerance colours altogether, and may also return an invalid
        // colour for a hollow mark.
        const QColor fill = recolouring.colour ? recolouring.colour(i) : PointColor(item);
        if (fill.isValid()) {
            painter.setPen(QPen(Qt::gray, line / 2));
            painter.setBrush(fill);
        } else {
            painter.setPen(QPen(Qt::darkGray, line));
            painter.setBrush(Qt::NoBrush);
        }
        painter.drawEllipse(at, r, r);
        // Drawn after the fill so the hatching lies over it; hollow marks can be hatched too.
        if (NotDecidable(i)) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QBrush(Qt::black, Qt::BDiagPattern));
            painter.drawEllipse(at, r, r);
        }
        if (item.outOfTolerance) {
            painter.setPen(QPen(Qt::black, line));
            painter.setBrush(Qt::NoBrush);
            // The ring lies outside the mark, so the fill and hatching stay visible.
            painter.drawEllipse(at, r + 2 * line, r + 2 * line);
        }
    }
    if (annotated)
        PaintAnnotations(painter, area);
    // Set after the annotations, which change the pen. The squares therefore also lie over the
    // names.
    painter.setPen(QPen(kHighlight, line * 1.5));
    painter.setBrush(Qt::NoBrush);
    // Indexes outside the map are skipped.
    for (int i : highlighted)
        if (i >= 0 && i < int(plane.size())) {
            const QPointF at = ItemPosition(area, i);
            const double s = r + 4 * line;
            painter.drawRect(QRectF(at.x() - s, at.y() - s, 2 * s, 2 * s));
        }
    PaintLegend(painter, LegendArea(area));
    painter.restore();
}

QString ThicknessMap::LimitText(bool upper) const {
    // Null only for an empty list, when the loop that reads it does not run.
    const ThicknessItem* first = analysis.items.IsEmpty() ? nullptr : analysis.items.GetAt(0);
    for (const ThicknessItem* item : analysis.items) {
        const Tolerance& t = item->tolerance;
        const Tolerance& f = first->tolerance;
        // Both the switch and the value must agree. A single number is shown only if it holds for
        // all items; otherwise the label is in words.
        const bool same = upper ? (t.IsUpperActive() == f.IsUpperActive() && t.GetUpper() == f.GetUpper())
                                : (t.IsLowerActive() == f.IsLowerActive() && t.GetLower() == f.GetLower());
        if (!same)
            return upper ? QStringLiteral("upper limit") : QStringLiteral("lower limit");
    }
    if (first && (upper ? first->tolerance.IsUpperActive() : first->tolerance.IsLowerActive()))
        return QString::asprintf(
            "%+.3f",
            AdjustDoubleForRounding(upper ? first->tolerance.GetUpper() : first->tolerance.GetLower(), 3));
    // With that side switched off for all items, the label shows the limit ScalePosition falls
    // back to.
    return QString::asprintf("%+.3f", AdjustDoubleForRounding(upper ? fallbackLimit : -fallbackLimit, 3));
}

void ThicknessMap::PaintLegend(QPainter& painter, const QRectF& legend) const {
    // Four rows: the scale, its labels, the counts and the key of the marks.
    QFont font = painter.font();
    // Sized from the legend's height to hold four rows: a height of 64 gives 11 pixels.
    font.setPixelSize(std::max(7, int(legend.height() / 5.6)));
    painter.setFont(font);
    const double row = QFontMetricsF(font).height();
    const double pad = row / 4;
    const QRectF bar(legend.left() + pad, legend.top() + pad, legend.width() - 2 * pad, row * 0.8);
    // The scale and the counts describe the tolerance colours, so a recoloured map shows up to
    // three lines of its own instead. They share one font size, and the shrinking stops at 6
    // pixels even if a line is still too wide.
    if (recolouring.colour) {
        // Lines of any length: the font shrinks until the longest fits.
        for (const QString& text : recolouring.legend.mid(0, 3))
            while (font.pixelSize() > 6 && QFontMetricsF(font).horizontalAdvance(text) > bar.width())
                font.setPixelSize(font.pixelSize() - 1);
        painter.setFont(font);
        painter.setPen(Qt::black);
        QRectF line(bar.left(), bar.top(), bar.width(), row);
        for (const QString& text : recolouring.legend.mid(0, 3)) {
            painter.drawText(line, Qt::AlignHCenter | Qt::AlignVCenter, text);
            line.translate(0, row);
        }
        return;
    }

    // Three stops are enough, as ScaleColor blends linearly on either side of zero; the bar then
    // matches the points' colours.
    QLinearGradient gradient(bar.topLeft(), bar.topRight());
    gradient.setColorAt(0.0, ScaleColor(-1));
    gradient.setColorAt(0.5, ScaleColor(0));
    gradient.setColorAt(1.0, ScaleColor(1));
    painter.setPen(QPen(Qt::gray, 0));
    painter.setBrush(gradient);
    painter.drawRect(bar);

    painter.setPen(Qt::black);
    const QRectF labels(bar.left(), bar.bottom(), bar.width(), row);
    painter.drawText(labels, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("thin ") + LimitText(false));
    // Zero stays in the middle even with unequal limits, since each half is scaled by its own.
    painter.drawText(labels, Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("0"));
    painter.drawText(labels, Qt::AlignRight | Qt::AlignVCenter, LimitText(true) + QStringLiteral(" thick"));
    const QRectF counts = labels.translated(0, row);
    painter.drawText(counts, Qt::AlignHCenter | Qt::AlignVCenter, CountsText());
    const QString key = QStringLiteral("ringed: out of tolerance   hollow: unmeasured");
    // Empty means no decisions were given, and hatching is left out of the key. With decisions
    // given, the key shows their number, even if it is 0.
    if (notDecidable.empty()) {
        painter.drawText(counts.translated(0, row), Qt::AlignHCenter | Qt::AlignVCenter, key);
        return;
    }
    // The longer key shrinks until it fits.
    const QString longer = key + QStringLiteral("   hatched: not decidable (%1)").arg(NotDecidableCount());
    while (font.pixelSize() > 6 && QFontMetricsF(font).horizontalAdvance(longer) > bar.width())
        font.setPixelSize(font.pixelSize() - 1);
    painter.setFont(font);
    painter.drawText(counts.translated(0, row), Qt::AlignHCenter | Qt::AlignVCenter, longer);
}

int ThicknessMap::NotDecidableCount() const {
    return int(std::count(notDecidable.begin(), notDecidable.end(), true));
}

void ThicknessMap::PaintAnnotations(QPainter& painter, const QRectF& area) const {
    const QRectF map = MapArea(area);
    QFont font = painter.font();
    font.setPixelSize(std::max(6, int(MarkRadius(area) * 1.6)));
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    const double r = MarkRadius(area);
    painter.setPen(Qt::black);
    // The names of the points that need a look: the point's and its group's.
    for (int i = 0; i < int(plane.size()); ++i) {
        const ThicknessItem& item = *analysis.items.GetAt(i);
        if (!item.outOfTolerance && !NotDecidable(i))
            continue;
        // An index beyond the list or a negative group both mean no group; the point's name then
        // stands alone.
        const QString group = i < int(analysis.groupOfItem.size()) && analysis.groupOfItem[size_t(i)] >= 0
                                  ? analysis.groups.GetAt(analysis.groupOfItem[size_t(i)])->name
                                  : QString();
        const QString text = group.isEmpty() ? item.name : QStringLiteral("%1 (%2)").arg(item.name, group);
        const QPointF at = ItemPosition(area, i);
        // Starts to the right of the mark and above its centre, clear of the ring.
        painter.drawText(QPointF(at.x() + 2.5 * r, at.y() - r), text);
    }
    // The part frame's axes as seen on the map, in the upper left corner; an axis seen end-on is left out.
    const double length = std::min(map.width(), map.height()) / 10;
    const QPointF origin(area.left() + length * 0.6, area.top() + length * 1.4);
    const char* names[] = {"X", "Y", "Z"};
    painter.setPen(QPen(Qt::black, 1));
    for (size_t axis = 0; axis < 3; ++axis) {
        const QPointF d = partAxes[axis];
        // Below 0.2 the axis lies within about 11.5 degrees of the viewing direction, too short to
        // draw with a clear heading.
        if (std::hypot(d.x(), d.y()) < 0.2)
            continue;
        // Subtracted because the painter's y runs downwards.
        const QPointF tip(origin.x() + d.x() * length, origin.y() - d.y() * length);
        painter.drawLine(origin, tip);
        painter.drawText(tip + QPointF(2, 0), QString::fromLatin1(names[axis]));
    }
    // A bar of a round number of inches, about a fifth of the map wide, in the upper right corner.
    const double perInch = PixelsPerInch(area);
    // An area too small to leave room for the map gives no positive scale, and so no bar.
    if (!(perInch > 0) || !std::isfinite(perInch))
        return;
    const double want = map.width() / 5 / perInch;
    double inches = std::pow(10.0, std::floor(std::log10(want)));
    for (double step : {2.0, 5.0, 10.0})
        if (inches * step <= want)
            inches = std::pow(10.0, std::floor(std::log10(want))) * step;
    const double bar = inches * perInch;
    const QPointF right(area.right() - length * 0.4, area.top() + length * 0.8);
    painter.drawLine(right - QPointF(bar, 0), right);
    painter.drawLine(right - QPointF(bar, 3), right - QPointF(bar, -3));
    painter.drawLine(right - QPointF(0, 3), right + QPointF(0, 3));
    const QString label = QStringLiteral("%1 in").arg(inches);
    painter.drawText(QPointF(right.x() - bar / 2 - metrics.horizontalAdvance(label) / 2, right.y() - 5),
                     label);
}
