/*
 * Reads numbers, whole numbers, fixed-length arrays and vectors from JSON with strict type checks,
 * and writes a vector back as an array. The overloads that take an object go through ReadMember,
 * which handles a missing key and words the error, and pass the member's value to the overload
 * that checks it. A failed read leaves the caller's output as it was.
 */
#include "ZelJson.h"

#include <cmath>

namespace ZelJson {

bool ReadNumber(const QJsonValue& value, double& number) {
    // No conversion from other types: the text "12" and null are both refused.
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return false;
    number = value.toDouble();
    return true;
}

bool ReadInt(const QJsonValue& value, int& number) {
    double d = 0;
    // 3.0 passes and 3.5 does not. The bound lies below the largest int, 2147483647, so the cast
    // cannot overflow.
    if (!ReadNumber(value, d) || d != std::floor(d) || std::fabs(d) > 2e9)
        return false;
    number = static_cast<int>(d);
    return true;
}

bool ReadNumbers(const QJsonValue& value, std::span<double> numbers) {
    const QJsonArray a = value.toArray();
    // toArray gives an empty array for a value of another type, which would match an empty span,
    // hence the separate isArray test.
    if (!value.isArray() || a.size() != static_cast<qsizetype>(numbers.size()))
        return false;
    // Read aside first: a bad third element must not leave the first two already overwritten.
    std::vector<double> read(numbers.size());
    for (size_t i = 0; i < read.size(); ++i)
        if (!ReadNumber(a[static_cast<qsizetype>(i)], read[i]))
            return false;
    std::copy(read.begin(), read.end(), numbers.begin());
    return true;
}

bool ReadVector(const QJsonValue& value, Vector& v) {
    double n[3];
    if (!ReadNumbers(value, n))
        return false;
    v = Vector(n[0], n[1], n[2]);
    return true;
}

namespace {
// Reads member `key` with `read`; false with the message for what is wrong.
template <typename Read>
bool ReadMember(const QJsonObject& o, const QString& key, QString& error, Presence presence,
                const QString& expected, Read read) {
    if (!o.contains(key)) {
        // A missing optional member succeeds and leaves the output alone, so the caller can preset
        // a default. A member that is present but of the wrong type still fails.
        if (presence == Presence::Optional)
            return true;
        error = QString("\"%1\" is missing").arg(key);
        return false;
    }
    if (read(o.value(key)))
        return true;
    error = QString("\"%1\" must be %2").arg(key, expected);
    return false;
}
} // namespace

bool ReadNumber(const QJsonObject& o, const QString& key, double& number, QString& error, Presence presence) {
    return ReadMember(o, key, error, presence, "a number",
                      [&](const QJsonValue& v) { return ReadNumber(v, number); });
}

bool ReadInt(const QJsonObject& o, const QString& key, int& number, QString& error, Presence presence) {
    return ReadMember(o, key, error, presence, "a whole number",
                      [&](const QJsonValue& v) { return ReadInt(v, number); });
}

bool ReadNumbers(const QJsonObject& o, const QString& key, std::span<double> numbers, QString& error,
                 Presence presence) {
    return ReadMember(o, key, error, presence, QString("an array of %1 numbers").arg(numbers.size()),
                      [&](const QJsonValue& v) { return ReadNumbers(v, numbers); });
}

bool ReadVector(const QJsonObject& o, const QString& key, Vector& v, QString& error, Presence presence) {
    return ReadMember(o, key, error, presence, "an array of 3 numbers",
                      [&](const QJsonValue& value) { return ReadVector(value, v); });
}

QJsonArray VectorToJson(const Vector& v) {
    return QJsonArray{v.x, v.y, v.z};
}

} // namespace ZelJson
