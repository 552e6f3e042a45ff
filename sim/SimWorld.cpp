#include "SimWorld.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kDeg = M_PI / 180.0;
}

namespace SimReading {

Vector ToXYZ(const Vector& r) {
    const double az = r.y * kDeg, el = r.z * kDeg;
    return {r.x * std::cos(el) * std::cos(az), r.x * std::cos(el) * std::sin(az), r.x * std::sin(el)};
}

Vector FromXYZ(const Vector& p) {
    const double range = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    if (range == 0.0)
        return {0, 0, 0};
    double az = std::atan2(p.y, p.x) / kDeg;
    if (az <= -180.0)
        az += 360.0;
    const double el = std::asin(std::clamp(p.z / range, -1.0, 1.0)) / kDeg;
    return {range, az, el};
}

} // namespace SimReading

bool SimWorld::VisibleHeight(double x, double y, double& z, bool* onPart) const {
    if (!scene.tool.rect.Contains(x, y))
        return false;
    z = scene.tool.Height(x, y);
    const bool part = scene.partPresent && scene.partRect.Contains(x, y);
    if (part) {
        double fx = 0, fy = 0;
        scene.tool.Gradient(x, y, fx, fy);
        z += scene.thickness.True(x, y) * std::sqrt(1.0 + fx * fx + fy * fy);
    }
    if (onPart)
        *onPart = part;
    return true;
}

double SimWorld::Gap(const Vector& p, bool& inDomain) const {
    double z = 0;
    inDomain = VisibleHeight(p.x, p.y, z);
    return inDomain ? p.z - z : 0.0;
}

SimHit SimWorld::CastRay(const Vector& origin, const Vector& d, double tMin, double tMax, bool balls) const {
    SimHit best;
    // Surfaces: march with steps no longer than the gap allows for slopes up to about 1, then bisect.
    double t = std::max(0.0, tMin);
    bool inPrev = false;
    double gPrev = Gap(origin + d * t, inPrev);
    int guard = 0;
    while (t < tMax && guard++ < 200000) {
        const double step = inPrev ? std::clamp(std::fabs(gPrev) * 0.45, 0.002, 2.0) : 0.25;
        const double tNext = std::min(tMax, t + step);
        bool inNext = false;
        const double gNext = Gap(origin + d * tNext, inNext);
        if (inPrev && inNext && (gPrev > 0) != (gNext > 0)) {
            double lo = t, hi = tNext, gLo = gPrev;
            for (int i = 0; i < 60 && hi - lo > 1e-9; ++i) {
                const double mid = 0.5 * (lo + hi);
                bool in = false;
                const double g = Gap(origin + d * mid, in);
                if (in && (g > 0) == (gLo > 0))
                    lo = mid, gLo = g;
                else
                    hi = mid;
            }
            best.hit = true;
            best.distance = 0.5 * (lo + hi);
            best.point = origin + d * best.distance;
            double z = 0;
            VisibleHeight(best.point.x, best.point.y, z, &best.onPart);
            best.normal = VisibleNormal(best.point.x, best.point.y);
            if (best.normal.Dot(d) > 0)
                best.normal.Reverse();
            break;
        }
        t = tNext;
        gPrev = gNext;
        inPrev = inNext;
        if (tNext >= tMax)
            break;
    }
    if (balls) {
        for (int i = 0; i < static_cast<int>(scene.balls.size()); ++i) {
            const SimBall& b = scene.balls[i];
            const Vector oc = origin - b.centre;
            const double bq = oc.Dot(d), c = oc.Dot(oc) - b.radius * b.radius, disc = bq * bq - c;
            if (disc < 0)
                continue;
            const double s = -bq - std::sqrt(disc);
            if (s < tMin || s > tMax || (best.hit && s >= best.distance))
                continue;
            best.hit = true;
            best.distance = s;
            best.point = origin + d * s;
            best.normal = best.point - b.centre;
            best.normal.Normalize();
            best.ball = i;
            best.onPart = false;
        }
    }
    return best;
}

bool SimWorld::CrossSegment(const Vector& a, const Vector& b, Vector& crossing) const {
    const double length = a.Distance(b);
    if (!(length > 0))
        return false;
    const Vector d = (b - a) / length;
    const SimHit h = CastRay(a, d, 0.0, length, false);
    if (!h.hit)
        return false;
    crossing = h.point;
    return true;
}

int SimWorld::BallOnRay(const Vector& origin, const Vector& d) const {
    int found = -1;
    double nearest = 0;
    for (int i = 0; i < static_cast<int>(scene.balls.size()); ++i) {
        const SimBall& b = scene.balls[i];
        const Vector v = b.centre - origin;
        const double s = v.Dot(d);
        if (s <= 0)
            continue;
        const double off = (v - d * s).Length();
        if (off <= scene.ballCapture * b.radius && (found < 0 || s < nearest)) {
            found = i;
            nearest = s;
        }
    }
    return found;
}

int SimWorld::BallNear(const Vector& point, double searchRadius) const {
    int found = -1;
    double nearest = 0;
    for (int i = 0; i < static_cast<int>(scene.balls.size()); ++i) {
        const double dist = scene.balls[i].centre.Distance(point);
        if (dist <= searchRadius && (found < 0 || dist < nearest)) {
            found = i;
            nearest = dist;
        }
    }
    return found;
}

double SimWorld::IncidenceDeg(const Vector& eye, const Vector& point, const Vector& normal) {
    Vector toEye = eye - point;
    Vector n = normal;
    if (!toEye.Normalize() || !n.Normalize())
        return 90.0;
    return std::acos(std::clamp(toEye.Dot(n), -1.0, 1.0)) / kDeg;
}
