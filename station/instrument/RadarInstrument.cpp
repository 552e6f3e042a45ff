/*
 * Carries out the measuring loops' commands through the driver. A planned position is first
 * converted to the driver's own coordinates; a successful call comes back wrapped as a
 * RadarReading, and a missing driver or failed call as null. The reading later gives its position
 * or writes itself into a scan point or ball.
 */
#include "RadarInstrument.h"

#include "LocPointMeasurement.h"
#include "ScanMeasurement.h"
#include "scan/ScanPlanning.h"

Vector RadarReading::Position() const {
    return CRadar::TYMeasToXYZInches(measurement.reading);
}

void RadarReading::TakeInto(ScanPoint& point, const Transform& instrumentToPart, bool imlPhase,
                            double filmThickness) const {
    TakeScanMeasurement(point, measurement, instrumentToPart, imlPhase, filmThickness);
}

void RadarReading::TakeInto(LocPoint& ball) const {
    SetFromMeasurement(ball, measurement);
}

std::unique_ptr<InstrumentReading> RadarInstrument::MeasureScanPoint(const ScanPointPlan& plan) {
    if (!radar)
        return nullptr;
    Vector startReading, endReading;
    ScanReadings(plan, startReading, endReading);
    CRadarMeasurement measurement;
    if (!radar->MeasureSVI(startReading, endReading, plan.region.boxDimension, plan.region.stacking,
                           plan.region.numPoints, measurement))
        return nullptr;
    // The reading holds its own copy of the record, so it outlives the local one.
    return std::make_unique<RadarReading>(measurement);
}

std::unique_ptr<InstrumentReading> RadarInstrument::MeasureBall(const Vector& centre, double radius) {
    CRadarMeasurement measurement;
    // The driver is tested first, so a null one is not called.
    if (!radar || !radar->MeasureToolingBallThere(CRadar::XYZInchesToTYMeas(centre), radius, measurement))
        return nullptr;
    return std::make_unique<RadarReading>(measurement);
}

std::unique_ptr<InstrumentReading> RadarInstrument::MeasureBallHere(double radius) {
    CRadarMeasurement measurement;
    if (!radar || !radar->MeasureToolingBallHere(radius, measurement))
        return nullptr;
    return std::make_unique<RadarReading>(measurement);
}

QString RadarInstrument::LastError() const {
    return radar ? radar->LastError() : QString();
}

bool RadarInstrument::Lost() const {
    // No driver counts as lost, and the order of the tests keeps a null one from being asked.
    return !radar || !radar->IsConnected() || radar->LastCallUnanswered();
}
