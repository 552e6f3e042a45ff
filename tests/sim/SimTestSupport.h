#pragma once
// What the simulator's tests share: vectors as JSON, readings out of outcomes, and operations run to
// their end as the server runs them.

#include "SimInstrument.h"
#include "zel/ZelJson.h"

#include <QJsonArray>
#include <cmath>

inline QJsonArray Json(const Vector& v) {
    return ZelJson::VectorToJson(v);
}

// Three numbers, or not-a-number in each coordinate when the value is not three numbers.
inline Vector V(const QJsonValue& v) {
    Vector out(NAN, NAN, NAN);
    ZelJson::ReadVector(v, out);
    return out;
}

inline Vector ReadingOf(const SimOutcome& o) {
    return V(o.fields.value("measurement").toObject().value("reading"));
}

// The reply goes out and the instrument is told, as the server does when an operation ends.
inline SimOutcome Complete(SimInstrument& inst, const char* op, const QJsonObject& params) {
    SimOutcome o = inst.Execute(op, params);
    inst.Delivered(o);
    return o;
}
