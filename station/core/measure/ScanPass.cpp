/*
 * Measures the unmeasured points of a scan in up to two passes, then decides whether the scan is
 * finished, lacks critical data or has points to measure one by one. Run drives MeasurePass, which
 * plans each point and hands it to MeasurePlanned; a reading goes on to Record, which accepts or
 * refuses it. Each point's status carries the progress between passes and runs, and measuredCount
 * has to be brought back in step wherever statuses are cleared in bulk. Timing is kept apart from
 * the points, so a fresh scan needs both ClearMeasurements and ResetTiming.
 */
#include "measure/ScanPass.h"

#include "job/ScanJournal.h"
#include "log/LogSink.h"
#include "measure/Instrument.h"
#include "points/ScanPointList.h"
#include "scan/ScanDataFiles.h"
#include "scan/ScanPlanning.h"
#include "scan/ToolOutlierCheck.h"
#include "settings/QueltSettings.h"
#include "zel/ZelNumbers.h"
#include "zel/ZelRuntime.h"
#include "zel/ZelText.h"

namespace {
void Log(const ScanRun& run, const QString& text) {
    if (run.log)
        run.log->AddLogEntry(text);
}
void Log(const ScanRun& run, const QStringList& lines) {
    if (run.log)
        run.log->AddLogEntries(lines);
}
// A line of the point being measured: within a pass it may wait for the point's end (LogSink).
void PointLog(const ScanRun& run, const QString& text) {
    if (run.log)
        run.log->AddPointEntry(text);
}
} // namespace

ScanPass::Result ScanPass::Run(const ScanRun& run) {
    StopNow = false;
    MeasurePass(run);
    if (instrumentLost)
        return Result::InstrumentLost;
    if (StopNow)
        return Result::Stopped;
    if (!secondPassDone) {
        MeasurePass(run);
        if (instrumentLost)
            return Result::InstrumentLost;
    }
    // A lost instrument in the second pass returns before this, so the next Run makes both passes
    // again over what is still unmeasured.
    secondPassDone = true;

    measuredCount = CountMeasured();
    const int total = Total();
    const int missing = total - measuredCount;
    Log(run, QStringList{QString::asprintf("Scan finished.  Measured %d of %d points.  %d missing.",
                                           measuredCount, total, missing),
                         QStringLiteral("Total Scan Measurement Time: %1, Seconds per point: %2")
                             .arg(StringHelper::GetTimeIntervalString(measureSeconds),
                                  FixedText(SecondsPerPoint(), 4))});

    QStringList messages;
    // Sub-groups come before outliers: when critical data is missing the run ends here, and
    // neither the outlier check nor the flagging below is reached.
    if (points.checkSubGroups(messages)) {
        Log(run, QStringLiteral("Missing critical data.  Prompting the user to check part"));
        Log(run, messages);
        return Result::MissingCritical;
    }

    const bool outliers = CheckOutliers(run);
    if (checkCancelled) {
        Log(run,
            QStringLiteral("Outlier check cancelled.  Nothing judged: press Auto Measure to check again."));
        return Result::Stopped;
    }
    if (!outliers && missing == 0) {
        Log(run, QStringLiteral("Scan data checked for outliers.  None found."));
        Log(run, QStringLiteral("Scan data will be saved once drift test passes."));
        return Result::Finished;
    }

    QStringList lines;
    for (int i = 0; i < total; ++i) {
        const ScanPoint& p = *points.GetAt(i);
        if (p.outlier)
            lines << QStringLiteral("Point: %1, error = %2").arg(p.name, FixedText(p.error));
    }
    // The size is taken before the heading goes in, so it counts the flagged points alone; with
    // points missing but no outliers the entry says 0 found.
    lines.prepend(
        QString::asprintf("Scan data checked for outliers.  %d found.", static_cast<int>(lines.size())));
    Log(run, lines);
    // Unmeasured points are flagged too, and every flagged point loses its status, so together
    // they form one set to measure again. With 100 points, 97 measured and 2 of those outliers, 5
    // end up flagged and the recount gives 95.
    for (int i = 0; i < total; ++i) {
        ScanPoint& p = *points.GetAt(i);
        if (!p.status) {
            p.outlier = true;
            p.outlierReason = QStringLiteral("%1: not measured").arg(p.name);
        }
        if (p.outlier) {
            p.status = false;
            p.remeasured = false;
        }
    }
    measuredCount = CountMeasured();
    return Result::Outliers;
}

bool ScanPass::MeasurePass(const ScanRun& run) {
    // Waiting messages are handled before the flag is cleared, so a Stop still queued from earlier
    // cannot end the new pass.
    ProcessWaitingMessages();
    StopNow = false;
    instrumentLost = false;
    lostReason.clear();
    if (run.observer)
        run.observer->PassStarted();
    bool measured = false;
    const Transform partToInstrument = !run.instrumentToPart;
    for (int i = 0; i < points.GetSize(); ++i) {
        const ScanPoint& point = *points.GetAt(i);
        if (point.status)
            continue;
        if (run.observer)
            run.observer->PointReached(i);
        // Started before the planning, so a recorded point's time covers planning, measuring and
        // logging; the other outcomes add nothing to measureSeconds or timedPoints.
        const MonitorDuration timer;
        const ScanPointPlan plan = PlanScanPoint(point, run.imlPhase, partToInstrument, run.settings);
        if (StopNow)
            return measured;
        Outcome outcome;
        {
            const PointLines lines(run.log);
            outcome = MeasurePlanned(run, i, plan);
        }
        if (outcome == Outcome::InstrumentLost)
            return measured;
        if (outcome == Outcome::Recorded) {
            measured = true;
            measureSeconds += timer.GetTimeInterval();
            ++timedPoints;
        }
        if (outcome != Outcome::LowQuality)
            ReportProgress(run);
        ProcessWaitingMessages();
        if (StopNow)
            return measured;
    }
    if (run.observer)
        run.observer->PassCompleted();
    return measured;
}

// Turns the presenter's Cancel into StopNow, which MeasurePass tests soon after; the point just
// recorded is kept.
void ScanPass::ReportProgress(const ScanRun& run) {
    if (!run.progress)
        return;
    run.progress->SetProgress(measuredCount, Total());
    if (run.progress->CancelRequested())
        StopNow = true;
}

ScanPass::Outcome ScanPass::MeasurePlanned(const ScanRun& run, int index, const ScanPointPlan& plan) {
    const QString name = points.GetAt(index)->name;
    // A plan beyond the limit sends no request, and its log line is written at once because no
    // measurement follows it. The point stays unmeasured, so a later pass plans it again.
    if (plan.region.BeyondLimit()) {
        Log(run, ScanPlanLogLine(name, plan));
        return Outcome::Skipped;
    }
    PointLog(run, ScanPlanLogLine(name, plan));
    const std::unique_ptr<InstrumentReading> reading = run.instrument.MeasureScanPoint(plan);
    if (!reading) {
        Log(run, QStringLiteral("Scan Point %1 - command failed.").arg(name));
        // Asked only after a command without a reading; a reading that did come back is judged on
        // its quality. The reason is kept in lostReason for use after the pass.
        if (run.instrument.Lost()) {
            instrumentLost = true;
            lostReason = run.instrument.LastError();
            Log(run, InstrumentLostText(lostReason));
            return Outcome::InstrumentLost;
        }
        return Outcome::CommandFailed;
    }
    return Record(run, index, *reading) ? Outcome::Recorded : Outcome::LowQuality;
}

bool ScanPass::Record(const ScanRun& run, int index, const InstrumentReading& reading) {
    ScanPoint& point = *points.GetAt(index);
    // A quality equal to the threshold is accepted: with 60.0 set, 60.0 is taken and 59.9 refused.
    if (run.settings.scanQualityThreshold > reading.Quality()) {
        Log(run, QStringLiteral("Scan Point %1 - quality %2 - below threshold")
                     .arg(point.name, FixedText(reading.Quality(), 1)));
        return false;
    }
    // Both are read before TakeInto overwrites the point: the old error is for the re-measure
    // line, the old status keeps measuredCount from counting the point twice.
    const bool wasMeasured = point.status;
    const double previousError = point.error;
    reading.TakeInto(point, run.instrumentToPart, run.imlPhase, run.settings.filmThickness);
    if (run.journal)
        run.journal->Scan(point, run.instrumentToPart, Total());
    if (point.outlier)
        PointLog(run, QStringLiteral("Scan Point %1 -  Remeasured.  Previous error was %2")
                          .arg(point.name, FixedText(previousError)));
    PointLog(run, QStringLiteral("Scan Point %1 -  SUCCEEDED - quality of %2, error of %3")
                      .arg(point.name, FixedText(point.quality, 1), FixedText(point.error)));
    if (!wasMeasured)
        ++measuredCount;
    if (run.observer)
        run.observer->PointTaken(index);
    return true;
}

bool ScanPass::CheckOutliers(const ScanRun& run) {
    // The checks list every point: one write per log for the list, not one per point.
    const LogBatch batch(run.log);
    const double sigma = run.settings.scanOutlierSigmaLevel;
    // A check is a loop of its own: a Stop of the pass before it (the second pass goes on to the
    // checks) is no Cancel of the check.
    StopNow = false;
    ProgressPresenter* progress = run.checkProgress;
    if (progress)
        progress->Show(QStringLiteral("Checking Scan Data for Outliers..."));
    const ScanPointList none;
    const bool found = run.imlPhase ? points.checkImlOutliers(sigma, run.log, progress)
                                    : CheckToolOutliers(points, run.imlPoints ? *run.imlPoints : none, sigma,
                                                        run.settings.filmThickness, run.log, progress);
    // Without a presenter there is no Cancel, so this also clears a true left by an earlier check.
    checkCancelled = progress && progress->CancelRequested();
    if (progress)
        progress->Close();
    // Outliers found before a Cancel are not reported; Run therefore tests checkCancelled before
    // it takes false to mean none.
    return found && !checkCancelled;
}

// Clearing secondPassDone is what lets Run make its second pass again; the points and
// measuredCount are left as they are.
void ScanPass::ResetTiming() {
    measureSeconds = 0.0;
    timedPoints = 0;
    secondPassDone = false;
}

void ScanPass::ClearMeasurements() {
    for (int i = 0; i < points.GetSize(); ++i) {
        ScanPoint& p = *points.GetAt(i);
        p.error = 0.0;
        p.quality = 0.0;
        p.temperatureF = 0.0;
        p.status = false;
        p.outlier = false;
        p.outlierReason.clear();
        p.remeasured = false;
    }
    measuredCount = 0;
}

int ScanPass::CountMeasured() const {
    int count = 0;
    for (int i = 0; i < points.GetSize(); ++i)
        if (points.GetAt(i)->status)
            ++count;
    return count;
}

double ScanPass::SecondsPerPoint() const {
    // The fixed 3.0 also avoids dividing by zero when nothing has been timed; 120 s over 48 points
    // gives 2.5.
    return timedPoints > 0 ? measureSeconds / static_cast<double>(timedPoints) : 3.0;
}

int ScanPass::Total() const {
    return points.GetSize();
}

bool ScanPass::SaveFiles(const JobPaths& paths, bool imlPhase, const QString& date, LogSink* log) const {
    return SaveScanData(points, paths, imlPhase, date, log);
}
