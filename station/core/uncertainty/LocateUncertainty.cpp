/*
 * Compute repeats the locate's fit, linearises it about the solution and carries each ball's
 * centre covariance through to the six fit parameters and to the residuals. At and Variance then
 * turn that covariance into the variance of a shift along a normal. CheckLocatesAgainstResiduals
 * compares two computed locates and sets the scale that Variance applies, so it has to run before
 * Variance is asked for a scaled figure.
 */
#include "uncertainty/LocateUncertainty.h"

#include "locate/LocateFit.h"
#include "uncertainty/ErrorModel.h"
#include "uncertainty/RecordedValue.h"
#include "zel/ZelNumbers.h"

#include <Eigen/Dense>
#include <cmath>

namespace {

using Matrix6 = Eigen::Matrix<double, 6, 6>;
using Matrix36 = Eigen::Matrix<double, 3, 6>;

Eigen::Vector3d ToEigen(const Vector& v) {
    return {v.x, v.y, v.z};
}

// The matrix form of the cross product: Skew(v) * x equals v x x.
Eigen::Matrix3d Skew(const Eigen::Vector3d& v) {
    Eigen::Matrix3d s;
    s << 0, -v.z(), v.y(), v.z(), 0, -v.x(), -v.y(), v.x(), 0;
    return s;
}

// A small rotation w and translation t move a point d from the centroid by w x d + t = -[d]x w + t.
Matrix36 PointMap(const Eigen::Vector3d& d) {
    Matrix36 j;
    j.leftCols<3>() = -Skew(d);
    j.rightCols<3>().setIdentity();
    return j;
}

// The ball centre's covariance, instrument frame: `across` in the two directions across the beam,
// `along` along it; the instrument is at the origin.
Eigen::Matrix3d CentreCovariance(const Vector& centre, const ErrorModel& model) {
    // `beam` projects onto the beam and I - beam onto the plane across it. A ball on the x axis
    // gives the diagonal (along^2, across^2, across^2).
    const Eigen::Vector3d b = ToEigen(centre).normalized();
    const ErrorModel::BallSigma s = model.BallCentreSigma(centre.Length());
    const Eigen::Matrix3d beam = b * b.transpose();
    return s.across * s.across * (Eigen::Matrix3d::Identity() - beam) + s.along * s.along * beam;
}

// The 95 % point of chi-square with k degrees of freedom, divided by k (Wilson and Hilferty's cube
// root approximation, within a few per cent from k = 1 up).
double ChiSquare95PerDegree(int k) {
    // For k = 3, a is 0.074 and the result 2.59; the tabulated 7.815 / 3 is 2.605.
    const double a = 2.0 / (9.0 * k);
    return std::pow(1.0 - a + 1.6448536 * std::sqrt(a), 3);
}

QString NameKey(const QString& name) {
    return name.trimmed().toCaseFolded();
}

} // namespace

LocateUncertainty LocateUncertainty::Compute(const LocPointList& balls, const ErrorModel& model) {
    LocateUncertainty result;
    LocateFit fit;
    fit.points.copyFrom(balls);
    for (int i = 0; i < fit.points.GetSize(); ++i) {
        LocPoint* p = fit.points.GetAt(i);
        p->nominal = RecordedValue(p->nominal);
        p->measured = RecordedValue(p->measured);
    }
    // An unsolved result keeps a zero covariance, for which Variance returns 0, so callers must
    // look at `solved` first.
    if (!fit.ComputeFit())
        return result;
    result.solved = true;
    result.instrumentToPart = fit.locateTransform;
    result.rms = fit.fitRms;
    result.max = fit.fitMax;

    // These must be the balls the fit itself used, or the Jacobian would describe another fit.
    std::vector<const LocPoint*> used;
    for (int i = 0; i < fit.points.GetSize(); ++i)
        if (const LocPoint* p = fit.points.GetAt(i); p->status == LocPoint::kMeasured && !p->ignoreInFit)
            used.push_back(p);
    const int n = static_cast<int>(used.size());
    Eigen::Matrix3d rotation;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            rotation(r, c) = fit.locateTransform.Rotation(r, c);

    // Offsets are taken from the centroid of the fitted images, which makes the rotation and
    // translation blocks of the normal matrix independent. At has to measure from the same
    // centroid.
    std::vector<Eigen::Vector3d> images;
    Eigen::Vector3d centroid = Eigen::Vector3d::Zero();
    for (const LocPoint* p : used) {
        images.push_back(ToEigen(fit.locateTransform * p->measured));
        centroid += images.back() / n;
    }
    result.centroid = Vector(centroid.x(), centroid.y(), centroid.z());

    // Three rows per ball, so four balls give a 12 x 6 Jacobian. The noise is block diagonal, as
    // one ball's error is taken as independent of another's.
    Eigen::MatrixXd jacobian(3 * n, 6), noise = Eigen::MatrixXd::Zero(3 * n, 3 * n);
    for (int i = 0; i < n; ++i) {
        jacobian.middleRows<3>(3 * i) = PointMap(images[size_t(i)] - centroid);
        // The covariance comes from the raw measured centre, since the beam starts at the
        // instrument's origin, and is then turned into the part frame of the Jacobian.
        noise.block<3, 3>(3 * i, 3 * i) =
            rotation * CentreCovariance(used[size_t(i)]->measured, model) * rotation.transpose();
    }
    const Matrix6 normal = jacobian.transpose() * jacobian;
    const Eigen::MatrixXd solve = normal.ldlt().solve(jacobian.transpose()); // A^-1 J^T
    // The noise stands in the middle because the fit weighs all balls alike although their noise
    // differs with range and direction.
    const Matrix6 covariance = solve * noise * solve.transpose();
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c)
            result.covariance[size_t(6 * r + c)] = covariance(r, c);

    // The residuals are what the fit leaves of the noise: (I - J A^-1 J^T) e.
    const Eigen::MatrixXd leave = Eigen::MatrixXd::Identity(3 * n, 3 * n) - jacobian * solve;
    // The fit absorbs part of the noise, so a residual is expected to be smaller than the raw
    // error. With equal variance s^2 per coordinate, four balls keep 6 s^2 of their 12 s^2 in
    // total.
    const Eigen::MatrixXd residualCovariance = leave * noise * leave.transpose();
    for (int i = 0; i < n; ++i)
        result.residuals.push_back({used[size_t(i)]->name, used[size_t(i)]->delta,
                                    residualCovariance.block<3, 3>(3 * i, 3 * i).trace()});
    return result;
}

LocateUncertainty::Sensitivity LocateUncertainty::At(const Vector& point, const Vector& normal) const {
    // n . (w x d + t) = w . (d x n) + t . n
    const Vector d = point - centroid;
    // The arm is d x n. With d = (10, 0, 0) and n = (0, 0, 1) it is (0, -10, 0): a turn of 0.0001
    // about y shifts the point by -0.001 along the normal.
    const Vector arm(d.y * normal.z - d.z * normal.y, d.z * normal.x - d.x * normal.z,
                     d.x * normal.y - d.y * normal.x);
    return {arm.x, arm.y, arm.z, normal.x, normal.y, normal.z};
}

// This is g^T C g. For a group, average the sensitivities first and call this once; averaging
// variances would lose the correlation between its points.
double LocateUncertainty::Variance(const Sensitivity& g) const {
    double sum = 0.0;
    for (size_t r = 0; r < 6; ++r)
        for (size_t c = 0; c < 6; ++c)
            sum += g[r] * covariance[6 * r + c] * g[c];
    return sum * varianceScale;
}

QString LocateResidualCheck::Line() const {
    if (degrees < 1)
        return QStringLiteral("Locates against their residuals: %1 balls in both locates, too few to check; "
                              "the error model is used.")
            .arg(balls);
    const QString found =
        QStringLiteral("Locates against their residuals: %1 balls in both locates, found %2 "
                       "times the model's spread (95 % point %3)")
            .arg(balls)
            .arg(FixedText(ratio, 2), FixedText(limit, 2));
    // The 95 % point lies above 1 for every number of degrees, so a scale above 1 means exactly
    // that the limit was exceeded.
    return scale > 1.0
               ? found + QStringLiteral(": the locates' variance is scaled by %1.").arg(FixedText(scale, 2))
               : found + QStringLiteral(": the error model holds.");
}

LocateResidualCheck CheckLocatesAgainstResiduals(LocateUncertainty& iml, LocateUncertainty& tool) {
    LocateResidualCheck check;
    // Resetting first leaves both scales at 1 on the early return below.
    iml.varianceScale = tool.varianceScale = 1.0;
    double found = 0.0, expected = 0.0;
    for (const LocateUncertainty::BallResidual& a : iml.residuals)
        for (const LocateUncertainty::BallResidual& b : tool.residuals)
            if (NameKey(a.name) == NameKey(b.name)) {
                // Subtracting the deltas cancels the nominal's error common to both locates; the
                // noise of two separate measurements remains, so their expectations add.
                const Vector d = a.delta - b.delta;
                found += d.Dot(d);
                expected += a.expected + b.expected;
                ++check.balls;
                break;
            }
    // Three shared balls leave 3 degrees; two leave 0 and the check is skipped.
    check.degrees = 3 * check.balls - 6;
    if (check.degrees < 1 || !(expected > 0.0))
        return check;
    check.ratio = found / expected;
    check.limit = ChiSquare95PerDegree(check.degrees);
    // The scale never falls below 1, so small residuals do not shrink the uncertainty. With four
    // balls the limit is about 2.09: a ratio of 1.8 changes nothing, while 3.0 triples both
    // variances.
    if (check.ratio > check.limit)
        check.scale = check.ratio;
    iml.varianceScale = tool.varianceScale = check.scale;
    return check;
}
