/*
 * Works out, for one point of a scan, the incidence angle, the two ends of the measuring ray and
 * the scan parameters, and the same angle for a whole list beforehand. ScanAimOrigin picks the
 * phase's origin for aim, angle and error, so all three refer to one place. The ray is moved into
 * the instrument frame before its angle is taken. The plan and the list check both put that angle
 * through ChooseScanRegion, so they agree on which points are beyond the limit.
 */
#include "scan/ScanPlanning.h"

#include "points/ScanPoint.h"
#include "points/ScanPointList.h"
#include "settings/QueltSettings.h"
#include "zel/ZelNumbers.h"

#include <cmath>

ScanRegionChoice ChooseScanRegion(double incidenceDeg, const QueltSettings& settings) {
    ScanRegionChoice choice;
    for (int i = 0; i < QueltSettings::kRegionCount; ++i) {
        // Written as a negated comparison so that an angle that is not a number qualifies for no
        // region and the point counts as beyond the limit.
        if (!(settings.scanIncidenceAngle[i] >= incidenceDeg))
            continue;
        choice.region = i + 1;
        choice.boxDimension = settings.scanBoxDimension[i];
        choice.stacking = static_cast<int>(std::trunc(settings.scanStacking[i]));
        choice.numPoints = static_cast<int>(std::trunc(settings.scanNumPoints[i]));
    }
    return choice;
}

Vector ScanAimOrigin(const ScanPoint& point, bool imlPhase) {
    return imlPhase ? point.imlNominal : point.nominal;
}

namespace {
Ray InstrumentRay(const ScanPoint& point, bool imlPhase, const Transform& partToInstrument) {
    Ray ray(ScanAimOrigin(point, imlPhase), point.direction);
    ray.Multiply(partToInstrument);
    return ray;
}

double IncidenceOf(const Ray& ray) {
    // The instrument is at the origin, so the ray's point is itself the line of sight. The normal
    // is reversed before comparing: a sight of (0, 0, 1) on a normal of (0, 0, -1) gives 0
    // degrees, not 180.
    Vector sight = ray.GetPoint();
    sight.Normalize();
    Vector inward = ray.GetNormal();
    inward.Reverse();
    return sight.AngleBetween(inward);
}
} // namespace

double ScanIncidenceAngle(const ScanPoint& point, bool imlPhase, const Transform& partToInstrument) {
    return IncidenceOf(InstrumentRay(point, imlPhase, partToInstrument));
}

ScanPointPlan PlanScanPoint(const ScanPoint& point, bool imlPhase, const Transform& partToInstrument,
                            const QueltSettings& settings) {
    const Ray ray = InstrumentRay(point, imlPhase, partToInstrument);
    ScanPointPlan plan;
    plan.incidenceDeg = IncidenceOf(ray);
    plan.start = ray.GetPoint();
    plan.end = ray.GetEndPoint();
    plan.region = ChooseScanRegion(plan.incidenceDeg, settings);
    return plan;
}

Vector ScanAimPoint(const ScanPoint& point, bool imlPhase, const Transform& partToInstrument) {
    return partToInstrument * ScanAimOrigin(point, imlPhase);
}

QString ScanPlanLogLine(const QString& name, const ScanPointPlan& plan) {
    if (plan.region.BeyondLimit())
        return QStringLiteral("Pt: %1, Incidence Angle = %2.  Beyond measurement limit.  Skipped.")
            .arg(name, FixedText(plan.incidenceDeg));
    return QStringLiteral("Pt: %1, Incidence Angle = %2, so BoxDim = %3, Stacking = %4, numPts = %5")
        .arg(name, FixedText(plan.incidenceDeg), FixedText(plan.region.boxDimension))
        .arg(plan.region.stacking)
        .arg(plan.region.numPoints);
}

QStringList PointsBeyondIncidenceLimit(const ScanPointList& points, bool imlPhase,
                                       const Transform& instrumentToPart, const QueltSettings& settings) {
    const Transform partToInstrument = !instrumentToPart;
    QStringList lines;
    for (int i = 0; i < points.GetSize(); ++i) {
        const ScanPoint& point = *points.GetAt(i);
        const double angle = ScanIncidenceAngle(point, imlPhase, partToInstrument);
        if (ChooseScanRegion(angle, settings).BeyondLimit())
            lines << QStringLiteral("Pt: %1, incidence angle = %2 deg.").arg(point.name, FixedText(angle));
    }
    return lines;
}

double ScanErrorAlongNormal(const ScanPoint& point, const Vector& measuredPart, bool imlPhase,
                            double filmThickness) {
    const Ray ray(ScanAimOrigin(point, imlPhase), point.direction);
    const double along = ray.DistanceAlongRayToPoint(measuredPart);
    // In the IML phase a point found 0.0050 along the normal under a film of 0.0028 has an error
    // of 0.0022.
    return imlPhase ? along - filmThickness : along;
}
