/*
 * Converts between part geometry and instrument readings: the planned start and end become
 * readings, and a finished measurement becomes a point's instrument position, part position and
 * error.
 */
#include "steps/ScanMeasurement.h"

#include "data/ScanPoint.h"
#include "radlink/Radar.h"
#include "scan/ScanPlanning.h"
#include "zel/ZelNumbers.h"

void ScanReadings(const ScanPointPlan& plan, Vector& startReading, Vector& endReading) {
    startReading = CRadar::XYZInchesToTYMeas(plan.start);
    endReading = CRadar::XYZInchesToTYMeas(plan.end);
}

void TakeScanMeasurement(ScanPoint& point, const CRadarMeasurement& measurement,
                         const Transform& instrumentToPart, bool imlPhase, double filmThickness) {
    point.status = true;
    point.reading = measurement.reading;
    point.measuredInstrument = CRadar::TYMeasToXYZInches(measurement.reading);
    point.serialNumber = measurement.serialNumber;
    point.quality = measurement.quality;
    point.time = measurement.time;
    // Without a valid temperature the point keeps its earlier one; 20 Celsius is stored as 68
    // Fahrenheit.
    if (measurement.temperatureValid)
        point.temperatureF = ZELUnits::Temperature::Convert(
            measurement.temperature, ZELUnits::Temperature::Celsius, ZELUnits::Temperature::Fahrenheit);
    // The order matters: this needs measuredInstrument from above, and the error needs the part
    // position.
    point.measured = instrumentToPart * point.measuredInstrument;
    point.error = ScanErrorAlongNormal(point, point.measured, imlPhase, filmThickness);
}
