/*
 * Writes an instrument reading into a locate point and words the reason when a ball could not be
 * measured.
 */
#include "process/LocPointMeasurement.h"

#include "points/LocPoint.h"
#include "radlink/Radar.h"
#include "process/MeasurementRecord.h"

void SetFromMeasurement(LocPoint& point, const CRadarMeasurement& measurement) {
    point.status = LocPoint::kMeasured;
    point.measuredOnce = true;
    TakeMeasurementRecord(point, measurement);
    point.measured = CRadar::TYMeasToXYZInches(measurement.reading);
}

QString BallFailureReason(bool called, const CRadarMeasurement& measurement, const CRadar* radar) {
    // A call that succeeded can only have failed on quality; otherwise the radar's last error is
    // added, if there is one.
    if (called)
        return QString::asprintf("Quality of %.1f is below threshold", measurement.quality);
    const QString why = radar ? radar->LastError() : QString();
    return why.isEmpty() ? QStringLiteral("Command Failed.") : QStringLiteral("Command Failed.\n") + why;
}
