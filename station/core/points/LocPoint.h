#pragma once
// One tooling ball: its nominal centre in the tool frame and the last measurement of it.
// Taking an instrument measurement into a point needs the driver, so it lives with the steps
// (instrument/LocPointMeasurement.h).

#include "zel/ZelGeometry.h"

#include <QDateTime>
#include <QString>

class LocPoint {
public:
    enum Status { kNone = 0, kMeasured = 1, kFailed = 2 };

    LocPoint() = default;
    virtual ~LocPoint() = default;

    // A new, empty point of the same class as this one (lists copy points class by class).
    virtual LocPoint* CreateSameClass() const { return new LocPoint; }

    // Copies everything except previousMeasured and measuredOnce.
    void copyFrom(const LocPoint& other);

    QString name;
    Vector nominal;     // tool frame, inches
    int status = kNone; // Status
    Vector measured;    // instrument frame, inches
    bool ignoreInFit = false;
    Vector delta;            // nominal - fitted image of measured, tool frame
    Vector previousMeasured; // measured, as it was when a drift check started
    Vector reading;          // range (in), azimuth, elevation (deg)
    QString serialNumber;    // instrument serial number
    double temperatureF = 0.0;
    double quality = 0.0;
    QDateTime time;
    bool measuredOnce = false; // set by every successful measurement, never cleared
};
