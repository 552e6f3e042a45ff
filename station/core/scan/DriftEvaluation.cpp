/*
 * Reduces one drift check to its statistics and a single verdict. One pass over the balls counts
 * the missed ones and collects the drift lengths of the rest; the limits from the settings are
 * tested afterwards.
 */
#include "scan/DriftEvaluation.h"

#include "points/LocPointList.h"
#include "settings/QueltSettings.h"
#include "zel/ZelNumbers.h"

QString DriftEvaluation::SummaryLine() const {
    return QString::asprintf("Drift Completed.  RMS = %f, Max = %f, missed %d of %d points.", rms, max,
                             missed, ballCount);
}

DriftEvaluation EvaluateDrift(const LocPointList& balls, const QueltSettings& settings) {
    DriftEvaluation result;
    result.ballCount = balls.GetSize();
    DoubleArray drifts;
    for (int i = 0; i < balls.GetSize(); ++i) {
        const LocPoint& ball = *balls.GetAt(i);
        if (ball.status != LocPoint::kMeasured) {
            ++result.missed;
            continue;
        }
        const double drift = ball.delta.Length();
        drifts.Add(drift);
        if (drift > settings.driftWarningLimit)
            ++result.aboveWarning;
    }
    result.rms = drifts.RMS();
    result.max = drifts.AbsMax();
    result.allowedAboveWarning = settings.driftAboveWarningLimit / 100.0 * result.ballCount + 0.5;

    // Only the first limit exceeded is recorded. Three missed balls with a miss limit of two give
    // TooManyMissed even when the largest drift is over its own limit, and Failed() is then false.
    if (result.missed > settings.driftMissLimit)
        result.verdict = DriftEvaluation::Verdict::TooManyMissed;
    else if (result.max > settings.driftFailureLimit)
        result.verdict = DriftEvaluation::Verdict::MaxExceeded;
    else if (result.aboveWarning > result.allowedAboveWarning)
        result.verdict = DriftEvaluation::Verdict::WarningExceeded;
    return result;
}
