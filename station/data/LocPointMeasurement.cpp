// Kept apart from LocPoint.cpp: only this part of a tooling ball needs the driver library.
#include "data/LocPoint.h"

#include "radlink/Radar.h"
#include "zel/ZelNumbers.h"

void LocPoint::setFromMeasurement(const CRadarMeasurement& measurement) {
    status = kMeasured;
    measuredOnce = true;
    reading = measurement.reading;
    measured = CRadar::TYMeasToXYZInches(measurement.reading);
    serialNumber = measurement.serialNumber;
    quality = measurement.quality;
    time = measurement.time;
    if (measurement.temperatureValid)
        temperatureF = ZELUnits::Temperature::Convert(measurement.temperature, ZELUnits::Temperature::Celsius,
                                                      ZELUnits::Temperature::Fahrenheit);
}
