/*
 * Converts a scan point's planned ends into driver readings and an accepted measurement back into
 * point data.
 */
#include "ScanMeasurement.h"

#include "MeasurementRecord.h"
#include "points/ScanPoint.h"
#include "scan/ScanPlanning.h"

void ScanReadings(const ScanPointPlan& plan, Vector& startReading, Vector& endReading) {
    startReading = CRadar::XYZInchesToTYMeas(plan.start);
    endReading = CRadar::XYZInchesToTYMeas(plan.end);
}

void TakeScanMeasurement(ScanPoint& point, const CRadarMeasurement& measurement,
                         const Transform& instrumentToPart, bool imlPhase, double filmThickness) {
    point.status = true;
    TakeMeasurementRecord(point, measurement);
    point.measuredInstrument = CRadar::TYMeasToXYZInches(measurement.reading);
    // The order matters: the part position is made from the instrument position, and the error
    // from the part position.
    point.measured = instrumentToPart * point.measuredInstrument;
    point.error = ScanErrorAlongNormal(point, point.measured, imlPhase, filmThickness);
}
