#pragma once
// The thickness map of a job: every point drawn where it lies on the part, seen square-on to the
// plane that fits the part's points best, and coloured by its rounded excess thickness on a
// diverging scale (thin blue, nominal white, thick red) centred on 0 and clamped at the point's
// tolerance limits. Out-of-tolerance points are ringed, unmeasured points are hollow marks, points
// whose thickness is not decidable within its uncertainty are hatched; a legend gives the scale
// and the counts. Annotated (the printed report), the ringed and hatched points carry their point
// and group names, and the map shows the part frame's axes and a scale in inches. Painted with a QPainter, so
// the station's map widget and the PDF report draw the same picture; needs no window.
//
// A part of real size has more points than the map has room for marks: beyond kEveryMarkUpTo points
// the map draws one mark per cell of a third of a mark's radius, the cell's point that matters most
// (out of tolerance, then not decidable, then unmeasured, then the farthest from nominal), ringed
// and hatched when any point of its cell is, and the marks that need a look drawn last, so that no
// ring or hatching is covered by a point in tolerance. Where the device is made of pixels the marks
// are stamped from images drawn once per kind of mark.

#include "results/ThicknessAnalysis.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <vector>

class QPainter;

class ThicknessMap {
public:
    // Projects the items' nominal points; keeps a reference to `analysis`, which must outlive it
    // and not change meanwhile.
    explicit ThicknessMap(const ThicknessAnalysis& analysis);

    // The scale's colour at `position`, -1 (at or beyond the lower limit) to +1 (at or beyond the
    // upper limit); values outside are clamped.
    static QColor ScaleColor(double position);
    // Where a rounded excess lies on the scale of `tolerance`: excess / limit on its side, clamped
    // to -1..1. A limit that is off, or not beyond 0 on its side, is replaced by `fallbackLimit`.
    static double ScalePosition(double excess, const Tolerance& tolerance, double fallbackLimit);
    // The fill of an item's mark; invalid (no fill: a hollow mark) for an item without both
    // measurements.
    QColor PointColor(const ThicknessItem& item) const;

    struct Counts {
        int inTolerance = 0, thick = 0, thin = 0, unmeasured = 0;
    };
    Counts CountPoints() const;
    // The legend's counts line.
    QString CountsText() const;

    // Another value on the same points (the trend's capability map): each item's mark is filled
    // with `colour(item)` (an invalid colour: hollow), and the legend's scale gives way to
    // `legend`'s lines (at most three). Items ringed are still those out of tolerance.
    struct Recolouring {
        std::function<QColor(int item)> colour;
        QStringList legend;
    };
    void Recolour(Recolouring by) { recolouring = std::move(by); }

    // Per item: its thickness is not decidable within its uncertainty (hatched). Empty: none
    // known, and the legend says nothing of it.
    void MarkNotDecidable(std::vector<bool> items) { notDecidable = std::move(items); }
    bool NotDecidable(int item) const {
        return size_t(item) < notDecidable.size() && notDecidable[size_t(item)];
    }
    int NotDecidableCount() const;
    // Names, axes and scale on the map (see the header comment).
    void SetAnnotated(bool on) { annotated = on; }
    // The part frame's X, Y and Z directions as the map shows them (plane coordinates, up is +).
    const std::array<QPointF, 3>& PartAxes() const { return partAxes; }

    // Up to this many points every point's mark is drawn (see the header comment).
    static constexpr int kEveryMarkUpTo = 1000;

    // Draws map and legend into `area`; the items in `highlighted` are marked as selected, on top
    // of everything else (PaintHighlight).
    void Paint(QPainter& painter, const QRectF& area, const std::vector<int>& highlighted = {}) const;
    // The selection's marks alone, as Paint draws them over the map painted without them.
    void PaintHighlight(QPainter& painter, const QRectF& area, const std::vector<int>& highlighted) const;
    // All that PaintHighlight draws for `item` lies inside this rectangle.
    QRectF HighlightBounds(const QRectF& area, int item) const;
    // Where item `item` is drawn in `area` (as Paint draws it).
    QPointF ItemPosition(const QRectF& area, int item) const;
    // The item whose mark in `area` is nearest to `pos` and within reach of it; -1 when none. Of
    // items equally near, the first.
    int ItemAt(const QRectF& area, const QPointF& pos) const;

    // Plane coordinates (inches, along the fitted plane's two main directions) of each item.
    const std::vector<QPointF>& PlanePoints() const { return plane; }

private:
    // Plane coordinates to the area's, as ItemPosition places them.
    struct Placement {
        QPointF mapCentre, planeCentre;
        double scale = 1.0; // pixels per inch
        QPointF At(const QPointF& p) const {
            return QPointF(mapCentre.x() + (p.x() - planeCentre.x()) * scale,
                           mapCentre.y() - (p.y() - planeCentre.y()) * scale); // plane's second direction up
        }
    };
    Placement PlacementIn(const QRectF& area) const;
    QColor MarkFill(int item) const;
    void PaintEveryMark(QPainter& painter, const QRectF& area) const;
    void PaintMarksByCell(QPainter& painter, const QRectF& area) const;
    void IndexPlanePoints();

    QRectF MapArea(const QRectF& area) const;
    QRectF LegendArea(const QRectF& area) const;
    double MarkRadius(const QRectF& area) const;
    void PaintLegend(QPainter& painter, const QRectF& legend) const;
    // The common limit texts of the legend, or the words when the points' bands differ.
    QString LimitText(bool upper) const;
    double PixelsPerInch(const QRectF& area) const;
    void PaintAnnotations(QPainter& painter, const QRectF& area) const;

    const ThicknessAnalysis& analysis;
    Recolouring recolouring;
    std::vector<QPointF> plane;
    QRectF bounds;               // of `plane`
    double fallbackLimit = 0.01; // for a band limit that is off: the largest excess seen
    std::vector<bool> notDecidable;
    bool annotated = false;
    std::array<QPointF, 3> partAxes{};
    // The plane points by square buckets of `bucketSize` inches from the bounds' corner, row by row:
    // bucket k holds bucketItems[bucketStart[k] .. bucketStart[k + 1]).
    double bucketSize = 1.0;
    int bucketColumns = 0, bucketRows = 0;
    std::vector<int> bucketStart, bucketItems;
};
