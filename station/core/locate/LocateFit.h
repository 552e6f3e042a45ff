#pragma once
// The locate fit: the tooling balls of a locate step, the instrument-to-tool transform fitted from
// their measured and nominal centres, and the judgement of that fit. It runs without the instrument
// and without windows; the locate step measures the balls and acts on the verdict.
//
// Judging (Evaluate) follows a fixed order: refit on every measured ball, reject the worst balls
// one at a time while the fit is out of tolerance and the miss-or-discard allowance lasts, report,
// then accept or reject. A fit is judged only when it was solved for the balls in use: the
// statistics of an earlier set, or the zeros before any fit, never pass.

#include "locate/LocateTolerances.h"
#include "points/LocPointList.h"
#include "zel/ZelGeometry.h"

#include <QString>
#include <QStringList>

class LogSink;
class QueltSettings;

struct LocateVerdict {
    enum class Outcome {
        TooFewMeasured, // fewer than 3 balls measured: nothing judged, nothing logged
        AllMeasured,    // a measure-only step with every point measured: the step is done
        NotSolved,      // no fit for the balls in use (fewer than 3, or all in one line)
        Rejected,       // out of tolerance, or too many balls missed or discarded
        Accepted
    };
    Outcome outcome = Outcome::TooFewMeasured;
    int measured = 0;
    int missed = 0;
    QString refusal; // NotSolved: the line the operator is shown
};

class LocateFit {
public:
    LocateFit() = default;
    virtual ~LocateFit() = default;
    LocateFit(const LocateFit&) = delete;
    LocateFit& operator=(const LocateFit&) = delete;

    LocPointList points;
    Transform locateTransform; // instrument frame to tool frame: the last fit, or the guess before one
    double fitRms = 0.0;       // of the last fit, inches
    double fitMax = 0.0;
    double discardCount = 0.0; // balls rejected as outliers by the last evaluation
    bool haveFit = false;      // a fit exists whose transform can seed the next start
    bool measureOnly = false;  // the points are measured, never fitted
    bool fitOutOfTolerance = false;
    bool overrideOffered = false;
    bool overrideActive = false;

    // Fits every measured ball that is not left out (weights 1): on success the statistics, the
    // transform and those balls' deltas are new and haveFit is set. With fewer than 3 such balls or
    // when they lie in one line nothing changes and the result is false. A measure-only list is
    // never fitted (true at once).
    bool ComputeFit();
    // The last ComputeFit solved the balls then in use.
    bool FitSolved() const { return fitSolved; }

    LocateTolerances Tolerances(const QueltSettings& settings) const;

    // Judges the measured balls (see the header comment) and logs the report entries to `log`.
    // Rejected also marks the balls beyond the ball tolerance for re-measuring and offers the
    // override; Accepted leaves acting on it (the missed-balls question, the files) to the caller.
    // In a revaluation step (`reValueStep`) no ball is rejected and no tolerance applies.
    LocateVerdict Evaluate(const QueltSettings& settings, bool reValueStep, LogSink* log);

    // The parts of Evaluate, in its order.
    // Rejects the ball with the longest delta among the measured ones in use, one per round with a
    // new fit after each, while the fit is out of tolerance, more than 3 balls are in use and the
    // rounds stay below `allowance` (2.55 allows three). Returns the rounds run.
    int RejectOutliers(const LocateTolerances& tolerances, double allowance);
    // The report entry; its first line is left empty for the verdict.
    QStringList ReportLines(const LocateTolerances& tolerances, int missed) const;
    // Every measured ball whose delta is longer than `ballTolerance` goes back to be re-measured.
    void MarkForReMeasure(double ballTolerance);

    // After an accepted override: balls sent back for re-measuring count as measured again with
    // their last measurement.
    void RestoreMeasuredBalls();
    // Moves the transform's translation so that `point`'s measured centre maps exactly onto its
    // nominal; the rotation stays.
    void SeedTranslation(const LocPoint& point);
    // The balls of the accepted fit (measured, in use) by name with their measured centres in the
    // tool frame: the nominals a later locate of the same process uses after an override.
    VectorNamedArray OverrideNominals() const;
    // The tool-phase locate starts from the balls another locate measured and used: copies of
    // those, to be measured again; the others are dropped.
    void TakeUsedBalls(const LocPointList& from);

private:
    void ClearIgnoreInFit();
    QStringList PointLines() const; // the report's ball table, with its title line
    bool fitSolved = false;
};
