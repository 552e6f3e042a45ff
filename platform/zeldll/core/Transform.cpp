/*
 * Rigid transforms kept as a rotation matrix `r` and a translation `t`. Points are rotated and
 * then shifted, directions only rotated, and composition and inverse build on these two
 * operations. For files, the transform becomes four CSV rows with the translation in the last
 * column.
 */
#include "ZelGeometry.h"
#include "ZelNumbers.h"
#include "ZelText.h"

#include <cmath>

Transform::Transform() : r{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}} {}

// The matrix is copied unchecked; it must be a pure rotation, because operator! inverts by
// transposing.
Transform Transform::FromRotationTranslation(const double rot[3][3], const Vector& translation) {
    Transform t;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            t.r[i][j] = rot[i][j];
    t.t = translation;
    return t;
}

Transform Transform::FromEulerXYZ(double rxDeg, double ryDeg, double rzDeg, const Vector& translation) {
    // With only rzDeg = 90, the first column becomes (0, 1, 0), so the X axis turns onto Y.
    const double a = rxDeg * M_PI / 180.0, b = ryDeg * M_PI / 180.0, c = rzDeg * M_PI / 180.0;
    const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b), cc = std::cos(c),
                 sc = std::sin(c);
    // R = Rz(c) * Ry(b) * Rx(a): X first, about fixed axes.
    const double rot[3][3] = {{cc * cb, cc * sb * sa - sc * ca, cc * sb * ca + sc * sa},
                              {sc * cb, sc * sb * sa + cc * ca, sc * sb * ca - cc * sa},
                              {-sb, cb * sa, cb * ca}};
    return FromRotationTranslation(rot, translation);
}

Vector Transform::RotateDirection(const Vector& d) const {
    return {r[0][0] * d.x + r[0][1] * d.y + r[0][2] * d.z, r[1][0] * d.x + r[1][1] * d.y + r[1][2] * d.z,
            r[2][0] * d.x + r[2][1] * d.y + r[2][2] * d.z};
}

Vector Transform::operator*(const Vector& p) const {
    return RotateDirection(p) + t;
}

// The right operand acts first: (a * b) * p equals a * (b * p).
Transform Transform::operator*(const Transform& o) const {
    Transform out;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out.r[i][j] = r[i][0] * o.r[0][j] + r[i][1] * o.r[1][j] + r[i][2] * o.r[2][j];
    // The inner translation is a point to the outer transform, so it is both rotated and shifted.
    out.t = (*this) * o.t;
    return out;
}

Transform Transform::operator!() const {
    // A rotation's inverse is its transpose.
    Transform inv;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            inv.r[i][j] = r[j][i];
    // Solving q = R * p + t for p gives this shift. For 90 degrees about Z and t = (1, 0, 0) it is
    // (0, 1, 0), which the original maps back to the origin.
    inv.t = -inv.RotateDirection(t);
    return inv;
}

bool Transform::IsIdentity(double tol) const {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (std::fabs(r[i][j] - (i == j ? 1.0 : 0.0)) > tol)
                return false;
    return std::fabs(t.x) <= tol && std::fabs(t.y) <= tol && std::fabs(t.z) <= tol;
}

QStringList Transform::ToCsvLines() const {
    QStringList lines;
    for (int i = 0; i < 3; ++i)
        lines << StringHelper::SetCSVItemsIntoRow({FormatDoubleExact(r[i][0]), FormatDoubleExact(r[i][1]),
                                                   FormatDoubleExact(r[i][2]), FormatDoubleExact(t[i])});
    // Completes the 4x4 homogeneous matrix; it carries no data and FromCsvLines does not read it.
    lines << StringHelper::SetCSVItemsIntoRow(
        {FormatDoubleExact(0), FormatDoubleExact(0), FormatDoubleExact(0), FormatDoubleExact(1)});
    return lines;
}

bool Transform::FromCsvLines(const QStringList& lines) {
    // Values are collected here first, so a failed read leaves the transform unchanged.
    double m[3][4];
    int row = 0;
    for (const QString& line : lines) {
        if (row == 3)
            break;
        if (StringHelper::IsBlank(line))
            continue;
        QStringList items;
        // Columns beyond the fourth are ignored, but a short row rejects the whole input.
        if (StringHelper::GetCSVItems(line, items) < 4)
            return false;
        for (int j = 0; j < 4; ++j) {
            bool ok = false;
            m[row][j] = items[j].trimmed().toDouble(&ok);
            if (!ok || !std::isfinite(m[row][j]))
                return false;
        }
        ++row;
    }
    if (row < 3)
        return false;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            r[i][j] = m[i][j];
        t[i] = m[i][3];
    }
    return true;
}

bool Transform::LoadFromCSVFile(const QString& path) {
    TextFileContainer file;
    if (!file.LoadFromFile(path))
        return false;
    return FromCsvLines(file.Lines());
}

bool Transform::SaveToCSVFile(const QString& path) const {
    return TextFileContainer(ToCsvLines()).SaveToFile(path);
}
