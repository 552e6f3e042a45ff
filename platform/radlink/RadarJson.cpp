#include "RadarJson.h"

#include <QJsonArray>
#include <cmath>

namespace RadarJson {

bool ReadReading(const QJsonValue& value, Vector& reading) {
    const QJsonArray a = value.toArray();
    if (!value.isArray() || a.size() != 3)
        return false;
    Vector r;
    for (int i = 0; i < 3; ++i) {
        if (!a[i].isDouble() || !std::isfinite(a[i].toDouble()))
            return false;
        r[i] = a[i].toDouble();
    }
    reading = r;
    return true;
}

bool ReadNumber(const QJsonObject& o, const QString& key, double& value, QString& error) {
    const QJsonValue v = o.value(key);
    if (!v.isDouble() || !std::isfinite(v.toDouble())) {
        error = QString("\"%1\" is not a number").arg(key);
        return false;
    }
    value = v.toDouble();
    return true;
}

bool ReadInt(const QJsonObject& o, const QString& key, int& value, QString& error) {
    double d = 0;
    if (!ReadNumber(o, key, d, error))
        return false;
    if (d != std::floor(d) || std::fabs(d) > 2e9) {
        error = QString("\"%1\" is not a whole number").arg(key);
        return false;
    }
    value = static_cast<int>(d);
    return true;
}

bool ReadMeasurement(const QJsonValue& value, CRadarMeasurement& m, QString& error) {
    if (!value.isObject()) {
        error = "the measurement is missing";
        return false;
    }
    const QJsonObject o = value.toObject();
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
    out.time = out.time.toLocalTime();
    m = out;
    return true;
}

QJsonArray ReadingToJson(const Vector& r) {
    return QJsonArray{r.x, r.y, r.z};
}

} // namespace RadarJson
