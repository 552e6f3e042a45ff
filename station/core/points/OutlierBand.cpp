/*
 * Computes both thresholds once from all the values and keeps what they came from, so the log line
 * and each outlier's reason quote the band actually applied.
 */
#include "points/OutlierBand.h"

OutlierBand OutlierBand::FromValues(const DoubleArray& values, double sigmaLevel) {
    OutlierBand band;
    band.mean = values.Average();
    band.deviation = values.StandardDeviationMeanZero();
    band.sigmaLevel = sigmaLevel;
    // Mean 0.001, spread 0.002 and level 3 give a band from -0.005 to 0.007.
    band.low = band.mean - band.deviation * sigmaLevel;
    band.high = band.mean + band.deviation * sigmaLevel;
    return band;
}

QString OutlierBand::Reason(const QString& name, const QString& what, double value) const {
    const auto four = [](double v) { return QString::number(v, 'f', 4); };
    // One arg call fills every marker, so a "%2" inside a point name stays as it is.
    return QStringLiteral("%1: %2 %3 beyond the band %4 to %5")
        .arg(name, what, four(value), four(low), four(high));
}

QString OutlierBand::LogLine() const {
    return QString::asprintf("Outlier Filter Level:  Mean = %f, Std Dev = %f, Sigma Level = %f, Low "
                             "Threshold = %f, High Threshold = %f",
                             mean, deviation, sigmaLevel, low, high);
}
