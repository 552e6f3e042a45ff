#pragma once
// The statistical band both scan outlier checks judge their values by: the mean of the values
// plus and minus the sigma level times their spread about zero (DoubleArray's
// StandardDeviationMeanZero, not a deviation about the mean). A value is an outlier only when it
// lies strictly outside; a value on a threshold is not. With no values nothing is outside.

#include "zel/ZelNumbers.h"

#include <QString>

struct OutlierBand {
    double mean = 0.0;
    double deviation = 0.0;
    double sigmaLevel = 0.0;
    double low = 0.0;
    double high = 0.0;

    static OutlierBand FromValues(const DoubleArray& values, double sigmaLevel);
    bool IsOutlier(double value) const { return value < low || value > high; }
    // Why `value` of point `name` lies outside, for the operator: "<name>: <what> <value> beyond
    // the band <low> to <high>", in inches to four decimals; `what` names the value the check
    // judges, and so the check.
    QString Reason(const QString& name, const QString& what, double value) const;
    // "Outlier Filter Level:  Mean = ..., Std Dev = ..., Sigma Level = ..., Low Threshold = ...,
    // High Threshold = ..."
    QString LogLine() const;
};
