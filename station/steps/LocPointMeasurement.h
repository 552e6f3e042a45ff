#pragma once
// A tooling ball takes an instrument measurement: the one place where a driver record becomes
// point data, so the point records themselves stay free of the driver.

class CRadarMeasurement;
class LocPoint;

// Takes a successful measurement into `point`: status measured, measuredOnce set, the reading,
// the Cartesian centre converted from the reading by the driver, serial number, quality and
// time; the temperature (converted to degrees Fahrenheit) only when the instrument reported a
// valid one, else the point keeps its earlier temperature.
void SetFromMeasurement(LocPoint& point, const CRadarMeasurement& measurement);
