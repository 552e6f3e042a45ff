#pragma once
// The instrument as the measuring loops ask for it: measure a planned scan point, measure a ball
// where it is expected or where the beam is. The loops run on this without the driver or a window
// (quelt_instrument binds it to the driver); the stop flag (StopNow) ends a loop after its current
// point.

#include "zel/ZelGeometry.h"

#include <QString>
#include <memory>

class LocPoint;
class ScanPoint;
struct ScanPointPlan;

// What the instrument returned for one point, not yet taken: a loop judges its quality first, and
// only a measurement it accepts becomes point data.
class InstrumentReading {
public:
    virtual ~InstrumentReading() = default;
    // 0 (no return) to 100 (perfect return).
    virtual double Quality() const = 0;
    // Where it was measured, instrument frame, inches.
    virtual Vector Position() const = 0;
    // Into a scan point: measured, the reading's record, its instrument and part-frame positions and
    // the error along the normal; the outlier and re-measured flags stay as they are.
    virtual void TakeInto(ScanPoint& point, const Transform& instrumentToPart, bool imlPhase,
                          double filmThickness) const = 0;
    // Into a ball: measured (and measured once), the reading's record, its centre in the instrument
    // frame.
    virtual void TakeInto(LocPoint& ball) const = 0;
};

class Instrument {
public:
    virtual ~Instrument() = default;
    // Measures the surface between the plan's start and end with its region's box, stacking and
    // point count; null when the instrument refused or failed the command.
    virtual std::unique_ptr<InstrumentReading> MeasureScanPoint(const ScanPointPlan& plan) = 0;
    // Measures a tooling ball of `radius` expected with its centre at `centre` (instrument frame,
    // inches); null when refused or failed.
    virtual std::unique_ptr<InstrumentReading> MeasureBall(const Vector& centre, double radius) = 0;
    // Measures the tooling ball the beam is on now.
    virtual std::unique_ptr<InstrumentReading> MeasureBallHere(double radius) = 0;
    // Why the last command failed, as the instrument said; empty when it gave no reason.
    virtual QString LastError() const = 0;
    // The connection is gone, or the last command got no answer within its time limit: the loops
    // stop instead of failing every point that is left.
    virtual bool Lost() const = 0;
};

// What the loops log, once, when the instrument is lost: "The connection to the instrument was
// lost: " and the driver's reason.
QString InstrumentLostText(const QString& why);

// Why a ball measurement was not taken, as the log says it: a measurement that came back failed
// on its quality; a refused command is "Command Failed." with, on a line of its own, the
// instrument's reason (`why`) when there is one.
QString BallFailureText(const InstrumentReading* reading, const QString& why);
