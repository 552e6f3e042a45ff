/*
 * Finds where rays and segments meet the simulated tool, part and balls. Each surface is treated
 * as a height over (x, y): Height gives a layer's z, Gap the signed vertical distance of a point
 * from it, and March walks along a ray until that gap changes sign. CastRay and CrossSegment both
 * rest on March, and CastRay then lets a nearer ball replace the surface hit. The scene is held by
 * reference and only read, so it must outlive the SimWorld.
 */
#include "SimWorld.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kDeg = M_PI / 180.0;
}

bool SimWorld::Height(SimLayer layer, double x, double y, double& z, bool* onPart) const {
    if (!scene.tool.rect.Contains(x, y))
        return false;
    const bool covered = scene.partRect.Contains(x, y);
    const bool part = scene.partPresent && covered;
    // Written only once the point is known to lie over the tool; outside the rectangle the
    // caller's value stays untouched.
    if (onPart)
        *onPart = part;
    double above = 0; // along the tool's normal
    if (layer == SimLayer::Inner) {
        if (!covered)
            return false;
        above = scene.thickness.True(x, y);
    } else if (layer == SimLayer::Seen && part) {
        above = scene.thickness.True(x, y) + scene.filmThickness;
    }
    z = scene.tool.Height(x, y);
    if (above != 0) {
        double fx = 0, fy = 0;
        scene.tool.Gradient(x, y, fx, fy);
        // Turns a distance along the normal into a vertical one: at a slope of 0.75 the factor is
        // 1.25, so a thickness of 0.2 raises z by 0.25.
        z += above * std::sqrt(1.0 + fx * fx + fy * fy);
    }
    return true;
}

double SimWorld::Gap(SimLayer layer, const Vector& p, bool& inDomain) const {
    double z = 0;
    inDomain = Height(layer, p.x, p.y, z);
    // The 0 returned off the layer does not mean contact; callers have to look at `inDomain`
    // first.
    return inDomain ? p.z - z : 0.0;
}

SimHit SimWorld::March(SimLayer layer, const Vector& origin, const Vector& d, double tMin,
                       double tMax) const {
    SimHit found;
    // Steps no longer than the gap allows for slopes up to about 1, then bisection.
    double t = std::max(0.0, tMin);
    bool inPrev = false;
    double gPrev = Gap(layer, origin + d * t, inPrev);
    int guard = 0;
    // The guard bounds the work on very long rays; if it runs out, the result is no hit. An empty
    // range (tMax <= start) also ends here without one.
    while (t < tMax && guard++ < 200000) {
        // A gap of 1 gives a step of 0.45. The lower limit keeps the march moving where the gap
        // nears zero, and off the layer, where there is no gap to go by, the step is a fixed 0.25.
        const double step = inPrev ? std::clamp(std::fabs(gPrev) * 0.45, 0.002, 2.0) : 0.25;
        const double tNext = std::min(tMax, t + step);
        bool inNext = false;
        const double gNext = Gap(layer, origin + d * tNext, inNext);
        // Both ends must lie on the layer, so coming in over the rectangle's edge below the
        // surface is no crossing. A change of sign in either direction counts, which lets rays
        // from below hit too.
        if (inPrev && inNext && (gPrev > 0) != (gNext > 0)) {
            double lo = t, hi = tNext, gLo = gPrev;
            // The first interval is at most 2 long, so about 31 halvings reach 1e-9. A midpoint
            // off the layer counts as past the crossing and moves `hi`.
            for (int i = 0; i < 60 && hi - lo > 1e-9; ++i) {
                const double mid = 0.5 * (lo + hi);
                bool in = false;
                const double g = Gap(layer, origin + d * mid, in);
                if (in && (g > 0) == (gLo > 0))
                    lo = mid, gLo = g;
                else
                    hi = mid;
            }
            found.hit = true;
            found.distance = 0.5 * (lo + hi);
            found.point = origin + d * found.distance;
            double z = 0;
            Height(layer, found.point.x, found.point.y, z, &found.onPart);
            found.normal = VisibleNormal(found.point.x, found.point.y);
            if (found.normal.Dot(d) > 0)
                found.normal.Reverse();
            return found;
        }
        t = tNext;
        gPrev = gNext;
        inPrev = inNext;
    }
    return found;
}

SimHit SimWorld::CastRay(const Vector& origin, const Vector& d, double tMin, double tMax, bool balls) const {
    SimHit best = March(SimLayer::Seen, origin, d, tMin, tMax);
    if (balls) {
        for (int i = 0; i < static_cast<int>(scene.balls.size()); ++i) {
            const SimBall& b = scene.balls[i];
            const Vector oc = origin - b.centre;
            // Solves s * s + 2 * bq * s + c = 0, which holds only for a unit `d`. From 10 away,
            // aimed at the centre of a ball of radius 0.5: bq = -10, c = 99.75, disc = 0.25 and s
            // = 9.5.
            const double bq = oc.Dot(d), c = oc.Dot(oc) - b.radius * b.radius, disc = bq * bq - c;
            if (disc < 0)
                continue;
            // Only the nearer root is tried. From inside a ball it is negative, so with tMin at 0
            // or above such a ray does not hit that ball.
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

bool SimWorld::CrossSegment(const Vector& a, const Vector& b, Vector& crossing, SimLayer layer) const {
    const double length = a.Distance(b);
    // A segment of no length has no direction, and the division below would be by zero.
    if (!(length > 0))
        return false;
    const Vector d = (b - a) / length;
    const SimHit h = March(layer, a, d, 0.0, length);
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
        // The capture distance grows with the ball: ballCapture 2 and radius 0.25 accept a ray
        // passing 0.5 from the centre. Among several, the first along the ray wins, not the one
        // closest to its axis.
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
    // Rounding can push the dot product of two unit vectors just past 1, where acos would return
    // NaN.
    return std::acos(std::clamp(toEye.Dot(n), -1.0, 1.0)) / kDeg;
}

void SimWorld::Across(const Vector& axis, Vector& e1, Vector& e2) {
    // The helper direction must not be nearly parallel to `axis`, or the cross product shrinks
    // towards zero; X takes over from Z within about 26 degrees of Z. For axis (0,0,1) this gives
    // e1 = (0,1,0) and e2 = (-1,0,0).
    e1 = axis.Cross(std::fabs(axis.z) < 0.9 ? Vector(0, 0, 1) : Vector(1, 0, 0));
    e1.Normalize();
    e2 = axis.Cross(e1);
}
