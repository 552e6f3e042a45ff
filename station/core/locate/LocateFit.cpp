/*
 * Fits the instrument-to-tool transform to the measured balls and judges it against the
 * tolerances. Evaluate drives the work: it clears the ignore flags, fits, lets RejectOutliers flag
 * balls and refit, builds the report and sets the verdict. The methods work together through
 * shared members: each ball's status, ignoreInFit and delta, and the fit's statistics and
 * fitSolved. A delta or statistic is therefore only as new as the last successful ComputeFit that
 * included it.
 */
#include "locate/LocateFit.h"

#include "log/LogSink.h"
#include "settings/QueltSettings.h"
#include "zel/ZelNumbers.h"

#include <algorithm>
#include <vector>

namespace {
constexpr int kMinimumBalls = 3;

void Log(LogSink* log, const QStringList& lines) {
    if (log)
        log->AddLogEntries(lines);
}
} // namespace

bool LocateFit::ComputeFit() {
    if (measureOnly)
        return true;
    PointBestFitMatrix fit;
    std::vector<LocPoint*> used;
    for (int i = 0; i < points.GetSize(); ++i) {
        LocPoint* p = points.GetAt(i);
        if (p->status != LocPoint::kMeasured || p->ignoreInFit)
            continue;
        fit.AddPoint(p->name, p->nominal, p->measured);
        used.push_back(p);
    }
    // The count is tested first, so Solve does not run on fewer than three balls. On failure only
    // fitSolved changes; the statistics, transform and deltas stay those of the last good fit.
    if (used.size() < static_cast<size_t>(kMinimumBalls) || !fit.Solve()) {
        fitSolved = false;
        return false;
    }
    fit.GetStatistics(fitRms, fitMax);
    locateTransform = fit.GetTransform();
    haveFit = true;
    fitSolved = true;
    // The delta is the nominal minus the measured centre mapped into the tool frame. A ball left
    // out of this fit is not touched and keeps its older delta.
    for (LocPoint* p : used)
        p->delta = p->nominal - locateTransform * p->measured;
    return true;
}

LocateTolerances LocateFit::Tolerances(const QueltSettings& settings) const {
    return LocateTolerances::For(settings, points.toolSize(), points.GetSize(), overrideActive);
}

void LocateFit::ClearIgnoreInFit() {
    for (int i = 0; i < points.GetSize(); ++i)
        points.GetAt(i)->ignoreInFit = false;
}

int LocateFit::RejectOutliers(const LocateTolerances& tolerances, double allowance) {
    int rounds = 0;
    do {
        if (!(fitRms > tolerances.rms) && !(fitMax > tolerances.ball))
            break;
        // Only balls measured in this run are candidates: a failed ball keeps the delta of an
        // earlier fit, which says nothing about the fit now.
        int candidates = 0;
        LocPoint* worst = nullptr;
        double longest = 0.0;
        for (int i = 0; i < points.GetSize(); ++i) {
            LocPoint* p = points.GetAt(i);
            if (p->status != LocPoint::kMeasured || p->ignoreInFit)
                continue;
            ++candidates;
            const double length = p->delta.Length();
            // Starting from zero with a strict comparison leaves worst null when every delta is
            // zero, and keeps the earlier of two equally long ones.
            if (length > longest) {
                longest = length;
                worst = p;
            }
        }
        if (!worst || candidates <= kMinimumBalls)
            break;
        worst->ignoreInFit = true;
        if (!ComputeFit()) {
            // The balls left lie in one line: the set before this discard had a valid fit, and
            // that fit and its verdict stand.
            worst->ignoreInFit = false;
            // The failed attempt cleared fitSolved. Without this refit Evaluate would return
            // NotSolved although a valid fit exists.
            ComputeFit();
            break;
        }
        discardCount += 1;
        ++rounds;
    } while (rounds < allowance);
    return rounds;
}

// The order of the first lines matters: Evaluate overwrites the first with its verdict, and logs
// the second, the measured count, by itself when there is no fit.
QStringList LocateFit::ReportLines(const LocateTolerances& tolerances, int missed) const {
    const int measured = points.measuredCount();
    QStringList lines{
        QString(),
        QString::asprintf("Measured %d of %d points.  %d not measured.", measured, points.GetSize(), missed),
        QString::asprintf("RMS error = %.4f, Max error = %.4f", fitRms, fitMax)};
    if (overrideActive)
        lines << QStringLiteral("**** USING TOLERANCE OVERRIDES ****");
    lines << QString::asprintf("TOLERANCE: RMS = %.4f, Max = %.4f, Miss or Discard = %f %%, or %d points",
                               tolerances.rms, tolerances.ball, tolerances.percent, tolerances.LimitBalls())
          << QString::asprintf(
                 "Number of outliers automatically rejected = %d, total missed or discarded = %d",
                 static_cast<int>(discardCount), static_cast<int>(missed + discardCount))
          << PointLines();
    return lines;
}

QStringList LocateFit::PointLines() const {
    QStringList lines{QStringLiteral("  -- Name, Status, Quality, Error, Ignore --")};
    for (int i = 0; i < points.GetSize(); ++i) {
        const LocPoint* p = points.GetAt(i);
        lines << QStringLiteral("     ") + p->name +
                     QString::asprintf(", %d, %f, %f, %d", p->status, p->quality, p->delta.Length(),
                                       p->ignoreInFit ? 1 : 0);
    }
    return lines;
}

// Only the status changes; the measured centre and delta stay, so RestoreMeasuredBalls can bring
// the ball back. Discarded balls are tested too, by their delta from the last fit that included
// them.
void LocateFit::MarkForReMeasure(double ballTolerance) {
    for (int i = 0; i < points.GetSize(); ++i) {
        LocPoint* p = points.GetAt(i);
        if (p->status == LocPoint::kMeasured && p->delta.Length() > ballTolerance)
            p->status = LocPoint::kNone;
    }
}

LocateVerdict LocateFit::Evaluate(const QueltSettings& settings, bool reValueStep, LogSink* log) {
    LocateVerdict verdict;
    verdict.measured = points.measuredCount();
    // Nothing to judge yet, with or without a fit to make: the step waits for more balls.
    if (verdict.measured < kMinimumBalls)
        return verdict;
    if (!measureOnly) {
        ClearIgnoreInFit();
        ComputeFit();
    }
    verdict.missed = points.GetSize() - verdict.measured;
    if (measureOnly && verdict.missed == 0) {
        verdict.outcome = LocateVerdict::Outcome::AllMeasured;
        return verdict;
    }

    const LocateTolerances tolerances = Tolerances(settings);
    // Missed balls use up the allowance before any outlier may be discarded. With a limit of 2.55
    // and one ball missed, 1.55 is left, which lets RejectOutliers run up to two rounds; with
    // three missed it is clamped to 0 and none runs.
    const double allowance = std::max(0.0, tolerances.limit - verdict.missed);
    discardCount = 0;
    if (!reValueStep) {
        ClearIgnoreInFit();
        if (allowance > 0)
            RejectOutliers(tolerances, allowance);
    }

    // Built after the rejection, so that the statistics, discard count and ignore column show the
    // final fit.
    QStringList lines = ReportLines(tolerances, verdict.missed);
    if (!measureOnly && !fitSolved) {
        verdict.outcome = LocateVerdict::Outcome::NotSolved;
        verdict.refusal =
            QString::asprintf("No fit from the %d tooling balls in use: at least 3 balls that do not "
                              "lie in one line are needed.  Measure other tooling balls.",
                              points.usedInFitCount());
        fitOutOfTolerance = false; // the statistics of an earlier fit say nothing about these balls
        Log(log, QStringList{verdict.refusal, lines[1]} + PointLines());
        return verdict;
    }

    fitOutOfTolerance = false;
    if (!reValueStep) {
        if (verdict.missed > 0 && verdict.missed + discardCount > tolerances.limit) {
            fitOutOfTolerance = true;
            lines[0] = QStringLiteral("Number of missed or rejected tooling balls EXCEEDS allowable limit.");
            lines << QStringLiteral("Prompt user to clean tooling balls and remeasure.");
            Log(log, lines);
            overrideOffered = true;
        }
        // Tested even when the count above already failed. If both apply, the report is logged
        // twice, each time with its own first line.
        if (fitRms > tolerances.rms || fitMax > tolerances.ball) {
            lines[0] = QString::asprintf(
                "Fit is out of tolerance (RMS %.4f, Max %.4f).  Prompting for re-measure.", fitRms, fitMax);
            Log(log, lines);
            fitOutOfTolerance = true;
            overrideOffered = true;
        }
    }
    if (fitOutOfTolerance) {
        MarkForReMeasure(tolerances.ball);
        verdict.outcome = LocateVerdict::Outcome::Rejected;
        return verdict;
    }
    lines[0] = QStringLiteral("Fit Successful.");
    Log(log, lines);
    verdict.outcome = LocateVerdict::Outcome::Accepted;
    return verdict;
}

void LocateFit::RestoreMeasuredBalls() {
    for (int i = 0; i < points.GetSize(); ++i) {
        LocPoint* p = points.GetAt(i);
        // measuredOnce keeps out the balls that have no earlier measurement to fall back on.
        if (p->status == LocPoint::kNone && p->measuredOnce)
            p->status = LocPoint::kMeasured;
    }
}

void LocateFit::SeedTranslation(const LocPoint& point) {
    // The offset is how far the mapped centre lies from its nominal, in the tool frame. If x maps
    // to 10.2 and the nominal is 10.0, the offset is 0.2, and taking it off the translation brings
    // x to 10.0. The rotation is applied before the translation, so it needs no change.
    const Vector offset = (locateTransform * point.measured) - point.nominal;
    locateTransform.SetTranslation(locateTransform.GetTranslation() - offset);
}

VectorNamedArray LocateFit::OverrideNominals() const {
    VectorNamedArray nominals;
    for (int i = 0; i < points.GetSize(); ++i) {
        const LocPoint* p = points.GetAt(i);
        if (p->status == LocPoint::kMeasured && !p->ignoreInFit)
            nominals.Add(p->name, locateTransform * p->measured);
    }
    return nominals;
}

void LocateFit::TakeUsedBalls(const LocPointList& from) {
    points.copyFrom(from);
    // Runs from the end, because RemoveAt shifts the later balls down and a forward loop would
    // step over one.
    for (int i = points.GetSize() - 1; i >= 0; --i) {
        LocPoint* p = points.GetAt(i);
        if (p->status == LocPoint::kMeasured && !p->ignoreInFit)
            p->status = LocPoint::kNone;
        else
            points.RemoveAt(i);
    }
}
