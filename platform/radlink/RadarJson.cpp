/*
 * Turns one measurement object of the instrument's JSON into a CRadarMeasurement, field by field,
 * and stops with an error text at the first field that fails.
 */
#include "RadarJson.h"

namespace RadarJson {

bool ReadMeasurement(const QJsonValue& value, CRadarMeasurement& m, QString& error) {
    if (!value.isObject()) {
        error = "the measurement is missing";
        return false;
    }
    const QJsonObject o = value.toObject();
    // Filled instead of m, so the caller's measurement keeps its old contents on every failure.
    CRadarMeasurement out;
    if (!ReadReading(o.value("reading"), out.reading)) {
        error = "the measurement's reading is not three numbers";
        return false;
    }
    if (!ReadNumber(o, "quality", out.quality, error) ||
        !ReadInt(o, "temperatureValid", out.temperatureValid, error))
        return false;
    if (out.quality < 0 || out.quality > 100) {
        error = "the measurement's quality is outside 0 to 100";
        return false;
    }
    // A temperature is required only when temperatureValid is non-zero; otherwise the field is not
    // looked at.
    if (out.temperatureValid && !ReadNumber(o, "temperature", out.temperature, error))
        return false;
    if (!o.value("serial").isString()) {
        error = "the measurement has no serial number";
        return false;
    }
    out.serialNumber = o.value("serial").toString();
    out.time = QDateTime::fromString(o.value("time").toString(), Qt::ISODateWithMs);
    if (!out.time.isValid()) {
        error = "the measurement's time is not an ISO 8601 time";
        return false;
    }
    // The instant stays the same: 12:00:00.000Z reads 14:00 on a machine at UTC+2.
    out.time = out.time.toLocalTime();
    m = out;
    return true;
}

} // namespace RadarJson
