/*
 * Marks a point as measured and fills it from one driver record, converting the reading to
 * Cartesian inches.
 */
#include "steps/LocPointMeasurement.h"

#include "data/LocPoint.h"
#include "steps/MeasurementRecord.h"

void SetFromMeasurement(LocPoint& point, const CRadarMeasurement& measurement) {
    point.status = LocPoint::kMeasured;
    point.measuredOnce = true;
    TakeMeasurementRecord(point, measurement);
    point.measured = CRadar::TYMeasToXYZInches(measurement.reading);
}
