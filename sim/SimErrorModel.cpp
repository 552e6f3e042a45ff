/*
 * Turns exact geometry into noisy readings, and states the spread those readings should show. The
 * draws share one random generator, so a seed repeats a run only if the calls come in the same
 * order. The sigma methods draw nothing; they restate the noise of the draws in closed form, so a
 * change to one side needs the same change on the other.
 */
#include "SimErrorModel.h"

#include "SimWorld.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {
constexpr double kDeg = M_PI / 180.0;
constexpr double kGoldenAngle = 2.39996322972865332; // radians: spreads a spiral of shots evenly
} // namespace

// The scene is held by reference, so it has to outlive the model.
SimErrorModel::SimErrorModel(const SimScene& s, quint64 seed) : scene(s), rng(seed) {}

double SimErrorModel::Scale(double range, double incidenceDeg) const {
    // The clamp keeps the cosine from reaching zero or turning negative: at 89 degrees its factor
    // is about 57. At the reference range, 60 degrees gives 2.
    return range / scene.referenceRange / std::cos(std::min(incidenceDeg, 89.0) * kDeg);
}

double SimErrorModel::SpotError(double range, double incidenceDeg, int stacking) {
    const double k = Scale(range, incidenceDeg);
    // Only the second term shrinks with stacking: 4 shots halve it and leave the spot term whole.
    return Gauss(scene.spotSigma * k) +
           Gauss(scene.rangeSigma * k / std::sqrt(static_cast<double>(stacking)));
}

double SimErrorModel::SurfacePointSigma(double range, double incidenceDeg, int stacking, int spots) const {
    const double perSpot = scene.spotSigma * scene.spotSigma + scene.rangeSigma * scene.rangeSigma / stacking;
    return Scale(range, incidenceDeg) * std::sqrt(perSpot / spots);
}

SimErrorModel::BallSigma SimErrorModel::BallCentreSigma(double range, double noiseFactor) const {
    const double c = std::cos(scene.ballCapDeg * kDeg);
    // For a 60 degree cap c = 0.5, sin2 = 0.4167 and tan2 = 1, giving about 3.39 * s0 / sqrt(n)
    // across and 1.71 * s0 / sqrt(n) along. The cap must lie strictly between 0 and 90 degrees, or
    // a division by zero follows.
    const double sin2 = (2.0 / 3.0 - c + c * c * c / 3.0) / (1.0 - c);
    const double tan2 = (1.0 - c) / c;
    const double s0 =
        std::hypot(scene.spotSigma, scene.rangeSigma) * noiseFactor * range / scene.referenceRange;
    const double n = scene.ballShots;
    return {s0 * std::sqrt(2.0 * tan2 / n) / sin2, s0 / (std::sqrt(n) * (1.0 - sin2))};
}

Vector SimErrorModel::FitBallCentre(const Vector& centre, double trueRadius, double fitRadius,
                                    double noiseFactor) {
    const double range = centre.Length();
    Vector toEye = centre * (-1.0 / range), e1, e2;
    SimWorld::Across(toEye, e1, e2);
    // Shots evenly over the cap facing the instrument: equal steps of cos(cap angle) give equal areas.
    const int n = scene.ballShots;
    const double c = std::cos(scene.ballCapDeg * kDeg);
    const double s0 =
        std::hypot(scene.spotSigma, scene.rangeSigma) * noiseFactor * range / scene.referenceRange;
    std::vector<Eigen::Vector3d> returns(n);
    for (int i = 0; i < n; ++i) {
        // The half step puts each shot mid-band: with c = 0.5 and n = 4 the cosines are 0.9375,
        // 0.8125, 0.6875 and 0.5625.
        const double cosCap = 1.0 - (1.0 - c) * (i + 0.5) / n, sinCap = std::sqrt(1.0 - cosCap * cosCap);
        const double turn = i * kGoldenAngle;
        const Vector normal = toEye * cosCap + (e1 * std::cos(turn) + e2 * std::sin(turn)) * sinCap;
        // One draw carries both errors because each spot gets a single shot; the cap angle serves
        // as the incidence.
        const Vector p = centre + normal * (trueRadius + Gauss(s0 / cosCap));
        returns[i] = Eigen::Vector3d(p.x, p.y, p.z);
    }
    // Gauss-Newton on the distances to a sphere of the radius given, from the instrument's first
    // guess, the true centre; the problem is nearly linear, so a few steps settle it.
    Eigen::Vector3d fit(centre.x, centre.y, centre.z);
    for (int iteration = 0; iteration < 20; ++iteration) {
        Eigen::Matrix3d normalMatrix = Eigen::Matrix3d::Zero();
        Eigen::Vector3d rhs = Eigen::Vector3d::Zero();
        for (const Eigen::Vector3d& q : returns) {
            const Eigen::Vector3d d = q - fit;
            const double length = d.norm();
            const Eigen::Vector3d u = d / length; // the residual falls by u per unit move of the centre
            normalMatrix += u * u.transpose();
            // With fitRadius too large the residuals turn negative, which pushes the centre away
            // from the instrument.
            rhs += u * (length - fitRadius);
        }
        // The matrix is invertible only if the shots span three independent directions, so
        // ballShots must be at least 3.
        const Eigen::Vector3d step = normalMatrix.ldlt().solve(rhs);
        fit += step;
        if (step.norm() < 1e-12)
            break;
    }
    return Vector(fit.x(), fit.y(), fit.z());
}

double SimErrorModel::SurfaceQuality(double incidenceDeg, double returnedFraction) {
    // A returned fraction of 0.5 scales the quality by 0.85. The noise is added last and nothing
    // clamps the sum, so it can exceed qualityMax.
    return scene.qualityMax * std::pow(std::cos(incidenceDeg * kDeg), scene.qualityExponent) *
               (0.7 + 0.3 * returnedFraction) +
           Gauss(scene.qualitySigma);
}

double SimErrorModel::BallQuality(double qualityDrop) {
    return scene.qualityMax - qualityDrop + Gauss(scene.qualitySigma);
}
