#pragma once
// What every measured point keeps of a driver measurement, tooling ball or scan point alike.

#include "radlink/Radar.h"
#include "zel/ZelNumbers.h"

// The reading, the instrument's serial number, the quality and the time; the temperature (in
// degrees Fahrenheit) only when the instrument reported a valid one, else the point keeps its
// earlier temperature.
template <class Point> void TakeMeasurementRecord(Point& point, const CRadarMeasurement& measurement) {
    point.reading = measurement.reading;
    // One instrument measures point after point: the points share the text of its serial number
    // rather than each holding a copy.
    static thread_local QString lastSerial;
    if (measurement.serialNumber != lastSerial)
        lastSerial = measurement.serialNumber;
    point.serialNumber = lastSerial;
    point.quality = measurement.quality;
    point.time = measurement.time;
    if (measurement.temperatureValid)
        point.temperatureF = ZELUnits::Temperature::Convert(
            measurement.temperature, ZELUnits::Temperature::Celsius, ZELUnits::Temperature::Fahrenheit);
}
