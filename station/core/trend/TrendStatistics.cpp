/*
 * Works out mean, range, spread, slope and capability in two passes over the values, leaving NaN
 * where a figure is undefined, which NotCapable relies on.
 */
#include "trend/TrendStatistics.h"

#include <algorithm>
#include <cmath>
#include <limits>

TrendStatistics TrendStatistics::Of(std::span<const double> values, const Tolerance& band) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    TrendStatistics s;
    s.count = static_cast<int>(values.size());
    s.sd = s.cp = s.cpk = s.slope = nan;
    if (values.empty()) {
        s.mean = s.min = s.max = nan;
        return s;
    }
    double sum = 0.0;
    s.min = s.max = values[0];
    for (double v : values) {
        sum += v;
        s.min = std::min(s.min, v);
        s.max = std::max(s.max, v);
    }
    const double n = double(values.size());
    s.mean = sum / n;
    s.outsideBand = band.IsOutsideTolerance(s.mean) != 0;
    if (values.size() < 2)
        return s;

    // Centred sums: the values are small excesses about a mean, and the raw-sum formula would lose
    // their spread in cancellation.
    double ss = 0.0, sxy = 0.0, sxx = 0.0;
    // Positions are centred as well: the values 2, 4, 9 get x of -1, 0, 1, so sxy is 7, sxx is 2
    // and the slope 3.5 per position.
    const double xMean = (n - 1.0) / 2.0;
    for (size_t i = 0; i < values.size(); ++i) {
        const double d = values[i] - s.mean;
        const double x = double(i) - xMean;
        ss += d * d;
        sxy += x * d;
        sxx += x * x;
    }
    s.slope = sxy / sxx;
    s.sd = std::sqrt(ss / (n - 1.0));
    // Equal values have no spread to divide by, so cp and cpk stay NaN.
    if (!(s.sd > 0.0)) {
        s.sd = 0.0;
        return s;
    }
    if (band.IsLowerActive() && band.IsUpperActive())
        s.cp = (band.GetUpper() - band.GetLower()) / (6.0 * s.sd);
    double nearest = std::numeric_limits<double>::infinity();
    if (band.IsUpperActive())
        nearest = std::min(nearest, band.GetUpper() - s.mean);
    if (band.IsLowerActive())
        nearest = std::min(nearest, s.mean - band.GetLower());
    // With neither limit active, nearest is still infinite and cpk stays NaN.
    if (std::isfinite(nearest))
        s.cpk = nearest / (3.0 * s.sd);
    return s;
}

// Without a cpk, the mean's place against the band decides.
bool TrendStatistics::NotCapable() const {
    if (std::isnan(cpk))
        return outsideBand;
    return cpk < kCapableCpk;
}
