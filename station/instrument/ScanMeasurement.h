#pragma once
// A scan point and the instrument: the one place where planned positions become readings and a
// driver measurement becomes scan point data, so the point records and the planning stay free of
// the driver.

#include "zel/ZelGeometry.h"

class CRadarMeasurement;
class ScanPoint;
struct ScanPointPlan;

// The planned start and end positions as the readings MeasureSVI runs between.
void ScanReadings(const ScanPointPlan& plan, Vector& startReading, Vector& endReading);

// Takes an accepted measurement into the point: status, reading, instrument and part-frame
// positions, serial number, quality, time, the temperature (degrees Fahrenheit) only when the
// instrument reported one, and the error along the normal (ScanErrorAlongNormal). The outlier and
// re-measured flags are left as they are.
void TakeScanMeasurement(ScanPoint& point, const CRadarMeasurement& measurement,
                         const Transform& instrumentToPart, bool imlPhase, double filmThickness);
