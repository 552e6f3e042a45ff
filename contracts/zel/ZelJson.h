#pragma once
// Numbers read from JSON, checked before anyone uses them: a peer or a file may send anything.
// A number is finite; a whole number is a number without a fraction that fits a 32-bit int (within
// 2e9); a vector is an array of exactly three numbers. On failure the target is left unchanged and
// the keyed forms say which member is wrong: "\"key\" is missing", "\"key\" must be a number",
// "\"key\" must be a whole number", "\"key\" must be an array of 3 numbers".

#include "ZelGeometry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <span>

namespace ZelJson {
bool ReadNumber(const QJsonValue& value, double& number);
bool ReadInt(const QJsonValue& value, int& number);
// An array of exactly numbers.size() numbers.
bool ReadNumbers(const QJsonValue& value, std::span<double> numbers);
bool ReadVector(const QJsonValue& value, Vector& v);

// An absent optional member leaves the target as it is and reads as success.
enum class Presence { Required, Optional };
bool ReadNumber(const QJsonObject& o, const QString& key, double& number, QString& error,
                Presence presence = Presence::Required);
bool ReadInt(const QJsonObject& o, const QString& key, int& number, QString& error,
             Presence presence = Presence::Required);
bool ReadNumbers(const QJsonObject& o, const QString& key, std::span<double> numbers, QString& error,
                 Presence presence = Presence::Required);
bool ReadVector(const QJsonObject& o, const QString& key, Vector& v, QString& error,
                Presence presence = Presence::Required);

QJsonArray VectorToJson(const Vector& v);
} // namespace ZelJson
