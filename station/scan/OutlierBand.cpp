/*
 * Derives an outlier band from a set of values, centred on their mean and reaching sigmaLevel
 * deviations to either side, and formats it as one line.
 */
#include "scan/OutlierBand.h"

OutlierBand OutlierBand::FromValues(const DoubleArray& values, double sigmaLevel) {
    OutlierBand band;
    band.mean = values.Average();
    band.deviation = values.StandardDeviationMeanZero();
    band.sigmaLevel = sigmaLevel;
    // Mean 0.010, deviation 0.002 and level 3 give 0.004 to 0.016.
    band.low = band.mean - band.deviation * sigmaLevel;
    band.high = band.mean + band.deviation * sigmaLevel;
    return band;
}

QString OutlierBand::LogLine() const {
    return QString::asprintf("Outlier Filter Level:  Mean = %f, Std Dev = %f, Sigma Level = %f, Low "
                             "Threshold = %f, High Threshold = %f",
                             mean, deviation, sigmaLevel, low, high);
}
