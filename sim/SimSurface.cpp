#include "SimSurface.h"

#include <QJsonArray>
#include <cmath>

double SimToolSurface::Height(double x, double y) const {
    double z = z0 + sx * x + sy * y + 0.5 * (kxx * x * x + 2.0 * kxy * x * y + kyy * y * y);
    for (const SimBump& b : bumps) {
        const double dx = x - b.cx, dy = y - b.cy;
        z += b.height * std::exp(-(dx * dx + dy * dy) / (2.0 * b.sigma * b.sigma));
    }
    return z;
}

void SimToolSurface::Gradient(double x, double y, double& fx, double& fy) const {
    fx = sx + kxx * x + kxy * y;
    fy = sy + kxy * x + kyy * y;
    for (const SimBump& b : bumps) {
        const double dx = x - b.cx, dy = y - b.cy, s2 = b.sigma * b.sigma;
        const double g = b.height * std::exp(-(dx * dx + dy * dy) / (2.0 * s2));
        fx -= g * dx / s2;
        fy -= g * dy / s2;
    }
}

Vector SimToolSurface::Normal(double x, double y) const {
    double fx = 0, fy = 0;
    Gradient(x, y, fx, fy);
    Vector n(-fx, -fy, 1.0);
    n.Normalize();
    return n;
}

namespace {
bool ReadRect(const QJsonObject& o, SimRect& r, QString& error) {
    return SimJson::ReadPair(o, "x", r.x0, r.x1, error) && SimJson::ReadPair(o, "y", r.y0, r.y1, error);
}
} // namespace

bool SimToolSurface::FromJson(const QJsonObject& o, QString& error) {
    SimToolSurface s;
    if (!ReadRect(o, s.rect, error) || !SimJson::ReadNumber(o, "z0", s.z0, error, false) ||
        !SimJson::ReadPair(o, "slope", s.sx, s.sy, error, false))
        return false;
    if (o.contains("curvature")) {
        Vector k;
        if (!SimJson::ReadVector(o, "curvature", k, error))
            return false;
        s.kxx = k.x, s.kxy = k.y, s.kyy = k.z;
    }
    for (const QJsonValue& v : o.value("bumps").toArray()) {
        SimBump b;
        const QJsonObject bo = v.toObject();
        if (!SimJson::ReadPair(bo, "centre", b.cx, b.cy, error) ||
            !SimJson::ReadNumber(bo, "height", b.height, error) ||
            !SimJson::ReadNumber(bo, "sigma", b.sigma, error))
            return false;
        if (!(b.sigma > 0)) {
            error = "bump sigma must be positive";
            return false;
        }
        s.bumps.push_back(b);
    }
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

double SimThicknessMap::True(double x, double y) const {
    double t = Nominal(x, y);
    for (const SimSpot& s : spots) {
        const double dx = x - s.cx, dy = y - s.cy;
        t += s.delta * std::exp(-(dx * dx + dy * dy) / (2.0 * s.sigma * s.sigma));
    }
    return t;
}

bool SimThicknessMap::FromJson(const QJsonObject& o, QString& error) {
    SimThicknessMap m;
    if (!SimJson::ReadNumber(o, "nominal", m.nominal, error) ||
        !SimJson::ReadPair(o, "gradient", m.gx, m.gy, error, false))
        return false;
    for (const QJsonValue& v : o.value("spots").toArray()) {
        SimSpot s;
        const QJsonObject so = v.toObject();
        if (!SimJson::ReadPair(so, "centre", s.cx, s.cy, error) ||
            !SimJson::ReadNumber(so, "delta", s.delta, error) ||
            !SimJson::ReadNumber(so, "sigma", s.sigma, error))
            return false;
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
    return QJsonObject{{"nominal", nominal}, {"gradient", QJsonArray{gx, gy}}, {"spots", spotArray}};
}

namespace SimJson {

bool ReadNumber(const QJsonObject& o, const QString& key, double& value, QString& error, bool required) {
    if (!o.contains(key)) {
        if (required)
            error = QString("\"%1\" is missing").arg(key);
        return !required;
    }
    const QJsonValue v = o.value(key);
    if (!v.isDouble() || !std::isfinite(v.toDouble())) {
        error = QString("\"%1\" must be a number").arg(key);
        return false;
    }
    value = v.toDouble();
    return true;
}

namespace {
bool ReadNumbers(const QJsonObject& o, const QString& key, int count, double* out, QString& error,
                 bool required) {
    if (!o.contains(key)) {
        if (required)
            error = QString("\"%1\" is missing").arg(key);
        return !required;
    }
    const QJsonArray a = o.value(key).toArray();
    if (!o.value(key).isArray() || a.size() != count) {
        error = QString("\"%1\" must be an array of %2 numbers").arg(key).arg(count);
        return false;
    }
    for (int i = 0; i < count; ++i) {
        if (!a[i].isDouble() || !std::isfinite(a[i].toDouble())) {
            error = QString("\"%1\" must be an array of %2 numbers").arg(key).arg(count);
            return false;
        }
        out[i] = a[i].toDouble();
    }
    return true;
}
} // namespace

bool ReadVector(const QJsonObject& o, const QString& key, Vector& v, QString& error, bool required) {
    double n[3] = {v.x, v.y, v.z};
    if (!ReadNumbers(o, key, 3, n, error, required))
        return false;
    v = Vector(n[0], n[1], n[2]);
    return true;
}

bool ReadPair(const QJsonObject& o, const QString& key, double& a, double& b, QString& error, bool required) {
    double n[2] = {a, b};
    if (!ReadNumbers(o, key, 2, n, error, required))
        return false;
    a = n[0], b = n[1];
    return true;
}

QJsonArray VectorToJson(const Vector& v) {
    return QJsonArray{v.x, v.y, v.z};
}

} // namespace SimJson
