/*
 * Converts between Cartesian points and range, azimuth and elevation, with angles in degrees.
 */
#include "ZelGeometry.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kDeg = M_PI / 180.0;
}

Vector RangeAzElToXYZ(const Vector& r) {
    const double az = r.y * kDeg, el = r.z * kDeg;
    return Vector(r.x * std::cos(el) * std::cos(az), r.x * std::cos(el) * std::sin(az), r.x * std::sin(el));
}

Vector XYZToRangeAzEl(const Vector& p) {
    const double range = p.Length();
    if (!(range > 0) || !std::isfinite(range))
        return Vector(0, 0, 0);
    double az = std::atan2(p.y, p.x) / kDeg;
    // Keeps azimuth in (-180, 180]: atan2 yields -180 for y = -0.0 with negative x, which becomes
    // 180.
    if (az <= -180.0)
        az += 360.0;
    return Vector(range, az, std::asin(std::clamp(p.z / range, -1.0, 1.0)) / kDeg);
}
