#pragma once
// Conversions between the library's geometry types and Eigen, for the library's own sources.

#include "ZelGeometry.h"

#include <Eigen/Core>

inline Eigen::Vector3d ToEigen(const Vector& v) {
    return {v.x, v.y, v.z};
}
inline Vector FromEigen(const Eigen::Vector3d& v) {
    return {v.x(), v.y(), v.z()};
}
