/*
 * Builds the step objects of a plan from its table rows and takes a job from its entry to the
 * running process window. A thickness launch first settles what an interrupted run left, then
 * loads the data of every step and the earlier IML measurements, and opens the window only when
 * all of that succeeded and the operator agreed to each question. A revaluation launch is shorter
 * and depends on the tooling ball nominals alone. Steps find each other by their index in the
 * plan, which is also their index in context.steps.
 */
#include "process/ProcessPlans.h"

#include "job/OverrideCount.h"
#include "job/PlanTable.h"
#include "process/ActionWrapper.h"
#include "process/DMain.h"
#include "process/EarlierImlData.h"
#include "process/JobEntry.h"
#include "process/ProcCheckList.h"
#include "process/ProcDrift.h"
#include "process/ProcLocate.h"
#include "process/ProcOpCheck.h"
#include "process/ProcResults.h"
#include "process/ProcScan.h"
#include "process/ProcToolReValResults.h"
#include "process/ScanContinuation.h"
#include "process/ToolReValue.h"
#include "results/ReportFromFiles.h"
#include "settings/QueltSettings.h"
#include "uncertainty/UncertaintyFromFiles.h"
#include "zel/ZelText.h"

namespace {
// The step object of a plan row; the row's caption, flags and columns are set by the caller.
ProcStep* NewStep(ActionWrapper& context, const std::vector<PlanRow>& rows, const PlanRow& row) {
    // Links between steps are stored as plan indices, not pointers, so a step may refer to one
    // that is created later in the same pass over the rows.
    switch (row.kind) {
    case StepKind::OpCheck: {
        auto* step = new ProcOpCheck(context);
        step->linearizationRow = QStringLiteral("Linearization");
        step->selfTestRow = QStringLiteral("Self Test");
        step->linearizationPassed = false;
        step->selfTestPassed = false;
        return step;
    }
    case StepKind::CheckList:
        return new ProcCheckList(context);
    case StepKind::Locate: {
        auto* step = new ProcLocate(context);
        step->haveFit = row.startsFromFit;
        step->measureOnly = row.measureOnly;
        return step;
    }
    case StepKind::Scan: {
        auto* step = new ProcScan(context);
        step->imlScanIndex = PlanIndex(rows, row.refersTo);
        // The locate a scan is measured under is the one its drift check refers to.
        for (const PlanRow& guard : rows)
            if (row.mark != PlanMark::None && guard.kind == StepKind::Drift && guard.guards == row.mark)
                step->locateIndex = PlanIndex(rows, guard.refersTo);
        // Without a drift row that guards this scan, locateIndex keeps its default of -1. The test
        // for PlanMark::None keeps an unmarked scan from matching a drift row that guards nothing.
        return step;
    }
    case StepKind::Drift: {
        auto* step = new ProcDrift(context);
        step->locateIndex = PlanIndex(rows, row.refersTo);
        // The scan step looks up its locate through this same drift row, so changing refersTo or
        // guards in the table changes both steps together.
        step->scanIndex = PlanIndex(rows, row.guards);
        return step;
    }
    case StepKind::Results: {
        auto* step = new ProcResults(context);
        step->imlScanIndex = PlanIndex(rows, row.refersTo);
        step->toolScanIndex = PlanIndex(rows, PlanMark::ToolScan);
        step->imlLocateIndex = PlanIndex(rows, PlanMark::ImlLocate);
        step->toolLocateIndex = PlanIndex(rows, PlanMark::ToolLocate);
        return step;
    }
    case StepKind::ToolReValResults:
        return new ProcToolReValResults(context);
    }
    // BuildProcessPlan uses the result without testing it, so a new StepKind needs its own case
    // above.
    return nullptr;
}

// Logs the lines as one entry and shows them as one message.
void Report(ActionWrapper& context, const QStringList& lines) {
    context.AddLogEntries(lines);
    context.ShowMessage(StringHelper::ArrayToMultiLineString(lines, QStringLiteral("\n")), QMessageBox::Ok,
                        QMessageBox::Warning);
}

// Every problem goes to the log; the message lists the first ones, so that it fits a screen.
void ReportDriveFileProblems(ActionWrapper& context) {
    const ProcScan* scan = context.StepAs<ProcScan>(context.imlScanStep);
    if (!scan || scan->driveFileProblems.isEmpty())
        return;
    const QStringList& lines = scan->driveFileProblems;
    context.AddLogEntries(lines);
    constexpr qsizetype kShown = 20;
    // Takes up to 21 lines. With 21 problems all are shown and no closing line follows; with 50,
    // the first 21 are shown and then "... and 29 more".
    QStringList shown = lines.mid(0, kShown + 1);
    if (lines.size() > shown.size())
        shown << QStringLiteral("... and %1 more (see the log).").arg(lines.size() - shown.size());
    context.ShowMessage(StringHelper::ArrayToMultiLineString(shown, QStringLiteral("\n")), QMessageBox::Ok,
                        QMessageBox::Warning);
}

// A finished pre-comp run without its report gets it now, before the post-comp run begins.
void WriteMissingPreCompReport(ActionWrapper& context, const JobState& state) {
    // A copy, so that the paths built from it name the pre-comp files while the context keeps the
    // run type the operator chose.
    JobFields fields = context.Fields();
    fields.postComp = false;
    const ReportFromFiles report =
        WriteReportFromFiles(JobPaths(fields), state.preCompImlObservations, state.preCompToolObservations,
                             context.settings->filmThickness);
    QStringList lines = report.lines;
    bool written = report.written;
    // The uncertainty is worked out only once the report exists. From then on `written` carries
    // the uncertainty's result, so the message is plain information only when both were written. A
    // failure here does not stop the launch.
    if (report.written) {
        const UncertaintyFromFiles uncertainty = WriteUncertaintyFromFiles(
            JobPaths(fields), state.preCompImlObservations, state.preCompToolObservations,
            state.preCompImlBalls, state.preCompToolBalls, *context.settings, context.errorModel);
        lines << uncertainty.lines;
        written = uncertainty.written;
    }
    context.AddLogEntries(lines);
    context.ShowMessage(StringHelper::ArrayToMultiLineString(lines, QStringLiteral("\n")), QMessageBox::Ok,
                        written ? QMessageBox::Information : QMessageBox::Warning);
}

// The files an interrupted run of the phase left are set aside before the phase starts again, so
// that nothing of that run is lost and no search takes it for a finished one; so is the phase's
// scan journal. False when the operator does not start the phase again, or a file could not be set
// aside. `ask` false: the operator has already chosen to start the phase again.
bool SetAsideInterruptedRun(ActionWrapper& context, const JobState& state, const PhaseJournal& journal,
                            bool ask) {
    // One stamp serves both the files and the journal, so that what belongs to the same
    // interrupted run can be recognised by its name.
    const QString stamp = StringHelper::GetFilenameCompatibleDateAndTime();
    if (state.interruptedFiles.isEmpty())
        return SetJournalOfInterruptedRunAside(context, journal, stamp);
    const QString phase = JobPaths::PhaseText(state.interruptedPhase);
    const auto answer =
        !ask
            ? QMessageBox::Yes
            : context.ShowMessage(
                  QStringLiteral(
                      "The %1 phase of this job was interrupted before all of its files were saved "
                      "(%2 files).\nIt starts again from its beginning; the files of the interrupted run are "
                      "kept under names beginning \"%3\".\nStart the %1 phase again?")
                      .arg(phase)
                      .arg(state.interruptedFiles.size())
                      .arg(JobPaths::SetAsideName(QString(), stamp).trimmed()),
                  QMessageBox::Yes | QMessageBox::No, QMessageBox::Question);
    // Nothing has been renamed at this point, so declining leaves the interrupted run as it was
    // and the caller ends the launch.
    if (answer != QMessageBox::Yes) {
        context.AddLogEntry(
            QStringLiteral("Interrupted %1 phase not started again: its files are left as they are.")
                .arg(phase));
        return false;
    }
    // The journal is set aside only after the files were. If a file fails, the journal stays in
    // place and the phase does not start.
    return SetAsideAndLog(
               context,
               QStringLiteral("Starting the interrupted %1 phase again; its files are set aside:").arg(phase),
               state.interruptedFiles, stamp) &&
           SetJournalOfInterruptedRunAside(context, journal, stamp);
}

// A continued scan ends its phase by writing all of the phase's files again: what an interrupted
// run left of them is set aside first.
bool SetAsideForContinuedScan(ActionWrapper& context, const JobState& state) {
    // Only the files are set aside here. The journal must stay, because LaunchProcess still takes
    // it up after the steps have loaded.
    if (state.interruptedFiles.isEmpty())
        return true;
    return SetAsideAndLog(
        context,
        QStringLiteral("Continuing the %1 scan; the files its interrupted run saved are set aside:")
            .arg(JobPaths::PhaseText(state.interruptedPhase)),
        state.interruptedFiles, StringHelper::GetFilenameCompatibleDateAndTime());
}

// The window lives on this stack frame, so the context points to it only while the modal run
// lasts. Clearing the pointer afterwards makes ProcStep::Window() return null again instead of a
// destroyed window.
void RunProcessWindow(ActionWrapper& context, QWidget* owner) {
    DMain window(context, owner);
    context.processWindow = &window;
    context.ForgetPaths();
    context.processRunning = true;
    LogProcessHeader(context);
    ModalRunner::Instance().RunModal(window);
    context.processRunning = false;
    context.processWindow = nullptr;
}
} // namespace

// Replaces all steps, so step pointers obtained earlier are no longer valid. Each row adds exactly
// one step in table order; skipping or adding one here would shift the indices that PlanIndex
// gives and that the steps and the context store.
void BuildProcessPlan(ActionWrapper& context, bool toolReValuePlan) {
    context.steps.DeleteAll();
    const std::vector<PlanRow>& rows = PlanRows(toolReValuePlan);
    for (const PlanRow& row : rows) {
        // The constructor runs before the name, the phase flags and the columns are set, so a step
        // cannot rely on Phase() or its columns there.
        ProcStep* step = NewStep(context, rows, row);
        step->name = row.name;
        step->imlPhase = row.imlPhase;
        step->reValueStep = row.reValueStep;
        for (const PlanColumn& column : row.columns)
            step->AddColumn(column.caption, column.format, column.width);
        context.steps.Add(step);
    }
    if (toolReValuePlan) {
        // The thickness plan's indices stay as the last thickness plan left them.
        ToolReValue& reValue = *context.toolReValue;
        reValue.checklistStep = PlanIndex(rows, PlanMark::ReValChecklist);
        reValue.ballStep = PlanIndex(rows, PlanMark::ReValBalls);
        reValue.bracketStep = PlanIndex(rows, PlanMark::ReValBracket);
        reValue.surfaceStep = PlanIndex(rows, PlanMark::ReValSurface);
        return;
    }
    context.toolPhaseStart = PlanIndex(rows, PlanMark::ToolPhaseStart);
    context.imlLocateStep = PlanIndex(rows, PlanMark::ImlLocate);
    context.imlScanStep = PlanIndex(rows, PlanMark::ImlScan);
}

void LogProcessHeader(ActionWrapper& context) {
    context.AddLogEntries(
        {QStringLiteral("---------- Starting QUELT process: ----------"),
         QStringLiteral("Planning Part: %1").arg(context.partNumber),
         QStringLiteral("Serial: %1").arg(context.serialNumber),
         QStringLiteral("Tool: %1").arg(context.toolNumber), QStringLiteral("User: %1").arg(context.userName),
         QStringLiteral("Type: %1")
             .arg(context.postComp ? QStringLiteral("Post-Comp") : QStringLiteral("Pre-Comp"))});
}

// Returns true once the process window has been open and closed again, whatever the operator
// completed in it; false means the launch ended before the window opened. Questions about an
// interrupted run come before loading, so files may already have been set aside when a later check
// ends the launch.
bool LaunchProcess(ActionWrapper& context, JobEntry& entry, QWidget* owner) {
    context.ResetProcess(false);
    entry.Update(context);
    if (!entry.Validate(context))
        return false;
    LogProcessHeader(context);
    if (entry.state.preCompReportMissing)
        WriteMissingPreCompReport(context, entry.state);
    const PhaseJournal journal = FindPhaseJournal(context, entry.state);
    const JournalChoice choice = AskToContinue(context, journal);
    if (choice == JournalChoice::Cancel)
        return false;
    // Continuing keeps the journal and sets aside only the phase's files; any other choice sets
    // both aside. StartAgain has already been the operator's answer, so it passes `ask` as false
    // and the question is not put twice.
    if (choice == JournalChoice::Continue
            ? !SetAsideForContinuedScan(context, entry.state)
            : !SetAsideInterruptedRun(context, entry.state, journal, choice != JournalChoice::StartAgain))
        return false;

    QStringList errors;
    bool loaded = true;
    for (ProcStep* step : context.steps) {
        // Every step loads, so every problem is listed; a step that throws is one of them.
        try {
            // LoadData stands first in the condition on purpose: the other way round, the first
            // failure would short-circuit the call and the remaining steps would neither load nor
            // list their problems.
            loaded = step->LoadData(errors) && loaded;
        } catch (...) {
            errors << QStringLiteral("%1: %2").arg(step->name, CaughtExceptionText());
            loaded = false;
        }
    }
    if (!loaded) {
        errors.prepend(QStringLiteral("Error loading data files needed for the process:"));
        Report(context, errors);
        return false;
    }
    // These problems are a warning only: the launch goes on after the message.
    ReportDriveFileProblems(context);

    // Steps may have added lines although they loaded, and those must not appear under the IML
    // heading below.
    errors.clear();
    QStringList movedPoints;
    // When points have moved and the operator accepts the offer to do the IML phase again, the
    // launch calls itself and starts from the top, so that the entry, the journal and the steps
    // are all taken anew. Otherwise the failure ends it.
    if (!LoadEarlierIMLData(context, errors, &movedPoints)) {
        errors.prepend(
            QStringLiteral("Error loading IML measurements - required to start process at Tool step:"));
        Report(context, errors);
        // With the earlier IML run set aside the job starts afresh: launch it as it now is.
        if (!movedPoints.isEmpty() && OfferImlPhaseAgain(context, movedPoints))
            return LaunchProcess(context, entry, owner);
        return false;
    }

    // The journal is taken up only after the steps and the earlier IML data have loaded, and
    // before the window starts the first step.
    if (choice == JournalChoice::Continue)
        TakeUpJournal(context, journal);

    // A count of zero passes without a question. Declining ends the launch before the window
    // opens.
    if (ReadOverrideCount(context.Paths().overrideCountFile()) > 0) {
        const auto answer = context.ShowMessage(
            QStringLiteral(
                "This tool has been used with a Tolerance Override.  It should be revalued before using it "
                "again.\nAre you sure you want to proceed?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::Question);
        if (answer != QMessageBox::Yes)
            return false;
    }

    RunProcessWindow(context, owner);
    // The run may have changed the job, so the entry is brought up to date before the caller sees
    // it again.
    entry.Update(context);

    // The steps outlive the window, so the locate can still be asked whether the tolerances were
    // overridden during the run.
    const ProcLocate* imlLocate = context.StepAs<ProcLocate>(context.imlLocateStep);
    if (imlLocate && imlLocate->overrideActive) {
        const QString overridden =
            QStringLiteral("The Tooling Ball tolerances were overridden for this run of QUELT.\n"
                           "You must run the Tool Re-Value process on this tool before further use.");
        context.ShowMessage(overridden, QMessageBox::Ok, QMessageBox::Warning);
        context.AddLogEntry(overridden);
    }
    return true;
}

// Unlike LaunchProcess, this looks for no journal or interrupted files and loads only the ball and
// checklist steps. True again means that the window was open, not that new balls were applied.
bool LaunchReValue(ActionWrapper& context, JobEntry& entry, QWidget* owner) {
    context.ResetProcess(true);
    entry.Update(context);
    if (!entry.Validate(context))
        return false;
    LogProcessHeader(context);

    ToolReValue& reValue = *context.toolReValue;
    QStringList errors; // the tie-in's own lines are logged by the step, not shown
    ProcStep* balls = context.StepAs<ProcStep>(reValue.ballStep);
    if (!balls || !balls->LoadData(errors)) {
        context.ShowMessage(QStringLiteral("Error loading Tooling Ball nominals for initial tie-in."),
                            QMessageBox::Ok, QMessageBox::Warning);
        return false;
    }
    // The checklist's result is not tested: a checklist that fails to load does not stop the
    // revaluation, while missing ball nominals do.
    if (ProcStep* checklist = context.StepAs<ProcStep>(reValue.checklistStep))
        checklist->LoadData(errors);
    // Comes after the ball step has loaded, since that step reads the nominals for the tie-in.
    if (!reValue.ExtractNominals())
        return false;
    RunProcessWindow(context, owner);
    return true;
}
