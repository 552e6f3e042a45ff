#pragma once
// The measuring loops' instrument (measure/Instrument.h) over the driver: planned positions become
// readings and a driver measurement becomes point data here (ScanMeasurement, LocPointMeasurement).
// Without a driver every command fails with no reason, as a station not connected.

#include "measure/Instrument.h"
#include "radlink/Radar.h"

class RadarReading : public InstrumentReading {
public:
    explicit RadarReading(const CRadarMeasurement& measurement) : measurement(measurement) {}

    double Quality() const override { return measurement.quality; }
    Vector Position() const override;
    void TakeInto(ScanPoint& point, const Transform& instrumentToPart, bool imlPhase,
                  double filmThickness) const override;
    void TakeInto(LocPoint& ball) const override;

    const CRadarMeasurement measurement;
};

class RadarInstrument : public Instrument {
public:
    explicit RadarInstrument(CRadar* radar) : radar(radar) {}

    std::unique_ptr<InstrumentReading> MeasureScanPoint(const ScanPointPlan& plan) override;
    std::unique_ptr<InstrumentReading> MeasureBall(const Vector& centre, double radius) override;
    std::unique_ptr<InstrumentReading> MeasureBallHere(double radius) override;
    QString LastError() const override;
    bool Lost() const override;

private:
    CRadar* radar;
};
