/*
 * Judges whether the instrument still stands where the locate left it and picks the way on. Start
 * and the Measure button both end in evaluateDrift, which runs a measuring pass and either waits
 * for another Measure, saves the phase's files and steps on, or relocates and sends the window
 * back to the scan. The pass, the list and the relocation share `points`, and `relocated` carries
 * over into the repeated check, where a further failure ends the process.
 */
#include "process/ProcDrift.h"

#include "RadarInstrument.h"
#include "job/PhaseRecord.h"
#include "locate/LocateTolerances.h"
#include "measure/BallObserver.h"
#include "process/ActionWrapper.h"
#include "process/DMain.h"
#include "process/MainList.h"
#include "process/ProcLocate.h"
#include "process/ProcScan.h"
#include "process/QueltRadar.h"
#include "scan/DriftRelocation.h"
#include "scan/ScanDataFiles.h"
#include "settings/QueltSettings.h"
#include "zel/ZelNumbers.h"
#include "zel/ZelWindows.h"

// The window follows the check ball by ball.
class ProcDrift::WindowFollower : public BallObserver {
public:
    explicit WindowFollower(ProcDrift& drift) : drift(drift) {}
    void BallReached(int index) override { drift.SelectRow(index); }
    void BallChanged(int) override { drift.RefreshList(); }

private:
    ProcDrift& drift;
};

ProcDrift::ProcDrift(ActionWrapper& context)
    : ProcStep(context), follower(std::make_unique<WindowFollower>(*this)) {
    AddColumn(QStringLiteral("Tooling Ball"), 0, 180);
    AddColumn(QStringLiteral("Result"), 0, 140);
    AddColumn(QStringLiteral("Drift"), 1, 80);
}

// Defined here and not in the header, because unique_ptr needs the complete WindowFollower to
// delete it.
ProcDrift::~ProcDrift() = default;

// Null when the index names no such step; callers test the result before using it.
ProcLocate* ProcDrift::LocateStep() const {
    return context.StepAs<ProcLocate>(locateIndex);
}

ProcScan* ProcDrift::ScanStep() const {
    return context.StepAs<ProcScan>(scanIndex);
}

bool ProcDrift::Activate() {
    // After a relocation the points hold the new references. Taking the locate's centres again
    // would judge the repeated scan against the instrument's former position.
    if (relocated)
        return true;
    points.clear();
    if (const ProcLocate* locate = LocateStep())
        TakeLocateReferences(points, locate->points);
    return true;
}

bool ProcDrift::Start() {
    SelectRow(0);
    ClearStatusLines();
    // A fresh check starts with its second pass still open. OnAction leaves this flag alone, so
    // Measure continues the same check.
    check.secondPassDone = false;
    // May already have moved the window to another step or finished it when it returns. Start
    // reports true even then, because the verdict has been acted on.
    evaluateDrift();
    return true;
}

void ProcDrift::OnAction(int action) {
    if (action != 1)
        return;
    ClearStatusLines();
    evaluateDrift();
}

bool ProcDrift::GetAction1Caption(QString& caption) {
    caption = QStringLiteral("Measure");
    return true;
}

void ProcDrift::FillList(MainList& list) {
    list.SetRedraw(false);
    // Deleting the items loses the selection, so the row number is kept and selected again once
    // the list is refilled. BallChanged refills the list in the middle of a pass.
    const int selected = list.GetSelectedRow();
    list.DeleteAllItems();
    for (int i = 0; i < points.GetSize(); ++i) {
        const LocPoint& ball = *points.GetAt(i);
        const bool measured = ball.status == LocPoint::kMeasured;
        const int row = list.AddRow({ball.name, measured ? QStringLiteral("Measured") : QString(),
                                     measured ? FixedText(ball.delta.Length(), 4) : QString()});
        list.topLevelItem(row)->setData(0, Qt::UserRole, i);
    }
    list.SelectRow(selected);
    list.SetRedraw(true);
}

void ProcDrift::evaluateDrift() {
    // Built anew on each call, so the retry after a reconnect wraps the radar the context holds by
    // then.
    RadarInstrument instrument(context.radar.get());
    const BallRun run = DriftBallRun(instrument, follower.get());
    const DriftCheck::Result result = check.Run(run, *context.settings);
    if (result == DriftCheck::Result::InstrumentLost) {
        RefreshList();
        // True starts the pass again through recursion; false leaves the step open, with the
        // prompt to press Measure.
        if (context.InstrumentLost(instrument.LastError()))
            return evaluateDrift(); // the balls not yet measured in this check
        if (DMain* window = Window())
            window->statusLine1->setText(
                QStringLiteral("Instrument connection lost.  Press Measure to reconnect."));
        return;
    }
    if (result == DriftCheck::Result::Stopped)
        return StoppedByOperator();
    // Reached after a pass that was neither lost nor stopped, so the evaluation belongs to this
    // pass.
    switch (check.evaluation.verdict) {
    case DriftEvaluation::Verdict::TooManyMissed:
        if (DMain* window = Window()) {
            window->statusLine1->setText(QStringLiteral("Clean missed tooling balls, then hit measure."));
            window->statusLine1->SetBkColor(QColor(200, 200, 0));
            window->statusLine2->clear();
        }
        // The step stays current and nothing is saved; the operator cleans the balls and presses
        // Measure, which comes back through OnAction.
        return;
    // Passing the warning limit is handled just like passing the maximum: both lead to the
    // relocation.
    case DriftEvaluation::Verdict::MaxExceeded:
    case DriftEvaluation::Verdict::WarningExceeded:
        FailurePath();
        return;
    case DriftEvaluation::Verdict::Passed:
        PassPath();
        return;
    }
}

// A Cancel ends the pass after the current ball and nothing is judged; "Measure" measures the
// balls still missing and judges them all.
void ProcDrift::StoppedByOperator() {
    context.AddLogEntry(QStringLiteral("Drift check stopped by the operator."));
    RefreshList();
}

void ProcDrift::FailurePath() {
    // The relocation is granted once. A check that fails with the flag already set ends the
    // process.
    if (relocated) {
        EndProcess(QStringLiteral("Second drift failure encountered after re-scanning.  Process Exited."));
        return;
    }
    if (!relocate()) {
        EndProcess(
            QStringLiteral("FAILED to locate acceptably using the drift measurements.  Process Exited."));
        return;
    }
    // Set before the jump, so that Activate keeps the relocated balls when the plan comes back to
    // this step.
    relocated = true;
    // The repeated scan starts afresh: no point measured, none flagged, and "Auto Measure" again.
    if (ProcScan* scan = ScanStep())
        scan->PrepareRepeatScan();
    // NextStep starts the step after currentStep. With the locate at 2, the scan at 3 and this
    // check at 4, setting 2 makes it start 3, so the scan is repeated without running the locate
    // again. This relies on the scan directly following its locate in the plan.
    context.currentStep = locateIndex;
    if (DMain* window = Window())
        window->NextStep();
}

bool ProcDrift::relocate() {
    const LocateTolerances tolerances =
        LocateTolerances::For(*context.settings, points.toolSize(), points.GetSize(), false);
    const DriftRelocation relocation = RelocateFromDrift(points, tolerances.classRms, tolerances.classBall);
    if (!relocation.solved)
        return false;
    // Logged before the acceptance test, so the log also holds the figures of a fit that was
    // refused.
    context.AddLogEntries(relocation.lines);
    if (!relocation.accepted)
        return false;
    // The context's transform changes only for an accepted fit; a refused one leaves the earlier
    // transform in place.
    context.instrumentToPart = relocation.instrumentToPart;
    TakeRelocatedReference(points);
    return true;
}

void ProcDrift::PassPath() {
    const JobPaths paths = context.Paths();
    const QString date = JobPaths::Today(); // one date for every file of the phase
    // The job state reads the drift file to decide on a resume: a copy that is not written must not
    // pass unnoticed.
    const QStringList driftFailed = SaveDriftMeasurements(points, paths, Phase(), date, &context);
    for (const QString& path : driftFailed)
        context.ShowMessage(QStringLiteral("Drift Measurements could not be saved to %1").arg(path),
                            QMessageBox::Ok, QMessageBox::Warning);
    // The scan writes its own files, now that the instrument is known not to have moved.
    ProcStep* scan = context.StepAs<ProcStep>(scanIndex);
    // Asked even when a drift file failed, so the scan data still gets its chance to be written. A
    // missing scan step counts as not saved.
    const bool scanSaved = scan && scan->GuardPassed(date);
    if (!scanSaved)
        context.ShowMessage(
            QStringLiteral("An error occurred during part of the scan data save process.\nCheck Log "
                           "File for details. (err:675)\nContinuing with process."),
            QMessageBox::Ok, QMessageBox::Warning);
    else if (driftFailed.isEmpty())
        RecordPhaseComplete(paths, date);
    // The process goes on even after a failed save. What is lost then is the completion record,
    // which needs both the drift files and the scan files.
    if (DMain* window = Window())
        window->NextStep();
}

// Written last: only a phase whose every file reached both folders is one a resume can take up.
void ProcDrift::RecordPhaseComplete(const JobPaths& paths, const QString& date) {
    const ProcLocate* locate = LocateStep();
    // A revaluation gets no record, and without the name of the locate's ball file the record
    // could not name all of its four files.
    if (Phase() == JobPhase::ReVal || !locate || locate->savedBallFile.isEmpty())
        return;
    const bool iml = Phase() == JobPhase::Iml;
    const PhaseFileNames names{locate->savedBallFile, paths.scanMeasurementName(iml, date),
                               paths.scanObservationName(iml, date),
                               paths.driftMeasurementName(Phase(), date)};
    const QStringList failed =
        WritePhaseRecord(paths, Phase(), names, QDateTime::currentDateTime(), &context);
    // The journal is finished only after the record is written in full; if any copy failed, it is
    // left as it is.
    if (failed.isEmpty())
        context.FinishJournal(Phase());
    else
        context.ShowMessage(QStringLiteral("The %1 phase's completion record could not be saved to:\n%2")
                                .arg(JobPaths::PhaseText(Phase()), failed.join(QLatin1Char('\n'))),
                            QMessageBox::Ok, QMessageBox::Warning);
}

void ProcDrift::EndProcess(const QString& text) {
    context.AddLogEntry(text);
    context.ShowMessage(text, QMessageBox::Ok, QMessageBox::Warning);
    // The message is shown first because done closes the window. Callers return right after this
    // method.
    if (DMain* window = Window())
        window->done(QDialog::Rejected);
}

// The colours are reset along with the texts, since the missed-balls prompt leaves the first line
// yellow.
void ProcDrift::ClearStatusLines() {
    if (DMain* window = Window()) {
        window->statusLine1->clear();
        window->statusLine1->SetDefaultBkColor();
        window->statusLine2->clear();
        window->statusLine2->SetDefaultBkColor();
    }
}
