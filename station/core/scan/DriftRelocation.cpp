/*
 * Fits the balls of a drift check onto their nominal centres to locate the instrument again, and
 * prepares ball lists as references for a next check. Both list functions share one filter and
 * differ in whether balls left out of the fit are kept.
 */
#include "scan/DriftRelocation.h"

#include "points/LocPointList.h"
#include "zel/ZelNumbers.h"

DriftRelocation RelocateFromDrift(const LocPointList& balls, double rmsTolerance, double ballTolerance) {
    DriftRelocation result;
    PointBestFitMatrix fit;
    for (int i = 0; i < balls.GetSize(); ++i) {
        const LocPoint& ball = *balls.GetAt(i);
        if (ball.status == LocPoint::kMeasured && !ball.ignoreInFit)
            fit.AddPoint(ball.name, ball.nominal, ball.measured, Vector(1, 1, 1));
    }
    // The size test comes first, so no solve is tried with fewer than three balls. Either failure
    // returns the default result: not solved, not accepted, no lines.
    if (fit.GetSize() < 3 || !fit.Solve())
        return result;
    result.solved = true;
    fit.GetStatistics(result.rms, result.max);
    result.instrumentToPart = fit.GetTransform();
    result.accepted = !(result.rms > rmsTolerance) && !(result.max > ballTolerance);
    result.lines = {QStringLiteral("Using Drift Measurements to re-locate the instrument:"),
                    QString::asprintf("RMS error = %.4f, Max error = %.4f", result.rms, result.max),
                    result.accepted ? QStringLiteral("Successfully relocated the instrument using the drift "
                                                     "measurements.  REPEATING SCANS.")
                                    : QStringLiteral("Instrument Location Tolerance EXCEEDED.")};
    return result;
}

namespace {
// Keeps the measured balls (and, with `fitOnly`, only those the fit used) as references where
// they were measured, none measured in the check yet.
void KeepAsReferences(LocPointList& balls, bool fitOnly) {
    // Runs from the end because a removal shifts the later entries down; going forward would step
    // over the ball after each one removed.
    for (int i = balls.GetSize() - 1; i >= 0; --i) {
        LocPoint& ball = *balls.GetAt(i);
        if (ball.status != LocPoint::kMeasured || (fitOnly && ball.ignoreInFit)) {
            balls.RemoveAt(i);
            continue;
        }
        ball.status = LocPoint::kNone;
        ball.previousMeasured = ball.measured;
    }
}
} // namespace

void TakeRelocatedReference(LocPointList& balls) {
    KeepAsReferences(balls, false);
}

void TakeLocateReferences(LocPointList& balls, const LocPointList& locate) {
    // Only the copy is filtered, so the locate's own list stays as it is.
    balls.copyFrom(locate);
    KeepAsReferences(balls, true);
}
