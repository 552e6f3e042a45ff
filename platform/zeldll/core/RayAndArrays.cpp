/*
 * Builds and transforms rays, searches for the farthest pair of points and exports named points as
 * CSV.
 */
#include "ZelGeometry.h"
#include "ZelText.h"

Ray::Ray(const Vector& p, const Vector& d, double len) : point(p), direction(d), length(len) {
    if (!direction.Normalize())
        direction = Vector(0, 0, 1); // a ray needs a direction; a zero one gets the default
}

void Ray::Multiply(const Transform& t) {
    point = t * point;
    // The direction is only rotated; adding the translation would bend it.
    direction = t.RotateDirection(direction);
}

bool VectorArray::Find2FarthestPoints(int& first, int& second) const {
    if (size() < 2)
        return false;
    // Lies below any distance, so coinciding points still yield the pair 0, 1.
    double best = -1.0;
    for (size_t i = 0; i < size(); ++i)
        for (size_t j = i + 1; j < size(); ++j) {
            const double d = (*this)[i].Distance((*this)[j]);
            if (d > best) {
                best = d;
                first = static_cast<int>(i);
                second = static_cast<int>(j);
            }
        }
    return true;
}

bool VectorNamedArray::WriteToFile(const QString& path, bool overwrite) const {
    TextFileContainer file;
    for (const NamedVector& nv : *this) {
        QStringList items{nv.name};
        nv.v.GetAsStrings(items);
        file.AddLine(StringHelper::SetCSVItemsIntoRow(items));
    }
    // SaveToFile takes an append flag, the opposite of `overwrite`: without overwriting, the rows
    // go at the end of the file.
    return file.SaveToFile(path, !overwrite);
}
