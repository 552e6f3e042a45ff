#include "uncertainty/ErrorModel.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kDeg = M_PI / 180.0;
} // namespace

double ErrorModel::SurfacePointSigma(double range, double incidenceDeg, int stacking, int spots) const {
    const double k = range / referenceRange / std::cos(std::min(std::fabs(incidenceDeg), 89.0) * kDeg);
    const double perSpot = spotSigma * spotSigma + rangeSigma * rangeSigma / std::max(stacking, 1);
    return k * std::sqrt(perSpot / std::max(spots, 1));
}

ErrorModel::BallSigma ErrorModel::BallCentreSigma(double range) const {
    // A least-squares sphere over the cap, c = cos(cap): S the mean sin^2 of the shots' angle off the
    // beam, T the mean tan^2; the narrower the cap, the less a shot tells across the beam.
    const double c = std::cos(ballCapDeg * kDeg);
    const double sin2 = (2.0 / 3.0 - c + c * c * c / 3.0) / (1.0 - c);
    const double tan2 = (1.0 - c) / c;
    const double s0 = std::hypot(spotSigma, rangeSigma) * range / referenceRange;
    const double n = std::max(ballShots, 1);
    return {s0 * std::sqrt(2.0 * tan2 / n) / sin2, s0 / (std::sqrt(n) * (1.0 - sin2))};
}
