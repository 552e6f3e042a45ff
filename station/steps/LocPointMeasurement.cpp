#include "steps/LocPointMeasurement.h"

#include "data/LocPoint.h"
#include "radlink/Radar.h"
#include "zel/ZelNumbers.h"

void SetFromMeasurement(LocPoint& point, const CRadarMeasurement& measurement) {
    point.status = LocPoint::kMeasured;
    point.measuredOnce = true;
    point.reading = measurement.reading;
    point.measured = CRadar::TYMeasToXYZInches(measurement.reading);
    point.serialNumber = measurement.serialNumber;
    point.quality = measurement.quality;
    point.time = measurement.time;
    if (measurement.temperatureValid)
        point.temperatureF = ZELUnits::Temperature::Convert(
            measurement.temperature, ZELUnits::Temperature::Celsius, ZELUnits::Temperature::Fahrenheit);
}
