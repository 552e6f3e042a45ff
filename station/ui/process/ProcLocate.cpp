/*
 * Prepares and runs the locating of the instrument on the tooling balls. LoadData reads the
 * nominals and a possible transform guess, Activate then replaces or completes them with what an
 * earlier step found, and Start chooses the transform to begin from and aims at the first ball.
 * After that the buttons drive the work, by hand or automatically. `autoMode`, `haveGuess`,
 * `haveFit` and `overrideOffered` are the shared state from which captions, list and prompt are
 * derived, so a change to them calls for a refresh of the window.
 */
#include "process/ProcLocate.h"

#include "job/ImlResumeFiles.h"
#include "measure/BallObserver.h"
#include "process/ActionWrapper.h"
#include "process/DMain.h"
#include "process/MainList.h"
#include "process/ToolReValue.h"
#include "settings/QueltSettings.h"
#include "zel/ZelNumbers.h"

// The window follows the automatic balls: the ball being measured selected, the list refreshed
// with every change, and why the last ball failed under the prompt.
class ProcLocate::WindowFollower : public BallObserver {
public:
    explicit WindowFollower(ProcLocate& locate) : locate(locate) {}
    void BallReached(int index) override { locate.SelectRow(index); }
    void BallChanged(int) override { locate.RefreshList(); }
    void BallFailed(int index, const QString& reason) override {
        // The index counts in `points`, as the list rows do, so it leads straight to the ball
        // whose failure is noted.
        locate.NoteFailure(*locate.points.GetAt(index), reason);
    }

private:
    ProcLocate& locate;
};

ProcLocate::ProcLocate(ActionWrapper& context)
    : ProcStep(context), follower(std::make_unique<WindowFollower>(*this)) {
    AddColumn(QStringLiteral("Tooling Ball"), 0, 180);
    AddColumn(QStringLiteral("Status"), 2, 140);
    AddColumn(QStringLiteral("Error"), 1, 80);
}

ProcLocate::~ProcLocate() = default;

BallRun ProcLocate::Run(Instrument& instrument) {
    // Designated initialisers must follow the order in which BallRun declares its members; a
    // reordering there has to be repeated here.
    return {.instrument = instrument,
            .qualityThreshold = context.settings->locateQualityThreshold,
            .radius = BallRadius(),
            .log = &context,
            .observer = follower.get(),
            .journal = context.Journal(Phase())};
}

bool ProcLocate::LoadData(QStringList& errors) {
    const JobPaths paths = context.Paths();
    const QString nominals = paths.toolingBallDefinitionFile();
    if (!points.loadNominals(nominals)) {
        errors << QStringLiteral("Unable to load nominal points from: %1").arg(nominals);
        return false;
    }
    // Three points are the least that fix a position and an orientation in space. A file with two
    // balls loads, yet is refused here.
    if (points.GetSize() < 3) {
        errors << QStringLiteral("Unable to load at least 3 points from: %1").arg(nominals);
        return false;
    }
    context.AddLogEntry(QStringLiteral("Loaded Nominal Points from: %1").arg(nominals));

    haveGuess = false;
    const QString name = JobPaths::transformGuessName();
    const QString fromJob = JobPaths::FileIn(paths.jobRecordFolder(), name);
    const QString fromTool = JobPaths::FileIn(paths.toolDefinitionFolder(), name);
    // The job's own guess goes before the tool's, and the first file that loads ends the search.
    for (const QString& path : {fromJob, fromTool}) {
        if (!path.isEmpty() && guessTransform.LoadFromCSVFile(path)) {
            haveGuess = true;
            context.AddLogEntry(QStringLiteral("Loaded instrument transform guess from: %1").arg(path));
            return true;
        }
    }
    context.AddLogEntry(
        QStringLiteral("Failed (non-critical error) to load instrument transform guess from: %1")
            .arg(fromTool));
    // A missing guess is no error: `haveGuess` stays false and Start leaves the instrument
    // unaimed.
    return true;
}

bool ProcLocate::Activate() {
    // A tool phase locate takes over from the IML locate, a measure-only revaluation step from the
    // step that located the balls; other locates keep what LoadData gave them.
    if (!imlPhase && !reValueStep) {
        const ProcLocate* iml = context.StepAs<ProcLocate>(context.imlLocateStep);
        // The second test keeps a step from taking over its own balls, should the context's index
        // name this very step.
        if (iml && iml != this) {
            TakeUsedBalls(iml->points);
            if (iml->overrideActive) {
                // The tool surface is located on the balls as the overridden IML locate measured them,
                // and only on those: a file an earlier job of the tool left (this job's write
                // failed) would place the tool phase on another locate.
                const QString path = context.Paths().overrideNominalsFile();
                // Cleared first, so a refusal from an earlier activation does not outlive a file
                // that matches now.
                overrideNominalsRefused.clear();
                if (!OverrideNominalsFromLocate(iml->points, path))
                    overrideNominalsRefused = path;
                else if (points.loadNominals(path))
                    context.AddLogEntry(QStringLiteral(
                        "TOOL Locate step - using measured points from IML step for the nominals."));
                else
                    context.AddLogEntry(
                        QStringLiteral("Unable to load OVERRIDE 'nominal' points from IML Step: %1")
                            .arg(path));
            }
        }
    } else if (reValueStep && measureOnly && context.toolReValue) {
        if (const ProcLocate* balls = context.StepAs<ProcLocate>(context.toolReValue->ballStep)) {
            // Both transforms are set to the located one, and `haveGuess` makes Start aim at the
            // first ball with it.
            locateTransform = balls->locateTransform;
            guessTransform = balls->locateTransform;
            haveGuess = true;
        }
    }
    return true;
}

bool ProcLocate::Start() {
    if (!overrideNominalsRefused.isEmpty()) {
        const QString text =
            QStringLiteral("The override nominals %1 do not hold the tooling balls this job's IML locate was "
                           "accepted on, so the tool phase cannot be located on them.\nThe process ends.  "
                           "Revalue the tool, then measure this job again from its IML phase.")
                .arg(overrideNominalsRefused);
        context.AddLogEntry(text);
        context.ShowMessage(text, QMessageBox::Ok, QMessageBox::Warning);
        // A false from Start makes the window finish as rejected, so no ball is measured on the
        // wrong nominals.
        return false;
    }
    guessSeeded = false;
    SelectRow(0);
    context.AddLogEntries(LocateStartLines(Tolerances(*context.settings)));
    if (haveFit) {
        // Back in this step, or the tool phase after the IML locate: start from the located transform.
        guessTransform = context.instrumentToPart;
        haveGuess = true;
        // The old fit is used up as the new guess. Until a new fit exists the list shows asterisks
        // in place of errors that belong to the former one.
        haveFit = false;
        autoMode = true;
        if (DMain* window = Window())
            window->UpdateActionButtons();
    }
    if (haveGuess) {
        locateTransform = guessTransform;
        PointAt(0);
    }
    // Comes last because the text depends on the mode and the selected row, both settled above.
    UpdatePrompt(true);
    return true;
}

void ProcLocate::OnAction(int action) {
    // Is -1 without a selection or a window. Measure then does nothing, while Point At asks for a
    // selection.
    const int row = SelectedRow();
    switch (action) {
    case 1:
        if (row >= 0)
            MeasureHere(row);
        break;
    case 2:
        if (row >= 0)
            PointAt(row);
        else
            context.ShowMessage(QStringLiteral("Please select a point first."));
        break;
    case 3:
        EvaluateFit(false);
        // The evaluation can change the mode and whether the override is offered, and the captions
        // depend on both.
        if (DMain* window = Window())
            window->UpdateActionButtons();
        break;
    case 4:
        OverrideTolerances();
        break;
    default:
        break;
    }
}

void ProcLocate::FillList(MainList& list) {
    list.SetRedraw(false);
    const int selected = list.GetSelectedRow();
    list.DeleteAllItems();
    for (int i = 0; i < points.GetSize(); ++i) {
        const LocPoint* p = points.GetAt(i);
        QString state;
        // The current status goes before `measuredOnce`: a ball measured once whose repeat failed
        // reads as failed, not as due for re-measuring.
        if (p->status == LocPoint::kMeasured)
            state = p->ignoreInFit ? QStringLiteral("Ignored") : QStringLiteral("Measured");
        else if (p->status == LocPoint::kFailed)
            state = QStringLiteral("- FAILED -");
        else if (p->measuredOnce)
            state = QStringLiteral("- Re-Measure -");
        QString error;
        // An error means something only against a fit. A measured ball shows asterisks before one;
        // afterwards a delta of (0.003, 0.004, 0) has length 0.005 and shows as 0.0050. A
        // measure-only step makes no fit and leaves the column empty.
        if ((p->status == LocPoint::kMeasured || p->measuredOnce) && !measureOnly)
            error = haveFit ? FixedText(p->delta.Length(), 4) : QStringLiteral("  ***   ");
        const int row = list.AddRow({p->name, state, error});
        list.topLevelItem(row)->setData(0, Qt::UserRole, i);
    }
    list.SelectRow(selected);
    list.SetRedraw(true);
}

bool ProcLocate::GetAction1Caption(QString& caption) {
    caption = QStringLiteral("Measure");
    // The result says whether the button is offered. Measuring and aiming by hand are withheld in
    // automatic mode, though the caption is filled in either way.
    return !autoMode;
}

bool ProcLocate::GetAction2Caption(QString& caption) {
    caption = QStringLiteral("Point At");
    return !autoMode;
}

bool ProcLocate::GetAction3Caption(QString& caption) {
    caption = QStringLiteral("Auto Mode");
    return true;
}

bool ProcLocate::GetAction4Caption(QString& caption) {
    caption = QStringLiteral("Override Tolerances");
    // Offered only while the flag is set, so the operator cannot reach the override by button at
    // other times.
    return overrideOffered;
}

void ProcLocate::UpdatePrompt(bool show) {
    DMain* window = Window();
    if (!window)
        return;
    // Set even when the prompt itself is being hidden. A fit out of tolerance takes precedence
    // over the last ball's failure, and an empty failure text clears the line.
    window->statusLine2->setText(
        fitOutOfTolerance
            ? QString::asprintf("Fit is out of tolerance. (RMS %.4f, Max %.4f) Prompting for re-measure.",
                                fitRms, fitMax)
            : lastFailure);
    if (!show) {
        window->statusLine1->clear();
        window->statusLine1->SetDefaultBkColor();
        return;
    }
    window->statusLine1->SetBkColor(QColor(200, 200, 0));
    const int row = SelectedRow();
    // Automatic mode needs no selected ball, so it is tested before the row. By hand, the row
    // serves as an index into `points`, which works because FillList adds one row per ball in
    // order.
    if (autoMode)
        window->statusLine1->setText(QStringLiteral("Press Auto Measure when ready."));
    else if (row >= 0 && row < points.GetSize())
        window->statusLine1->setText(QStringLiteral("Drive to %1, use F8 to autofocus, then hit MEASURE.")
                                         .arg(points.GetAt(row)->name));
    else
        window->statusLine1->setText(QStringLiteral("Select a point in the list"));
}

double ProcLocate::BallRadius() const {
    // The setting holds a diameter while the run wants a radius: 0.5 gives 0.25.
    return context.settings->locateToolingBallDiameter / 2.0;
}

int ProcLocate::SelectedRow() const {
    DMain* window = Window();
    return window ? window->mainList->GetSelectedRow() : -1;
}
