#include "ZelNumbers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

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

double DoubleArray::StandardDeviationMeanZero() const {
    if (values.size() < 2)
        return 0.0;
    double sum = 0.0;
    for (double v : values)
        sum += v * v;
    return std::sqrt(sum / (values.size() - 1));
}

int Tolerance::IsOutsideTolerance(double value) const {
    if (std::isnan(value))
        return (lowerActive || upperActive) ? 1 : 0;
    if (lowerActive && value < lower)
        return 1;
    if (upperActive && value > upper)
        return 1;
    return 0;
}

double prec(double value, int decimals) {
    if (!std::isfinite(value))
        return value;
    decimals = std::clamp(decimals, 0, 17);
    const double scale = std::pow(10.0, decimals);
    const double scaled = value * scale;
    if (!std::isfinite(scaled))
        return value;
    // Scaling can land just under a half (2.675 * 100 = 267.49999...): round the decimal text of
    // the scaled value, so a value rounds as its written form does on paper.
    char text[64];
    std::snprintf(text, sizeof text, "%.15g", scaled);
    const double rounded = std::round(std::strtod(text, nullptr));
    return rounded / scale;
}

double AdjustDoubleForRounding(double value, int decimals) {
    const double rounded = prec(value, decimals);
    return rounded == 0.0 ? 0.0 : rounded; // also turns -0.0 into +0.0
}

QString FormatDoubleExact(double value, int minDecimals) {
    if (!std::isfinite(value))
        return QString::number(value);
    for (int decimals = std::max(0, minDecimals); decimals <= 20; ++decimals) {
        const QString text = QString::number(value, 'f', decimals);
        if (text.toDouble() == value)
            return text;
    }
    return QString::number(value, 'e', 17); // tiny magnitudes need the exponent form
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
