/*
 * Turns a driver measurement into tooling ball data, or a failed one into the text for the log.
 */
#include "LocPointMeasurement.h"

#include "MeasurementRecord.h"
#include "RadarInstrument.h"
#include "measure/Instrument.h"
#include "points/LocPoint.h"
#include "radlink/Radar.h"

void SetFromMeasurement(LocPoint& point, const CRadarMeasurement& measurement) {
    point.status = LocPoint::kMeasured;
    point.measuredOnce = true;
    TakeMeasurementRecord(point, measurement);
    point.measured = CRadar::TYMeasToXYZInches(measurement.reading);
}

QString BallFailureReason(bool called, const CRadarMeasurement& measurement, const CRadar* radar) {
    // Must stay alive through the call below, which gets its address, or null for a refused call.
    const RadarReading reading(measurement);
    return BallFailureText(called ? &reading : nullptr, radar ? radar->LastError() : QString());
}
