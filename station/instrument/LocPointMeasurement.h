#pragma once
// A tooling ball takes an instrument measurement: the one place where a driver record becomes
// point data, so the point records themselves stay free of the driver.

#include <QString>

class CRadar;
class CRadarMeasurement;
class LocPoint;

// Takes a successful measurement into `point`: status measured, measuredOnce set, the reading,
// the Cartesian centre converted from the reading by the driver, serial number, quality and
// time; the temperature (converted to degrees Fahrenheit) only when the instrument reported a
// valid one, else the point keeps its earlier temperature.
void SetFromMeasurement(LocPoint& point, const CRadarMeasurement& measurement);

// Why a ball measurement was not taken, as the log says it: a call that returned a measurement
// failed on its quality; a refused call gets "Command Failed." and, on a line of its own, the
// instrument's reason (busy, no return, out of range, stopped) when `radar` has one.
QString BallFailureReason(bool called, const CRadarMeasurement& measurement, const CRadar* radar);
