#pragma once
// A value as the job's files keep it ("%f", six decimals). The uncertainty is computed from
// recorded values only, so a job gives the same figures, byte for byte, from the results step's
// points and from its files (queltctl); for a value read from a file it changes nothing.

#include "zel/ZelGeometry.h"

#include <QString>

inline double RecordedValue(double value) {
    return QString::asprintf("%f", value).toDouble();
}

inline Vector RecordedValue(const Vector& v) {
    return Vector(RecordedValue(v.x), RecordedValue(v.y), RecordedValue(v.z));
}
