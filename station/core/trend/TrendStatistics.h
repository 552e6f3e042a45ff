#pragma once
// The capability of one point or group over the serials: the plain summary of its values in
// serial order and how they sit in the tolerance band.
//
// Values are excess thicknesses (measured minus nominal, inches), so the band is the drive file's
// tolerance band of the excess. The standard deviation is the sample form (n - 1). Cp is the
// band's width over six standard deviations and Cpk the distance from the mean to the nearer
// limit over three; a limit that is switched off does not bound Cpk, and Cp needs both. Cp, Cpk
// and the standard deviation are NaN with fewer than two values or no spread, Cp and Cpk also
// without the limits they need. The slope is the least-squares change per serial against the
// serial's place in the order (0, 1, 2, ...), NaN with fewer than two values.

#include "zel/ZelNumbers.h"

#include <span>

struct TrendStatistics {
    int count = 0;
    double mean = 0.0;
    double sd = 0.0;
    double min = 0.0;
    double max = 0.0;
    double cp = 0.0;
    double cpk = 0.0;
    double slope = 0.0;

    static TrendStatistics Of(std::span<const double> values, const Tolerance& band);

    // The capability a process must show to be called capable.
    static constexpr double kCapableCpk = 1.33;
    // Below kCapableCpk, or NaN while a limit and spread exist (so a constant value outside the
    // band reads not capable).
    bool NotCapable() const;
    bool outsideBand = false; // the mean lies outside an active limit
};
