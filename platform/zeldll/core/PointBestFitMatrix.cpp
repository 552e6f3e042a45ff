/*
 * Finds the rotation and translation, without scale, that bring measured points onto their nominal
 * points with the least weighted sum of squared distances. AddPoint collects the pairs, Solve
 * computes the transform, and GetResidual and GetStatistics then use it. Both give zeros until
 * Solve has succeeded, and again after a point is added.
 */
#include "EigenBridge.h"
#include "ZelNumbers.h"

#include <Eigen/Dense>
#include <cmath>

void PointBestFitMatrix::AddPoint(const QString& name, const Vector& nominal, const Vector& measured,
                                  const Vector& weight) {
    // The fit takes one weight per point, so weights of 1, 1 and 0 count as 2/3 in all directions.
    pairs.push_back({name, nominal, measured, (weight.x + weight.y + weight.z) / 3.0});
    solved = false;
}

void PointBestFitMatrix::Clear() {
    pairs.clear();
    transform = Transform();
    solved = false;
}

namespace {
// Points on one line (or one spot) leave a rotation about that line free: no unique fit.
bool SpreadIsDegenerate(const Eigen::Matrix3d& scatter) {
    Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> eig(scatter);
    const Eigen::Vector3d ev = eig.eigenvalues(); // ascending
    const double largest = ev(2);
    // The eigenvalues are squared spreads, so 1e-12 is a ratio of 1e-6 in length: points spread
    // over 1000 need about 0.001 sideways. Points in a plane pass, as only the smallest value is
    // then zero. The negated test also catches NaN.
    return !(largest > 0.0) || ev(1) <= largest * 1e-12;
}
} // namespace

int PointBestFitMatrix::Solve() {
    solved = false;
    transform = Transform();
    double wsum = 0.0;
    int used = 0;
    Eigen::Vector3d cn = Eigen::Vector3d::Zero(), cm = Eigen::Vector3d::Zero();
    for (const Pair& p : pairs) {
        // Checked before zero weights are skipped, so a point that is not finite stops the fit
        // even with weight 0.
        if (!p.nominal.IsFinite() || !p.measured.IsFinite() || !std::isfinite(p.weight) || p.weight < 0.0)
            return 0;
        if (p.weight == 0.0)
            continue;
        wsum += p.weight;
        cn += p.weight * ToEigen(p.nominal);
        cm += p.weight * ToEigen(p.measured);
        ++used;
    }
    if (used < 3)
        return 0;
    cn /= wsum;
    cm /= wsum;

    Eigen::Matrix3d cross = Eigen::Matrix3d::Zero(), scatterN = Eigen::Matrix3d::Zero(),
                    scatterM = Eigen::Matrix3d::Zero();
    for (const Pair& p : pairs) {
        if (p.weight == 0.0)
            continue;
        const Eigen::Vector3d n = ToEigen(p.nominal) - cn, m = ToEigen(p.measured) - cm;
        // Nominal stands on the left, so the rotation found below turns measured into nominal;
        // swapped, it would be the inverse.
        cross += p.weight * n * m.transpose();
        scatterN += p.weight * n * n.transpose();
        scatterM += p.weight * m * m.transpose();
    }
    if (SpreadIsDegenerate(scatterN) || SpreadIsDegenerate(scatterM))
        return 0;

    // Kabsch / Umeyama without scale: R = U diag(1,1,det(U V^T)) V^T maximises trace(R^T cross).
    // The sign correction keeps R a rotation where the plain U V^T would be a reflection.
    Eigen::JacobiSVD<Eigen::Matrix3d> svd(cross, Eigen::ComputeFullU | Eigen::ComputeFullV);
    Eigen::Matrix3d d = Eigen::Matrix3d::Identity();
    // Singular values come in descending order, so the flip falls on the weakest direction, where
    // it costs the fit least.
    if ((svd.matrixU() * svd.matrixV().transpose()).determinant() < 0.0)
        d(2, 2) = -1.0;
    const Eigen::Matrix3d rot = svd.matrixU() * d * svd.matrixV().transpose();
    // Carries the measured centroid exactly onto the nominal one.
    const Eigen::Vector3d trans = cn - rot * cm;

    double r[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i][j] = rot(i, j);
    transform = Transform::FromRotationTranslation(r, FromEigen(trans));
    solved = true;
    return 1;
}

Vector PointBestFitMatrix::GetResidual(int i) const {
    if (!solved)
        return Vector();
    const Pair& p = pairs.at(i);
    return p.nominal - transform * p.measured;
}

void PointBestFitMatrix::GetStatistics(double& rms, double& max) const {
    rms = 0.0;
    max = 0.0;
    if (!solved)
        return;
    double sum = 0.0;
    int n = 0;
    for (size_t i = 0; i < pairs.size(); ++i) {
        if (pairs[i].weight == 0.0)
            continue;
        const double len = GetResidual(static_cast<int>(i)).Length();
        // Weights only decide whether a point counts here: residual lengths 3 and 4 give an rms of
        // about 3.54 whatever their weights.
        sum += len * len;
        max = std::max(max, len);
        ++n;
    }
    rms = n ? std::sqrt(sum / n) : 0.0;
}
