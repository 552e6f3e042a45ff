/*
 * Copies the nominal data from the IML point, then derives thickness and excess when both points
 * are measured.
 */
#include "scan/ThicknessItem.h"

#include "points/ScanPoint.h"

void ThicknessItem::compute(const ScanPoint& iml, const ScanPoint& tool, double filmThickness) {
    name = iml.name;
    nominal = iml.nominal;
    direction = iml.direction;
    nominalThickness = iml.nominalThickness;
    tolerance = iml.tolerance;
    if (iml.status) {
        imlValid = true;
        imlMeasured = iml.measured;
    }
    if (tool.status) {
        toolValid = true;
        toolMeasured = tool.measured;
    }
    if (!BothValid())
        return;
    const Ray normal(nominal, direction);
    // Both points are projected on the same ray, so sideways offsets drop out. Projections of
    // 0.260 and 0.005 with a film of 0.010 give 0.245; against a nominal 0.250 the excess is
    // -0.005.
    measuredThickness = normal.DistanceAlongRayToPoint(imlMeasured) -
                        normal.DistanceAlongRayToPoint(toolMeasured) - filmThickness;
    excessThickness = measuredThickness - nominalThickness;
    excessRounded = prec(excessThickness, 3);
    outOfTolerance = tolerance.IsOutsideTolerance(excessRounded) != 0;
}
