#pragma once
// Reading the instrument's JSON: every value is checked before it reaches a caller, because the
// driver trusts nothing it receives.

#include "radlink/Radar.h"

#include <QJsonObject>
#include <QString>

namespace RadarJson {
// A reading: an array of three finite numbers.
bool ReadReading(const QJsonValue& value, Vector& reading);
bool ReadNumber(const QJsonObject& o, const QString& key, double& value, QString& error);
bool ReadInt(const QJsonObject& o, const QString& key, int& value, QString& error);
bool ReadMeasurement(const QJsonValue& value, CRadarMeasurement& m, QString& error);
QJsonArray ReadingToJson(const Vector& reading);
} // namespace RadarJson
