/*
 * Draws a thickness analysis as a flat map of coloured marks with a legend, and finds the item
 * under a position. The constructor fits a plane to the nominal points, projects them onto it and
 * sorts them into buckets, which ItemAt later searches. Painting and searching share MarkRadius,
 * MapArea and PlacementIn, all worked out from the area passed in, so a hit matches the picture
 * only when both get the same area. Few points are drawn one by one; many are thinned to one mark
 * per small cell, which may be stamped from ready images.
 */
#include "ThicknessMap.h"

#include <Eigen/Dense>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QLinearGradient>
#include <QPaintEngine>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kLegendHeight = 64.0; // at the widget's width; a wider area scales it
// Blue for thin, near white for nominal, red for thick; the green of the highlight lies outside
// that scale, so it cannot be taken for a thickness.
const QColor kThin(33, 102, 172);
const QColor kNominal(247, 247, 247);
const QColor kThick(178, 24, 43);
const QColor kHighlight(0, 160, 60);

// Linear in each channel: t = 0 gives a and t = 1 gives b. t is not clamped here, so callers keep
// it within 0 to 1.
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
    centre.setZero();
    for (const Eigen::Vector3d& p : points)
        centre += p;
    // Needs at least one point; the constructor returns before calling this when there are no
    // items.
    centre /= double(points.size());
    // The sum of outer products about the centre. It is symmetric, as the solver requires, and its
    // eigenvectors are the directions of least, middle and greatest spread.
    Eigen::Matrix3d scatter = Eigen::Matrix3d::Zero();
    for (const Eigen::Vector3d& p : points)
        scatter += (p - centre) * (p - centre).transpose();
    const Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> solver(scatter);
    // Eigenvalues ascending: the smallest spread is the plane's normal.
    Eigen::Vector3d normal = solver.eigenvectors().col(0);
    // The last column belongs to the largest eigenvalue, so the longest extent of the part runs
    // across the map.
    u = solver.eigenvectors().col(2);
    // An eigenvector's sign is arbitrary. Without this choice the same part could come out
    // mirrored, since v is built from the normal.
    if (normal.z() < 0)
        normal = -normal;
    // Fixes the other free sign, which would otherwise let the map turn by half a circle; a
    // direction with no X is settled by its Y.
    if (u.x() < 0 || (u.x() == 0 && u.y() < 0))
        u = -u;
    // With this order u, v and the normal are right-handed, so the map is seen from the normal's
    // side with v pointing up.
    v = normal.cross(u);
}

// One point's mark: filled (hollow for an invalid fill), hatched when not decidable, ringed when
// out of tolerance.
void DrawMark(QPainter& painter, const QPointF& at, double r, double line, const QColor& fill, bool hatched,
              bool ringed) {
    if (fill.isValid()) {
        painter.setPen(QPen(Qt::gray, line / 2));
        painter.setBrush(fill);
    } else {
        painter.setPen(QPen(Qt::darkGray, line));
        painter.setBrush(Qt::NoBrush);
    }
    painter.drawEllipse(at, r, r);
    // The hatching is a second ellipse over the first, so the fill still shows between its lines.
    if (hatched) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QBrush(Qt::black, Qt::BDiagPattern));
        painter.drawEllipse(at, r, r);
    }
    if (ringed) {
        // The ring stands clear of the mark: its centre line is two line widths out and its outer
        // edge two and a half, the figure MarkStamps sizes its images by.
        painter.setPen(QPen(Qt::black, line));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(at, r + 2 * line, r + 2 * line);
    }
}

// A quarter of the radius but at least 1: a radius of 3 gives 1, a radius of 8 gives 2.
double LineWidth(double markRadius) {
    return std::max(1.0, markRadius / 4);
}

// Marks drawn once and stamped where they go, on a device of pixels: a mark is the same picture
// wherever it lies, up to where its centre falls inside a pixel.
class MarkStamps {
public:
    // Size, pixel ratio and translation are taken from the painter once, so the stamps fit that
    // painter only while its transform stays as it is. With r = 3, line = 1 and a ratio of 1 the
    // side is 11 + 4 = 15 pixels.
    MarkStamps(const QPainter& painter, double r, double line)
        : r(r), line(line), ratio(painter.device()->devicePixelRatioF()),
          shift(painter.transform().dx(), painter.transform().dy()) {
        // The ring's outer edge, its pen and a pixel for the smoothing.
        side = int(std::ceil(2 * (r + 2.5 * line) * ratio)) + 4;
    }
    // Whether `painter` draws on pixels with the marks' size unchanged, which stamps need.
    static bool Suit(const QPainter& painter) {
        // A scale or rotation would change the mark's shape on the device, and a vector device
        // such as a PDF would get pictures in place of shapes; in those cases the caller draws the
        // marks directly.
        return painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster &&
               painter.transform().type() <= QTransform::TxTranslate;
    }
    // Stamps the mark at `at`; false when there are too many kinds of mark to keep, and the caller
    // draws it.
    bool Stamp(QPainter& painter, const QPointF& at, const QColor& fill, bool hatched, bool ringed) {
        // Six bits a channel: a difference no one sees, and few kinds on a colour scale.
        const quint32 rgb = fill.isValid() ? (fill.rgb() & 0xfcfcfcu) : 0u;
        // The colour takes the low 24 bits and the three flags bits 32 to 34. The valid flag keeps
        // a hollow mark apart from a black one, whose colour bits are 0 as well.
        const quint64 key = quint64(rgb) | (quint64(fill.isValid()) << 32) | (quint64(hatched) << 33) |
                            (quint64(ringed) << 34);
        auto found = stamps.constFind(key);
        if (found == stamps.constEnd()) {
            // Kinds already kept go on being stamped once the limit is reached; only a new kind is
            // refused, which bounds the memory used.
            if (stamps.size() >= kMostKinds)
                return false;
            // The two low bits dropped for the key are filled again from the top two of each
            // channel, so 0xfc becomes 0xff and 0x00 stays 0x00: full white and black survive the
            // rounding.
            found =
                stamps.insert(key, Draw(fill.isValid() ? QColor::fromRgb(rgb | (rgb >> 6 & 0x030303u)) : fill,
                                        hatched, ringed));
        }
        // On whole device pixels, so that the stamp is copied as it is.
        const QPointF centre = (at + shift) * ratio;
        const double half = side / 2.0;
        painter.drawImage(
            QPointF(std::round(centre.x() - half) / ratio, std::round(centre.y() - half) / ratio) - shift,
            *found);
        return true;
    }

private:
    static constexpr int kMostKinds = 4096;

    QImage Draw(const QColor& fill, bool hatched, bool ringed) const {
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // From here on the painter works in the same logical units as the widget, so DrawMark
        // takes the radius and line unchanged; the centre is divided by the ratio for the same
        // reason.
        image.setDevicePixelRatio(ratio);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        const double centre = side / 2.0 / ratio;
        DrawMark(painter, QPointF(centre, centre), r, line, fill, hatched, ringed);
        return image;
    }

    double r, line, ratio;
    QPointF shift; // the painter's translation
    int side = 0;
    QHash<quint64, QImage> stamps;
};

} // namespace

// Every item gets a place, measured or not, so plane[i] belongs to item i throughout. The fallback
// limit becomes the largest excess among the valid items and keeps its initial value when there is
// none above 0.
ThicknessMap::ThicknessMap(const ThicknessAnalysis& analysis) : analysis(analysis) {
    const int count = analysis.items.GetSize();
    plane.reserve(size_t(count));
    if (count == 0)
        return;
    std::vector<Eigen::Vector3d> points;
    points.reserve(size_t(count));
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
    // The share of a part axis along u and v is that axis as the map shows it; PaintAnnotations
    // draws its arrows from this.
    for (int axis = 0; axis < 3; ++axis)
        partAxes[size_t(axis)] = QPointF(u[axis], v[axis]);
    // The first point can be read safely because an analysis without items has already returned.
    double x0 = plane[0].x(), x1 = x0, y0 = plane[0].y(), y1 = y0;
    for (const QPointF& p : plane) {
        x0 = std::min(x0, p.x()), x1 = std::max(x1, p.x());
        y0 = std::min(y0, p.y()), y1 = std::max(y1, p.y());
    }
    bounds = QRectF(QPointF(x0, y0), QPointF(x1, y1));
    IndexPlanePoints();
}

// Sorts the points by bucket in two passes, counting and then placing, so that ItemAt looks at a
// few buckets and not at every point. For 100 points over 20 by 5 inches a bucket is 1 inch wide,
// which makes 21 columns and 6 rows.
void ThicknessMap::IndexPlanePoints() {
    // About one point a bucket where the points cover the bounds; a line or a single spot of points
    // gets buckets along its length.
    const double count = double(plane.size());
    const double w = bounds.width(), h = bounds.height();
    bucketSize = std::sqrt(w * h / count);
    // Points in a line have no area, so the longer side is shared out among them; points all in
    // one spot have no length either and get a size of 1. The negated test also catches a result
    // that is not a number.
    if (!(bucketSize > 0))
        bucketSize = std::max(w, h) / count;
    if (!(bucketSize > 0))
        bucketSize = 1.0;
    // The count caps the grid when one side is far longer than the other, and the added 1 gives a
    // point on the far edge a bucket of its own.
    bucketColumns = int(std::min(w / bucketSize, count)) + 1;
    bucketRows = int(std::min(h / bucketSize, count)) + 1;
    const size_t buckets = size_t(bucketColumns) * size_t(bucketRows);
    std::vector<int> bucketOf(plane.size());
    // Counts are stored one place up, so the running sum turns them into starts: buckets holding
    // 2, 0 and 3 points give 0, 2, 2, 5, and bucket k spans bucketStart[k] up to, not including,
    // bucketStart[k + 1].
    bucketStart.assign(buckets + 1, 0);
    for (size_t i = 0; i < plane.size(); ++i) {
        const int column = std::clamp(int((plane[i].x() - bounds.left()) / bucketSize), 0, bucketColumns - 1);
        const int row = std::clamp(int((plane[i].y() - bounds.top()) / bucketSize), 0, bucketRows - 1);
        bucketOf[i] = row * bucketColumns + column;
        ++bucketStart[size_t(bucketOf[i]) + 1];
    }
    for (size_t k = 0; k < buckets; ++k)
        bucketStart[k + 1] += bucketStart[k];
    bucketItems.resize(plane.size());
    // A moving copy of the starts, so that bucketStart itself stays as the index. Points are
    // placed in ascending order within a bucket.
    std::vector<int> next(bucketStart.begin(), bucketStart.end() - 1);
    for (size_t i = 0; i < plane.size(); ++i)
        bucketItems[size_t(next[size_t(bucketOf[i])]++)] = int(i);
}

// Positions beyond either end take the end's colour; -0.5 is halfway from nominal to thin.
QColor ThicknessMap::ScaleColor(double position) {
    const double t = std::clamp(position, -1.0, 1.0);
    return t < 0 ? Mix(kNominal, kThin, -t) : Mix(kNominal, kThick, t);
}

// Maps an excess to -1 to 1, as a share of the limit on its own side: 0.002 against an upper limit
// of 0.004 gives 0.5, and -0.006 against a lower limit of -0.004 gives -1.5, clamped to -1.
double ThicknessMap::ScalePosition(double excess, const Tolerance& tolerance, double fallbackLimit) {
    if (excess == 0)
        return 0.0;
    // The lower limit is negated so that both sides compare and divide by a positive number.
    double limit = excess > 0 ? tolerance.GetUpper() : -tolerance.GetLower();
    const bool active = excess > 0 ? tolerance.IsUpperActive() : tolerance.IsLowerActive();
    // A side that is switched off, or whose limit is 0 or of the wrong sign, cannot scale anything
    // and uses the fallback.
    if (!active || !(limit > 0))
        limit = fallbackLimit;
    // With no limit at all the sign still shows, at full colour.
    if (!(limit > 0))
        return excess > 0 ? 1.0 : -1.0;
    return std::clamp(excess / limit, -1.0, 1.0);
}

// An invalid colour stands for a point without a thickness; DrawMark draws it hollow.
QColor ThicknessMap::PointColor(const ThicknessItem& item) const {
    if (!item.BothValid())
        return QColor();
    return ScaleColor(ScalePosition(item.excessRounded, item.tolerance, fallbackLimit));
}

// The tests run in order and each item lands in exactly one count, so the four add up to the
// number of items.
ThicknessMap::Counts ThicknessMap::CountPoints() const {
    Counts counts;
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

// The height grows with widths above 340 and stops at a third of the area: 340 wide gives 64, 680
// wide gives 128 if the area is at least 384 high.
QRectF ThicknessMap::LegendArea(const QRectF& area) const {
    const double height = std::min(kLegendHeight * std::max(1.0, area.width() / 340.0), area.height() / 3);
    return QRectF(area.left(), area.bottom() - height, area.width(), height);
}

QRectF ThicknessMap::MapArea(const QRectF& area) const {
    // The margin keeps marks on the edge of the bounds from being cut off or running into the
    // legend.
    const double margin = MarkRadius(area) + 6;
    return QRectF(area.left() + margin, area.top() + margin, area.width() - 2 * margin,
                  area.height() - LegendArea(area).height() - 2 * margin);
}

double ThicknessMap::MarkRadius(const QRectF& area) const {
    // A seventieth of the shorter side, never below 3: a 700 by 900 area gives a radius of 10.
    return std::max(3.0, std::min(area.width(), area.height()) / 70.0);
}

double ThicknessMap::PixelsPerInch(const QRectF& area) const {
    // One scale for both directions, so the part keeps its shape.
    const QRectF map = MapArea(area);
    // Points in a line have a side of 0; the tiny minimum avoids dividing by it and leaves the
    // scale to the other side.
    const double w = std::max(bounds.width(), 1e-9), h = std::max(bounds.height(), 1e-9);
    return std::min(map.width() / w, map.height() / h);
}

ThicknessMap::Placement ThicknessMap::PlacementIn(const QRectF& area) const {
    // The points centred in the map.
    return Placement{MapArea(area).center(), bounds.center(), PixelsPerInch(area)};
}

QPointF ThicknessMap::ItemPosition(const QRectF& area, int item) const {
    return PlacementIn(area).At(plane.at(size_t(item)));
}

// Gives the item whose mark centre is nearest to pos, or -1 when none lies within the mark's
// radius plus 4. It searches in plane coordinates but compares distances on the screen.
int ThicknessMap::ItemAt(const QRectF& area, const QPointF& pos) const {
    if (plane.empty())
        return -1;
    const double reach = MarkRadius(area) + 4;
    const Placement place = PlacementIn(area);
    // The buckets the reach touches, a little wider so that rounding loses no point at its edge.
    const double planeReach = reach / std::fabs(place.scale) * 1.01 + bucketSize * 1e-6;
    // The placement turned round, from screen to plane. Y is subtracted because it grows upwards
    // in the plane and downwards on the screen.
    const double x = place.planeCentre.x() + (pos.x() - place.mapCentre.x()) / place.scale;
    const double y = place.planeCentre.y() - (pos.y() - place.mapCentre.y()) / place.scale;
    // Clamped while still a double, since converting a value too large for an int is undefined.
    // The results -1 and buckets mean off the grid, so a position well outside gives an empty
    // range and the loops do not run.
    const auto bucket = [&](double at, double from, int buckets) {
        const double k = std::floor((at - from) / bucketSize);
        return int(std::clamp(k, -1.0, double(buckets)));
    };
    int column0 = 0, column1 = bucketColumns - 1, row0 = 0, row1 = bucketRows - 1;
    // An area too small for a map has no scale to go by: every bucket is looked at.
    if (std::isfinite(planeReach) && std::isfinite(x) && std::isfinite(y)) {
        column0 = std::max(bucket(x - planeReach, bounds.left(), bucketColumns), 0);
        column1 = std::min(bucket(x + planeReach, bounds.left(), bucketColumns), bucketColumns - 1);
        row0 = std::max(bucket(y - planeReach, bounds.top(), bucketRows), 0);
        row1 = std::min(bucket(y + planeReach, bounds.top(), bucketRows), bucketRows - 1);
    }
    int best = -1;
    double bestDistance = std::numeric_limits<double>::max();
    for (int row = row0; row <= row1; ++row)
        for (int column = column0; column <= column1; ++column) {
            const size_t k = size_t(row) * size_t(bucketColumns) + size_t(column);
            for (int n = bucketStart[k]; n < bucketStart[k + 1]; ++n) {
                const int i = bucketItems[size_t(n)];
                const QPointF d = place.At(plane[size_t(i)]) - pos;
                const double distance = std::hypot(d.x(), d.y());
                // Points at equal distance go to the lower item number, so the answer does not
                // depend on the order in which buckets are visited.
                if (distance <= reach && (distance < bestDistance || (distance == bestDistance && i < best)))
                    best = i, bestDistance = distance;
            }
        }
    return best;
}

// A recolouring replaces the fill alone; rings and hatching still follow the analysis.
QColor ThicknessMap::MarkFill(int item) const {
    return recolouring.colour ? recolouring.colour(item) : PointColor(*analysis.items.GetAt(item));
}

// Drawn in item order, so where marks overlap the later item lies on top.
void ThicknessMap::PaintEveryMark(QPainter& painter, const QRectF& area) const {
    const Placement place = PlacementIn(area);
    const double r = MarkRadius(area);
    const double line = LineWidth(r);
    for (int i = 0; i < int(plane.size()); ++i)
        DrawMark(painter, place.At(plane[size_t(i)]), r, line, MarkFill(i), NotDecidable(i),
                 analysis.items.GetAt(i)->outOfTolerance);
}

// Lays a fine grid over the map and keeps one point per cell, the one that matters most, so the
// number of marks depends on the area and not on the number of points.
void ThicknessMap::PaintMarksByCell(QPainter& painter, const QRectF& area) const {
    const Placement place = PlacementIn(area);
    const QRectF map = MapArea(area);
    const double r = MarkRadius(area);
    const double line = LineWidth(r);
    // A third of the radius: every point lies well inside its cell's mark.
    const double cell = r / 3;
    const int columns = std::max(1, int(map.width() / cell) + 1),
              rows = std::max(1, int(map.height() / cell) + 1);
    // The weights make out of tolerance outrank the other two together, 4 against 3, and an
    // unmeasured point outrank a plain one.
    const auto rank = [&](int i) {
        const ThicknessItem& item = *analysis.items.GetAt(i);
        return (item.outOfTolerance ? 4 : 0) + (NotDecidable(i) ? 2 : 0) + (item.BothValid() ? 0 : 1);
    };
    // Between equal ranks the larger excess wins, then the lower item number. No two points tie,
    // so the choice is the same on every repaint.
    const auto matters = [&](int i, int than) {
        const int a = rank(i), b = rank(than);
        if (a != b)
            return a > b;
        const ThicknessItem &p = *analysis.items.GetAt(i), &q = *analysis.items.GetAt(than);
        const double e = p.BothValid() ? std::fabs(p.excessRounded) : 0.0;
        const double f = q.BothValid() ? std::fabs(q.excessRounded) : 0.0;
        return e > f || (e == f && i < than);
    };
    std::vector<int> chosen(size_t(columns) * size_t(rows), -1);
    // A cell whose chosen point is in tolerance has none out of tolerance; one not decidable may
    // hide behind a point out of tolerance, so the hatching is the cell's.
    std::vector<bool> anyNotDecidable(chosen.size(), false);
    // One pass over the points settles both the chosen item and the hatching of each cell.
    for (int i = 0; i < int(plane.size()); ++i) {
        const QPointF at = place.At(plane[size_t(i)]);
        const int column = std::clamp(int((at.x() - map.left()) / cell), 0, columns - 1);
        const int row = std::clamp(int((at.y() - map.top()) / cell), 0, rows - 1);
        const size_t k = size_t(row) * size_t(columns) + size_t(column);
        if (chosen[k] < 0 || matters(i, chosen[k]))
            chosen[k] = i;
        if (NotDecidable(i))
            anyNotDecidable[k] = true;
    }
    // Plain marks first, then hollow, hatched and ringed ones over them.
    struct Mark {
        int item;
        QColor fill;
        bool hatched, ringed;
    };
    // Indexed with the same weights of 4, 2 and 1, so a ringed and hatched mark with a fill goes
    // into layer 6 and ringed ones come last. Hollow is judged by the fill here, which a
    // recolouring may have supplied.
    std::array<std::vector<Mark>, 8> layers;
    for (size_t k = 0; k < chosen.size(); ++k)
        if (chosen[k] >= 0) {
            const Mark mark{chosen[k], MarkFill(chosen[k]), anyNotDecidable[k],
                            analysis.items.GetAt(chosen[k])->outOfTolerance};
            layers[size_t((mark.ringed ? 4 : 0) + (mark.hatched ? 2 : 0) + (mark.fill.isValid() ? 0 : 1))]
                .push_back(mark);
        }
    const bool stamp = MarkStamps::Suit(painter);
    MarkStamps stamps(painter, r, line);
    for (const std::vector<Mark>& layer : layers)
        for (const Mark& mark : layer) {
            const QPointF at = place.At(plane[size_t(mark.item)]);
            // Marks are drawn directly when the painter does not suit stamps or when Stamp refuses
            // a new kind.
            if (!stamp || !stamps.Stamp(painter, at, mark.fill, mark.hatched, mark.ringed))
                DrawMark(painter, at, r, line, mark.fill, mark.hatched, mark.ringed);
        }
}

// The background is filled first, then marks, annotations and legend. The highlight goes last and
// saves the painter's state for itself, so it can also be drawn apart from the rest.
void ThicknessMap::Paint(QPainter& painter, const QRectF& area, const std::vector<int>& highlighted) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(area, Qt::white);
    if (int(plane.size()) <= kEveryMarkUpTo)
        PaintEveryMark(painter, area);
    else
        PaintMarksByCell(painter, area);
    if (annotated)
        PaintAnnotations(painter, area);
    PaintLegend(painter, LegendArea(area));
    painter.restore();
    PaintHighlight(painter, area, highlighted);
}

void ThicknessMap::PaintHighlight(QPainter& painter, const QRectF& area,
                                  const std::vector<int>& highlighted) const {
    if (highlighted.empty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double r = MarkRadius(area);
    const double line = LineWidth(r);
    painter.setPen(QPen(kHighlight, line * 1.5));
    painter.setBrush(Qt::NoBrush);
    const Placement place = PlacementIn(area);
    // Four line widths out, the square clears the ring: its pen's inner edge is at 3.25 widths and
    // the ring ends at 2.5.
    const double s = r + 4 * line;
    // Numbers outside the items are passed over, so a stale selection does no harm.
    for (int i : highlighted)
        if (i >= 0 && i < int(plane.size())) {
            const QPointF at = place.At(plane[size_t(i)]);
            painter.drawRect(QRectF(at.x() - s, at.y() - s, 2 * s, 2 * s));
        }
    painter.restore();
}

// Must follow the sizes used in PaintHighlight: if the square there grows and this does not,
// repainting just these bounds leaves traces. An unknown item gives an empty rectangle.
QRectF ThicknessMap::HighlightBounds(const QRectF& area, int item) const {
    if (item < 0 || item >= int(plane.size()))
        return QRectF();
    const double r = MarkRadius(area);
    const double line = LineWidth(r);
    // The square, half its pen beyond it and a pixel of smoothing.
    const double s = r + 4 * line + line * 0.75 + 1;
    const QPointF at = ItemPosition(area, item);
    return QRectF(at.x() - s, at.y() - s, 2 * s, 2 * s);
}

// The number is shown only when the items share it; with mixed limits one figure would be wrong
// for some of them, so words stand in. A shared side that is switched off shows the fallback
// limit, the one its colours are scaled by.
QString ThicknessMap::LimitText(bool upper) const {
    const ThicknessItem* first = analysis.items.IsEmpty() ? nullptr : analysis.items.GetAt(0);
    for (const ThicknessItem* item : analysis.items) {
        const Tolerance& t = item->tolerance;
        const Tolerance& f = first->tolerance;
        const bool same = upper ? (t.IsUpperActive() == f.IsUpperActive() && t.GetUpper() == f.GetUpper())
                                : (t.IsLowerActive() == f.IsLowerActive() && t.GetLower() == f.GetLower());
        if (!same)
            return upper ? QStringLiteral("upper limit") : QStringLiteral("lower limit");
    }
    if (first && (upper ? first->tolerance.IsUpperActive() : first->tolerance.IsLowerActive()))
        return QString::asprintf(
            "%+.3f",
            AdjustDoubleForRounding(upper ? first->tolerance.GetUpper() : first->tolerance.GetLower(), 3));
    return QString::asprintf("%+.3f", AdjustDoubleForRounding(upper ? fallbackLimit : -fallbackLimit, 3));
}

void ThicknessMap::PaintLegend(QPainter& painter, const QRectF& legend) const {
    // Four rows: the scale, its labels, the counts and the key of the marks.
    QFont font = painter.font();
    // At the base height of 64 the font is 11 pixels, at which the rows fit; it does not go below
    // 7.
    font.setPixelSize(std::max(7, int(legend.height() / 5.6)));
    painter.setFont(font);
    const double row = QFontMetricsF(font).height();
    const double pad = row / 4;
    const QRectF bar(legend.left() + pad, legend.top() + pad, legend.width() - 2 * pad, row * 0.8);
    // A recolouring has no thickness scale to explain, so up to three lines of its own text
    // replace the bar, the counts and the key.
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

    // Three stops reproduce the scale exactly, because ScaleColor is linear on either side of
    // nominal.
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
    painter.drawText(labels, Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("0"));
    painter.drawText(labels, Qt::AlignRight | Qt::AlignVCenter, LimitText(true) + QStringLiteral(" thick"));
    const QRectF counts = labels.translated(0, row);
    painter.drawText(counts, Qt::AlignHCenter | Qt::AlignVCenter, CountsText());
    const QString key = QStringLiteral("ringed: out of tolerance   hollow: unmeasured");
    // The hatching is explained only when decisions were supplied.
    if (notDecidable.empty()) {
        painter.drawText(counts.translated(0, row), Qt::AlignHCenter | Qt::AlignVCenter, key);
        return;
    }
    // The longer key shrinks until it fits.
    const QString longer = key + QStringLiteral("   hatched: not decidable (%1)").arg(NotDecidableCount());
    // Stops at 6 pixels even if the text is still too wide.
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
        // The item may lie beyond the end of groupOfItem or hold a negative group; both leave the
        // group out of the label.
        const QString group = i < int(analysis.groupOfItem.size()) && analysis.groupOfItem[size_t(i)] >= 0
                                  ? analysis.groups.GetAt(analysis.groupOfItem[size_t(i)])->name
                                  : QString();
        const QString text = group.isEmpty() ? item.name : QStringLiteral("%1 (%2)").arg(item.name, group);
        const QPointF at = ItemPosition(area, i);
        painter.drawText(QPointF(at.x() + 2.5 * r, at.y() - r), text);
    }
    // The part frame's axes as seen on the map, in the upper left corner; an axis seen end-on is left out.
    const double length = std::min(map.width(), map.height()) / 10;
    const QPointF origin(area.left() + length * 0.6, area.top() + length * 1.4);
    const char* names[] = {"X", "Y", "Z"};
    painter.setPen(QPen(Qt::black, 1));
    for (size_t axis = 0; axis < 3; ++axis) {
        const QPointF d = partAxes[axis];
        // An axis's length on the map is the sine of its angle to the line of sight, so 0.2 leaves
        // out those within about 11.5 degrees of it.
        if (std::hypot(d.x(), d.y()) < 0.2)
            continue;
        // Y is subtracted because the painter's Y grows downwards.
        const QPointF tip(origin.x() + d.x() * length, origin.y() - d.y() * length);
        painter.drawLine(origin, tip);
        painter.drawText(tip + QPointF(2, 0), QString::fromLatin1(names[axis]));
    }
    // A bar of a round number of inches, about a fifth of the map wide, in the upper right corner.
    const double perInch = PixelsPerInch(area);
    // A map area with no room gives a scale that is zero, negative or not finite, from which no
    // bar can be worked out.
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
    // Short upright ticks, 6 units high, close the bar at both ends; the label is centred above
    // it.
    painter.drawLine(right - QPointF(bar, 3), right - QPointF(bar, -3));
    painter.drawLine(right - QPointF(0, 3), right + QPointF(0, 3));
    const QString label = QStringLiteral("%1 in").arg(inches);
    painter.drawText(QPointF(right.x() - bar / 2 - metrics.horizontalAdvance(label) / 2, right.y() - 5),
                     label);
}
