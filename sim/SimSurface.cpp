/*
 * Evaluates the tool surface and the part thickness as closed formulas of x and y, and converts
 * both descriptions from and to JSON. Surface height is a quadratic plus Gaussian bumps, and its
 * normal comes from the analytic gradient of that same formula. Thickness is built in layers: a
 * linear base, then ply drops weighted by a smooth share between 0 and 1, then Gaussian spots. The
 * evaluators do no checking of their own; they rely on the readers having refused zero widths and
 * normals without length.
 */
#include "SimSurface.h"

#include "zel/ZelJson.h"

#include <QJsonArray>
#include <algorithm>
#include <cmath>

using ZelJson::Presence;

// Nothing is clipped to the rectangle: outside it the same formula simply continues. The factor
// 0.5 makes kxx and kyy true second derivatives, and the doubled cross term leaves kxy * x * y.
double SimToolSurface::Height(double x, double y) const {
    double z = z0 + sx * x + sy * y + 0.5 * (kxx * x * x + 2.0 * kxy * x * y + kyy * y * y);
    for (const SimBump& b : bumps) {
        const double dx = x - b.cx, dy = y - b.cy;
        z += b.height * std::exp(-(dx * dx + dy * dy) / (2.0 * b.sigma * b.sigma));
    }
    return z;
}

// Exact partial derivatives of Height, so a term added or changed there must be changed here too,
// or normals stop matching the surface.
void SimToolSurface::Gradient(double x, double y, double& fx, double& fy) const {
    fx = sx + kxx * x + kxy * y;
    fy = sy + kxy * x + kyy * y;
    for (const SimBump& b : bumps) {
        const double dx = x - b.cx, dy = y - b.cy, s2 = b.sigma * b.sigma;
        const double g = b.height * std::exp(-(dx * dx + dy * dy) / (2.0 * s2));
        // The slope points up towards the bump's centre, hence the minus. With height 0.1 and
        // sigma 2, at dx = 2, dy = 0: g = 0.1 * exp(-0.5) = 0.0607, so fx changes by -0.0607 * 2 /
        // 4 = -0.030.
        fx -= g * dx / s2;
        fy -= g * dy / s2;
    }
}

Vector SimToolSurface::Normal(double x, double y) const {
    double fx = 0, fy = 0;
    Gradient(x, y, fx, fy);
    // The z component of 1 keeps the length at least 1 before normalizing, so a flat spot is no
    // special case and the normal points towards +z.
    Vector n(-fx, -fy, 1.0);
    n.Normalize();
    return n;
}

namespace {
bool ReadRect(const QJsonObject& o, SimRect& r, QString& error) {
    double x[2], y[2];
    if (!ZelJson::ReadNumbers(o, "x", x, error) || !ZelJson::ReadNumbers(o, "y", y, error))
        return false;
    r = {x[0], x[1], y[0], y[1]};
    return true;
}
} // namespace

bool SimToolSurface::FromJson(const QJsonObject& o, QString& error) {
    // Everything is read into a local copy that replaces this object only after the last check, so
    // a failed read leaves the surface as it was.
    SimToolSurface s;
    double slope[2] = {0, 0}, curvature[3] = {0, 0, 0};
    if (!ReadRect(o, s.rect, error) || !ZelJson::ReadNumber(o, "z0", s.z0, error, Presence::Optional) ||
        !ZelJson::ReadNumbers(o, "slope", slope, error, Presence::Optional) ||
        !ZelJson::ReadNumbers(o, "curvature", curvature, error, Presence::Optional))
        return false;
    s.sx = slope[0], s.sy = slope[1];
    s.kxx = curvature[0], s.kxy = curvature[1], s.kyy = curvature[2];
    for (const QJsonValue& v : o.value("bumps").toArray()) {
        SimBump b;
        const QJsonObject bo = v.toObject();
        double centre[2];
        if (!ZelJson::ReadNumbers(bo, "centre", centre, error) ||
            !ZelJson::ReadNumber(bo, "height", b.height, error) ||
            !ZelJson::ReadNumber(bo, "sigma", b.sigma, error))
            return false;
        b.cx = centre[0], b.cy = centre[1];
        // Height and Gradient divide by sigma squared; zero would give NaN at the bump's centre.
        // Written as a negation, the test refuses NaN as well.
        if (!(b.sigma > 0)) {
            error = "bump sigma must be positive";
            return false;
        }
        s.bumps.push_back(b);
    }
    // Refuses reversed limits as well as equal ones, so x0 < x1 and y0 < y1 hold afterwards.
    if (!(s.rect.x1 > s.rect.x0) || !(s.rect.y1 > s.rect.y0)) {
        error = "tool rectangle is empty";
        return false;
    }
    *this = s;
    return true;
}

QJsonObject SimToolSurface::ToJson() const {
    QJsonArray bumpArray;
    for (const SimBump& b : bumps)
        bumpArray.append(
            QJsonObject{{"centre", QJsonArray{b.cx, b.cy}}, {"height", b.height}, {"sigma", b.sigma}});
    return QJsonObject{
        {"x", QJsonArray{rect.x0, rect.x1}}, {"y", QJsonArray{rect.y0, rect.y1}},      {"z0", z0},
        {"slope", QJsonArray{sx, sy}},       {"curvature", QJsonArray{kxx, kxy, kyy}}, {"bumps", bumpArray}};
}

namespace {
// 0 below -width/2, 1 above +width/2, between them the quintic smooth step.
double SmoothStep(double d, double width) {
    const double u = std::clamp(d / width + 0.5, 0.0, 1.0);
    // Slope and curvature are zero at both ends, so a ramp joins the level thickness without a
    // kink. Halfway, u = 0.5 gives 0.125 * (10 - 6) = 0.5.
    return u * u * u * (10.0 + u * (-15.0 + 6.0 * u));
}
} // namespace

double SimPlyDrop::Share(double x, double y) const {
    // The signed distance from the line is a true length only because ReadPlyDrop stores a unit
    // normal. With delta 0.0075 and ramp 0.8, the line itself gets 0.00375 and points 0.4 or more
    // along the normal get it all.
    if (!region)
        return SmoothStep((x - px) * nx + (y - py) * ny, ramp);
    // Each ramp is centred on its edge, so the share is 0.5 at mid-edge and 0.25 at a corner of a
    // region wider than the ramp. A narrower region never reaches 1: width 1 with ramp 2 peaks at
    // about 0.9 * 0.9 = 0.8 across that direction.
    return SmoothStep(x - rect.x0, ramp) * SmoothStep(rect.x1 - x, ramp) * SmoothStep(y - rect.y0, ramp) *
           SmoothStep(rect.y1 - y, ramp);
}

// The base value applies at x = y = 0, not at a corner of the part. Overlapping drops add up.
double SimThicknessMap::Nominal(double x, double y) const {
    double t = nominal + gx * x + gy * y;
    for (const SimPlyDrop& drop : plyDrops)
        t += drop.delta * drop.Share(x, y);
    return t;
}

// Spots are the only difference from Nominal, so they act as deviations from the intended
// thickness.
double SimThicknessMap::True(double x, double y) const {
    double t = Nominal(x, y);
    for (const SimSpot& s : spots) {
        const double dx = x - s.cx, dy = y - s.cy;
        t += s.delta * std::exp(-(dx * dx + dy * dy) / (2.0 * s.sigma * s.sigma));
    }
    return t;
}

namespace {
bool ReadPlyDrop(const QJsonObject& o, SimPlyDrop& drop, QString& error) {
    if (!ZelJson::ReadNumber(o, "delta", drop.delta, error) ||
        !ZelJson::ReadNumber(o, "ramp", drop.ramp, error))
        return false;
    // SmoothStep divides by the ramp, so a sudden step has to be given as a small positive width.
    if (!(drop.ramp > 0)) {
        error = "ply drop ramp must be positive";
        return false;
    }
    // Either key alone selects the region form, and ReadRect then asks for both; "through" and
    // "normal" are ignored in that case.
    drop.region = o.contains("x") || o.contains("y");
    if (drop.region) {
        if (!ReadRect(o, drop.rect, error))
            return false;
        if (!(drop.rect.x1 > drop.rect.x0) || !(drop.rect.y1 > drop.rect.y0)) {
            error = "ply drop region is empty";
            return false;
        }
        return true;
    }
    double through[2], normal[2];
    if (!ZelJson::ReadNumbers(o, "through", through, error) ||
        !ZelJson::ReadNumbers(o, "normal", normal, error))
        return false;
    const double length = std::hypot(normal[0], normal[1]);
    // Finite components can still overflow to an infinite length, which would turn the stored
    // normal into zeros.
    if (!(length > 0) || !std::isfinite(length)) {
        error = "ply drop normal needs a length";
        return false;
    }
    drop.px = through[0], drop.py = through[1];
    // Only the direction counts: [3, 4] has length 5 and is stored as [0.6, 0.8].
    drop.nx = normal[0] / length, drop.ny = normal[1] / length;
    return true;
}
} // namespace

bool SimThicknessMap::FromJson(const QJsonObject& o, QString& error) {
    SimThicknessMap m;
    double gradient[2] = {0, 0};
    if (!ZelJson::ReadNumber(o, "nominal", m.nominal, error) ||
        !ZelJson::ReadNumbers(o, "gradient", gradient, error, Presence::Optional))
        return false;
    m.gx = gradient[0], m.gy = gradient[1];
    for (const QJsonValue& v : o.value("plyDrops").toArray()) {
        SimPlyDrop drop;
        if (!ReadPlyDrop(v.toObject(), drop, error)) {
            error = "ply drop: " + error;
            return false;
        }
        m.plyDrops.push_back(drop);
    }
    for (const QJsonValue& v : o.value("spots").toArray()) {
        SimSpot s;
        const QJsonObject so = v.toObject();
        double centre[2];
        if (!ZelJson::ReadNumbers(so, "centre", centre, error) ||
            !ZelJson::ReadNumber(so, "delta", s.delta, error) ||
            !ZelJson::ReadNumber(so, "sigma", s.sigma, error))
            return false;
        s.cx = centre[0], s.cy = centre[1];
        if (!(s.sigma > 0)) {
            error = "thickness spot sigma must be positive";
            return false;
        }
        m.spots.push_back(s);
    }
    if (!(m.nominal > 0)) {
        error = "nominal thickness must be positive";
        return false;
    }
    *this = m;
    return true;
}

QJsonObject SimThicknessMap::ToJson() const {
    QJsonArray spotArray;
    for (const SimSpot& s : spots)
        spotArray.append(
            QJsonObject{{"centre", QJsonArray{s.cx, s.cy}}, {"delta", s.delta}, {"sigma", s.sigma}});
    QJsonObject o{{"nominal", nominal}, {"gradient", QJsonArray{gx, gy}}, {"spots", spotArray}};
    // Only a part that has ply drops names them: a scene without keeps its text.
    if (!plyDrops.empty()) {
        QJsonArray drops;
        // The keys written must match the form, because ReadPlyDrop tells a region from a line by
        // the presence of "x" or "y".
        for (const SimPlyDrop& d : plyDrops)
            drops.append(d.region ? QJsonObject{{"x", QJsonArray{d.rect.x0, d.rect.x1}},
                                                {"y", QJsonArray{d.rect.y0, d.rect.y1}},
                                                {"delta", d.delta},
                                                {"ramp", d.ramp}}
                                  : QJsonObject{{"through", QJsonArray{d.px, d.py}},
                                                {"normal", QJsonArray{d.nx, d.ny}},
                                                {"delta", d.delta},
                                                {"ramp", d.ramp}});
        o["plyDrops"] = drops;
    }
    return o;
}
