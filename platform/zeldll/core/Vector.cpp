#include "ZelGeometry.h"
#include "ZelNumbers.h"

#include <cmath>

double Vector::Length() const { return std::sqrt(x * x + y * y + z * z); }

double Vector::AngleBetween(const Vector& o) const {
    const double la = Length(), lb = o.Length();
    if (la == 0.0 || lb == 0.0)
        return 0.0;
    // atan2 of cross and dot keeps precision for nearly parallel directions, where acos does not.
    return std::atan2(Cross(o).Length(), Dot(o)) * 180.0 / M_PI;
}

bool Vector::Normalize() {
    const double len = Length();
    if (len == 0.0 || !std::isfinite(len))
        return false;
    x /= len;
    y /= len;
    z /= len;
    return true;
}

bool Vector::IsFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }

void Vector::GetAsStrings(QStringList& out, bool compact) const {
    char text[kFixedTextCapacity];
    for (double v : {x, y, z})
        out.append(compact ? FormatDoubleExact(v, 0) : QString::fromLatin1(text, WriteRoundedFixed(text, v)));
}

bool Vector::SetFromStrings(const QStringList& items, int start) {
    if (start < 0 || start + 3 > items.size())
        return false;
    double values[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        values[i] = items[start + i].trimmed().toDouble(&ok);
        // "nan" and "inf" parse, but no coordinate in a file can be one.
        if (!ok || !std::isfinite(values[i]))
            return false;
    }
    x = values[0];
    y = values[1];
    z = values[2];
    return true;
}
