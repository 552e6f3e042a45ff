/*
 * Fits the rigid pose that carries measured points onto the part model. RegisterToModel pairs
 * measurements with nominals by name, takes a first pose from the bracket points alone, and hands
 * it to Refine, which improves it with bracket and surface points together. The residuals are then
 * computed from the final pose, and the caller's result is written only when the whole fit has
 * succeeded. RotationAnglesXYZ turns a rotation into angles for the report.
 */
#include "RigidRegistration.h"

#include "ZelNumbers.h"

#include <Eigen/Dense>
#include <Eigen/Geometry>
#include <algorithm>
#include <cmath>

namespace {

// Three points off one line are the fewest that fix a rigid pose.
constexpr int kMinBracketPoints = 3;
constexpr int kMaxIterations = 50;
// Steps below this (inches, radians) change no printed figure.
constexpr double kConvergedStep = 1e-10;

Eigen::Vector3d ToEigen(const Vector& v) {
    return {v.x, v.y, v.z};
}

struct PlanePair {
    Eigen::Vector3d measured, nominal, normal;
};
struct PointPair {
    Eigen::Vector3d measured, nominal;
};

// The matrix that turns a cross product into a multiplication: Skew(v) * u equals v x u. For v =
// (0,0,1) and u = (1,0,0) it gives (0,1,0).
Eigen::Matrix3d Skew(const Eigen::Vector3d& v) {
    Eigen::Matrix3d s;
    s << 0, -v.z(), v.y(), v.z(), 0, -v.x(), -v.y(), v.x(), 0;
    return s;
}

Eigen::Matrix3d RotationOf(const Transform& t) {
    Eigen::Matrix3d r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r(i, j) = t.Rotation(i, j);
    return r;
}

Transform MakeTransform(const Eigen::Matrix3d& r, const Eigen::Vector3d& t) {
    double rows[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            rows[i][j] = r(i, j);
    return Transform::FromRotationTranslation(rows, Vector(t.x(), t.y(), t.z()));
}

// Gauss-Newton on a small rotation and translation applied after the current pose; the
// linearised point-to-plane term is Chen and Medioni's, the point term its three-axis form.
bool Refine(const std::vector<PointPair>& points, const std::vector<PlanePair>& planes, Eigen::Matrix3d& r,
            Eigen::Vector3d& t) {
    for (int iteration = 0; iteration < kMaxIterations; ++iteration) {
        // The six unknowns are the rotation vector first and the translation second. The columns
        // of both j matrices and the head and tail taken from step rely on this order.
        Eigen::Matrix<double, 6, 6> normal = Eigen::Matrix<double, 6, 6>::Zero();
        Eigen::Matrix<double, 6, 1> rhs = Eigen::Matrix<double, 6, 1>::Zero();
        for (const PointPair& p : points) {
            const Eigen::Vector3d q = r * p.measured + t;
            Eigen::Matrix<double, 3, 6> j;
            j << -Skew(q), Eigen::Matrix3d::Identity(); // d(w x q)/dw = -[q]x
            normal += j.transpose() * j;
            rhs -= j.transpose() * (q - p.nominal);
        }
        for (const PlanePair& p : planes) {
            const Eigen::Vector3d q = r * p.measured + t;
            Eigen::Matrix<double, 1, 6> j;
            // The distance n.(w x q) has the derivative q x n by w. With q = (1,0,0) and n =
            // (0,1,0) that is (0,0,1): a small turn about z moves the point along the normal by
            // the same number.
            j << q.cross(p.normal).transpose(), p.normal.transpose();
            normal += j.transpose() * j;
            rhs -= j.transpose() * p.normal.dot(q - p.nominal);
        }
        const Eigen::Matrix<double, 6, 1> step = normal.ldlt().solve(rhs);
        // Stops here before a NaN or infinite step gets into the pose.
        if (!step.allFinite())
            return false;
        const Eigen::Vector3d omega = step.head<3>();
        // Building a full rotation from the vector keeps r orthonormal, which adding the linear
        // term would not. A zero vector has no axis, hence the identity.
        const Eigen::Matrix3d dr =
            omega.norm() > 0 ? Eigen::AngleAxisd(omega.norm(), omega.normalized()).toRotationMatrix()
                             : Eigen::Matrix3d::Identity();
        r = dr * r;
        // The step acts after the current pose, so the old translation must turn with it: dr * (r
        // * m + t) + s = (dr * r) * m + (dr * t + s).
        t = dr * t + step.tail<3>();
        // Tested after the step is applied, so the last small step is part of the pose.
        if (step.norm() < kConvergedStep)
            return true;
    }
    return false;
}

} // namespace

bool RegisterToModel(const AnalysisJob& model, const std::vector<NamedPoint>& measuredBrackets,
                     const std::vector<NamedPoint>& measuredSurface, RegistrationResult& result,
                     QString& error) {
    PointBestFitMatrix start;
    std::vector<PointPair> points;
    for (const NamedPoint& m : measuredBrackets) {
        const NamedPoint* found = FindByName(model.bracketPoints, m.name);
        if (!found) {
            error = QStringLiteral("The T1/T2 point '%1' is not in the job file.").arg(m.name);
            return false;
        }
        // The nominal goes first and the measured position second; the solved transform then
        // serves as the measured-to-model start that Refine expects.
        start.AddPoint(m.name, found->position, m.position);
        points.push_back({ToEigen(m.position), ToEigen(found->position)});
    }
    if (start.GetSize() < kMinBracketPoints) {
        error = QStringLiteral("Too few T1/T2 points measured: %1, at least %2 are needed.")
                    .arg(start.GetSize())
                    .arg(kMinBracketPoints);
        return false;
    }
    if (!start.Solve()) {
        error = QStringLiteral("The measured T1/T2 points lie on one line; they fix no orientation.");
        return false;
    }
    // An empty surface list is accepted; the fit then rests on the bracket points alone.
    std::vector<PlanePair> planes;
    for (const NamedPoint& m : measuredSurface) {
        const SurfacePoint* found = FindByName(model.surfacePoints, m.name);
        if (!found) {
            error = QStringLiteral("The surface point '%1' is not in the job file.").arg(m.name);
            return false;
        }
        planes.push_back({ToEigen(m.position), ToEigen(found->position), ToEigen(found->normal)});
    }
    Eigen::Matrix3d r = RotationOf(start.GetTransform());
    Eigen::Vector3d t = ToEigen(start.GetTransform().GetTranslation());
    if (!Refine(points, planes, r, t)) {
        error = QStringLiteral("The registration did not settle on a pose.");
        return false;
    }
    RegistrationResult fitted;
    fitted.correction = MakeTransform(r, t);
    DoubleArray bracketResiduals, surfaceResiduals;
    for (const PointPair& p : points)
        bracketResiduals.Add((r * p.measured + t - p.nominal).norm());
    // These distances keep their sign, negative behind the surface, so the largest is taken by
    // absolute value. The bracket residuals above are lengths.
    for (const PlanePair& p : planes)
        surfaceResiduals.Add(p.normal.dot(r * p.measured + t - p.nominal));
    fitted.bracketRms = bracketResiduals.RMS();
    fitted.bracketMax = bracketResiduals.AbsMax();
    fitted.surfaceRms = surfaceResiduals.RMS();
    fitted.surfaceMax = surfaceResiduals.AbsMax();
    fitted.surfaceCount = surfaceResiduals.GetSize();
    result = fitted;
    return true;
}

// The sine is clamped because rounding can leave the element a hair outside -1 to 1, where asin
// gives NaN.
Vector RotationAnglesXYZ(const Transform& t) {
    constexpr double kDegrees = 180.0 / M_PI;
    // R = Rz * Ry * Rx: r20 = -sin(ry), r21 = cos(ry) sin(rx), r10 = sin(rz) cos(ry).
    const double ry = std::asin(std::clamp(-t.Rotation(2, 0), -1.0, 1.0));
    // As ry lies within 90 degrees either way, cos(ry) is not negative and cancels in both atan2
    // calls. Elements 0.5 and 0.866 in the rz call give about 30 degrees.
    const double rx = std::atan2(t.Rotation(2, 1), t.Rotation(2, 2));
    const double rz = std::atan2(t.Rotation(1, 0), t.Rotation(0, 0));
    return Vector(rx, ry, rz) * kDegrees;
}
