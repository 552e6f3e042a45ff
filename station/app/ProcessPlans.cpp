/*
 * Builds the step list of a thickness or revaluation run, reads a job's progress from the files in
 * its folders, and takes a launch from the typed job to the closed process window. The shared
 * state sits in the ActionWrapper: the steps, the indices of steps needed later, the job fields
 * and the pointer to the open window. Both launches reset the process, take the entry's job and
 * validate it before anything else. Afterwards LaunchProcess finds the IML locate through its
 * stored index to see whether tolerances were overridden.
 */
#include "app/ProcessPlans.h"

#include "app/ActionWrapper.h"
#include "app/JobEntry.h"
#include "app/OverrideCount.h"
#include "revalue/ToolReValue.h"
#include "steps/DMain.h"
#include "steps/ProcCheckList.h"
#include "steps/ProcLocate.h"
#include "steps/ProcOpCheck.h"
#include "zel/ZelText.h"

#include <QFile>

namespace {
ProcOpCheck* NewOpCheck(ActionWrapper& context) {
    auto* step = new ProcOpCheck(context);
    step->name = QStringLiteral("Laser Radar Operational Checks");
    step->AddColumn(QStringLiteral("Instrument Check"), 0, 200);
    step->AddColumn(QStringLiteral("Result"), 0, 50);
    step->linearizationRow = QStringLiteral("Linearization");
    step->selfTestRow = QStringLiteral("Self Test");
    step->linearizationPassed = false;
    step->selfTestPassed = false;
    return step;
}

ProcCheckList* NewCheckList(ActionWrapper& context, const QString& name, bool imlPhase, bool reValueStep) {
    auto* step = new ProcCheckList(context);
    step->name = name;
    step->imlPhase = imlPhase;
    step->reValueStep = reValueStep;
    return step;
}

ProcLocate* NewLocate(ActionWrapper& context, const QString& name, bool imlPhase) {
    auto* step = new ProcLocate(context);
    step->name = name;
    step->imlPhase = imlPhase;
    return step;
}

// Opens the file instead of asking whether it exists, so a file that cannot be read counts as
// absent. This also covers FindDriveFile returning the bare folder path when nothing matches: a
// folder does not open as a file.
bool Readable(const QString& path) {
    QFile file(path);
    return !path.isEmpty() && file.open(QIODevice::ReadOnly);
}

bool AnyFile(const QString& folder, const QString& pattern) {
    return !folder.isEmpty() && !GetFilesInDirectory(folder + pattern).isEmpty();
}

// Logs the lines as one entry and shows them as one message.
void Report(ActionWrapper& context, const QStringList& lines) {
    context.AddLogEntries(lines);
    context.ShowMessage(StringHelper::ArrayToMultiLineString(lines, QStringLiteral("\n")), QMessageBox::Ok,
                        QMessageBox::Warning);
}

// The window is a local object, so context.processWindow must be null again before this function
// returns.
void RunProcessWindow(ActionWrapper& context, QWidget* owner) {
    DMain window(context, owner);
    context.processWindow = &window;
    context.processRunning = true;
    LogProcessHeader(context);
    ModalRunner::Instance().RunModal(window);
    context.processRunning = false;
    context.processWindow = nullptr;
}
} // namespace

// The order of the Add calls fixes the stored indices: in the thickness plan, counted from 0, the
// IML locate is 2, toolPhaseStart 3 and the tool locate 4. An inserted step moves those after it,
// so other code has to use the stored indices. The revaluation branch returns early and stores
// only its checklist index.
void BuildProcessPlan(ActionWrapper& context, bool toolReValuePlan) {
    context.steps.DeleteAll();
    if (toolReValuePlan) {
        context.steps.Add(NewOpCheck(context));
        context.toolReValue->checklistStep =
            context.steps.Add(NewCheckList(context, QStringLiteral("Pre-Tool ReValue Measurement Checklist"), true, true));
        return;
    }
    // The scan, drift and analysis steps join this plan at their places as they are built; until
    // then the plan holds the steps that exist and nothing pretends to measure.
    context.steps.Add(NewOpCheck(context));
    context.steps.Add(NewCheckList(context, QStringLiteral("Pre-IML Measurement Checklist"), true, false));
    context.imlLocateStep = context.steps.Add(NewLocate(context, QStringLiteral("Measure Tooling Balls"), true));
    context.toolPhaseStart =
        context.steps.Add(NewCheckList(context, QStringLiteral("Pre-Tool Measurement Checklist"), false, false));
    // Has the same caption as the IML locate; imlPhase is what tells the two apart.
    ProcLocate* toolLocate = NewLocate(context, QStringLiteral("Measure Tooling Balls"), false);
    toolLocate->haveFit = true; // starts from the transform the IML locate found
    context.steps.Add(toolLocate);
    // This plan has no IML scan step; -1 keeps an index left from an earlier plan from naming an
    // unrelated step.
    context.imlScanStep = -1;
}

// Works on a copy of the job fields, so switching the type for each probe leaves the context
// alone. Example: pre-comp IML scan and drift files without a tool scan give postComp false and
// imlCompleteToolPending true. Once the tool scan exists too, postComp is true and the post-comp
// files decide whether a tool phase is pending.
JobState DetermineJobState(const ActionWrapper& context) {
    JobState state;
    JobFields fields = context.Fields();
    const auto scanExists = [&](bool postComp, bool imlPhase) {
        fields.postComp = postComp;
        const JobPaths paths(fields);
        return AnyFile(paths.jobFolder(), paths.scanMeasurementName(imlPhase, JobPaths::kAnyDate));
    };
    // Drift files are searched in the record folder, one level below the job folder that holds the
    // scans.
    const auto imlDriftExists = [&](bool postComp) {
        fields.postComp = postComp;
        const JobPaths paths(fields);
        QString pattern = paths.driftMeasurementName(JobPhase::Iml, JobPaths::kAnyDate);
        return AnyFile(paths.jobRecordFolder(), pattern);
    };

    const bool p0 = scanExists(false, true), t0 = scanExists(false, false);
    state.postComp = p0 && t0;
    if (state.postComp) {
        if (scanExists(true, true) && !scanExists(true, false) && imlDriftExists(true))
            state.imlCompleteToolPending = true;
    } else if (p0 && !t0 && imlDriftExists(false)) {
        state.imlCompleteToolPending = true;
    }

    // The probes leave the last type they tried in fields, so the type found is set before the
    // paths are built.
    fields.postComp = state.postComp;
    const JobPaths paths(fields);
    QString postMeas;
    state.canLaunch = Readable(paths.toolingBallDefinitionFile()) &&
                      (Readable(paths.FindDriveFile()) || paths.FindPostMeasDriveFile(postMeas));
    return state;
}

void LogProcessHeader(ActionWrapper& context) {
    context.AddLogEntries({QStringLiteral("---------- Starting QUELT process: ----------"),
                           QStringLiteral("Planning Part: %1").arg(context.partNumber),
                           QStringLiteral("Serial: %1").arg(context.serialNumber),
                           QStringLiteral("Tool: %1").arg(context.toolNumber),
                           QStringLiteral("User: %1").arg(context.userName),
                           QStringLiteral("Type: %1").arg(context.postComp ? QStringLiteral("Post-Comp")
                                                                           : QStringLiteral("Pre-Comp"))});
}

bool ReValueAvailable() { return false; }

bool LaunchProcess(ActionWrapper& context, JobEntry& entry, QWidget* owner) {
    context.ResetProcess(false);
    entry.Update(context);
    if (!entry.Validate(context))
        return false;
    LogProcessHeader(context);

    QStringList errors;
    bool loaded = true;
    // LoadData has to stay left of &&: with loaded first, one failed step would keep the later
    // ones from loading.
    for (ProcStep* step : context.steps)
        loaded = step->LoadData(errors) && loaded; // every step loads, so every problem is listed
    if (!loaded) {
        errors.prepend(QStringLiteral("Error loading data files needed for the process:"));
        Report(context, errors);
        return false;
    }

    context.currentStep = 0;
    if (context.imlCompleteToolPending) {
        // Resuming at the tool phase needs the IML locate and scan of the earlier run, which this
        // station cannot load yet: refuse rather than run the tool phase without them.
        Report(context, {QStringLiteral("Error loading IML measurements - required to start process at Tool step:"),
                         QStringLiteral("This station cannot resume a job at the tool phase yet.")});
        return false;
    }

    // Without a tool number the path is empty, which reads as 0 just like a missing file, so no
    // question is asked.
    if (ReadOverrideCount(context.Paths().overrideCountFile()) > 0) {
        const auto answer = context.ShowMessage(
            QStringLiteral("This tool has been used with a Tolerance Override.  It should be revalued before using it "
                           "again.\nAre you sure you want to proceed?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::Question);
        if (answer != QMessageBox::Yes)
            return false;
    }

    RunProcessWindow(context, owner);
    entry.Update(context);

    // Read after the window has closed: the flag lives in the step, which stays in the plan. The
    // null test covers an index that names no locate step.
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

// Opens like LaunchProcess but neither loads step data nor asks about the override count.
bool LaunchReValue(ActionWrapper& context, JobEntry& entry, QWidget* owner) {
    context.ResetProcess(true);
    entry.Update(context);
    if (!entry.Validate(context))
        return false;
    LogProcessHeader(context);
    if (!ReValueAvailable()) {
        context.ShowMessage(QStringLiteral("Tool revaluation is not available on this station yet."));
        return false;
    }
    RunProcessWindow(context, owner);
    return true;
}
