/*
 * Copies a point field by field into an existing one, so a field added to LocPoint is missing from
 * copied lists until it is assigned here.
 */
#include "points/LocPoint.h"

void LocPoint::copyFrom(const LocPoint& other) {
    name = other.name;
    nominal = other.nominal;
    status = other.status;
    measured = other.measured;
    ignoreInFit = other.ignoreInFit;
    delta = other.delta;
    reading = other.reading;
    serialNumber = other.serialNumber;
    temperatureF = other.temperatureF;
    quality = other.quality;
    time = other.time;
}
