#pragma once
// Reading the instrument's JSON: every value is checked before it reaches a caller, because the
// driver trusts nothing it receives. Numbers go through the utility library's one reader.

#include "radlink/Radar.h"
#include "zel/ZelJson.h"

#include <QJsonObject>
#include <QString>

namespace RadarJson {
using ZelJson::ReadInt;
using ZelJson::ReadNumber;
// A reading: an array of three finite numbers.
inline bool ReadReading(const QJsonValue& value, Vector& reading) {
    return ZelJson::ReadVector(value, reading);
}
bool ReadMeasurement(const QJsonValue& value, CRadarMeasurement& m, QString& error);
} // namespace RadarJson
