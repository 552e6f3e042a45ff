#pragma once
// Checked parameters of the simulator's requests; every failure names the parameter.

#include "zel/ZelJson.h"

#include <QJsonObject>
#include <QString>
#include <cmath>

namespace SimParams {
using ZelJson::ReadInt;
using ZelJson::ReadNumber;

// A reading the instrument can aim at; its azimuth is brought into (-180, 180].
inline bool ReadReading(const QJsonObject& p, const char* key, Vector& r, QString& error) {
    if (!ZelJson::ReadVector(p.value(key), r)) {
        error = QString("parameter \"%1\" must be [range, azimuth, elevation]").arg(key);
        return false;
    }
    if (r.x < 0 || r.x > 1e5 || r.z < -90 || r.z > 90) {
        error =
            QString("parameter \"%1\" needs a range of 0 to 100000 in and an elevation of -90 to 90 degrees")
                .arg(key);
        return false;
    }
    r.y = std::remainder(r.y, 360.0);
    if (r.y <= -180.0)
        r.y += 360.0;
    return true;
}

inline bool ReadBool(const QJsonObject& p, const char* key, bool& v, QString& error) {
    const QJsonValue value = p.value(key);
    int flag = -1;
    if (value.isBool())
        v = value.toBool();
    else if (ReadInt(value, flag) && (flag == 0 || flag == 1))
        v = flag == 1;
    else {
        error = QString("parameter \"%1\" must be true, false, 0 or 1").arg(key);
        return false;
    }
    return true;
}
} // namespace SimParams

// Ends a request handler with the reason in `error` when a parameter is wrong.
#define SIM_REQUIRE(cond)                                                                                    \
    do {                                                                                                     \
        if (!(cond))                                                                                         \
            return SimOutcome::Fail(error);                                                                  \
    } while (0)
