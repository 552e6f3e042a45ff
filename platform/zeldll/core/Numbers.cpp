/*
 * Computes statistics over a list of doubles, checks values against tolerance limits and converts
 * temperatures. Empty lists give 0 instead of a division by zero.
 */
#include "ZelNumbers.h"

#include <algorithm>
#include <cmath>

double DoubleArray::Average() const {
    if (values.empty())
        return 0.0;
    double sum = 0.0;
    for (double v : values)
        sum += v;
    return sum / values.size();
}

double DoubleArray::RMS() const {
    if (values.empty())
        return 0.0;
    double sum = 0.0;
    for (double v : values)
        sum += v * v;
    return std::sqrt(sum / values.size());
}

double DoubleArray::AbsMax() const {
    double best = 0.0;
    for (double v : values)
        best = std::max(best, std::fabs(v));
    return best;
}

// Takes the mean as zero instead of subtracting it, and divides by n - 1: 3 and 4 give sqrt(25 /
// 1) = 5, where RMS gives about 3.54.
double DoubleArray::StandardDeviationMeanZero() const {
    if (values.size() < 2)
        return 0.0;
    double sum = 0.0;
    for (double v : values)
        sum += v * v;
    return std::sqrt(sum / (values.size() - 1));
}

int Tolerance::IsOutsideTolerance(double value) const {
    // NaN fails both comparisons below and would pass as inside, so it counts as outside once a
    // limit is active.
    if (std::isnan(value))
        return (lowerActive || upperActive) ? 1 : 0;
    if (lowerActive && value < lower)
        return 1;
    if (upperActive && value > upper)
        return 1;
    return 0;
}

double ZELUnits::Temperature::Convert(double value, int fromUnit, int toUnit) {
    if (fromUnit == toUnit)
        return value;
    if (fromUnit == Celsius && toUnit == Fahrenheit)
        return value * 9.0 / 5.0 + 32.0;
    if (fromUnit == Fahrenheit && toUnit == Celsius)
        return (value - 32.0) * 5.0 / 9.0;
    return value;
}
