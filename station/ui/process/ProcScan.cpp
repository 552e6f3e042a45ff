/*
 * Runs one surface scan as a step of the process window: it loads the drive file, checks the
 * incidence angles, lets the pass measure and turns the pass's result into what the operator sees
 * and may do next. LoadData fills the point list that the pass then works on, Start goes through
 * the check into autoMeasure, and the follower brings the loop's events back to the window's list
 * and status lines. Outliers switch the step into re-measure mode, in which action 1 takes one
 * flagged point at a time until none is left and the step finishes. The files are written later,
 * through GuardPassed. A lost instrument goes through InstrumentBack, which may replace the
 * context's transform, so planning and aiming read that transform anew.
 */
#include "process/ProcScan.h"

#include "RadarInstrument.h"
#include "job/ScanJournal.h"
#include "measure/LocateRecheck.h"
#include "points/DriveFileProblems.h"
#include "points/LoadProgress.h"
#include "process/ActionWrapper.h"
#include "process/DMain.h"
#include "process/MainList.h"
#include "process/ProcLocate.h"
#include "process/QueltRadar.h"
#include "scan/ScanPlanning.h"
#include "settings/QueltSettings.h"
#include "widgets/BusyCursor.h"
#include "widgets/DIncidenceAngle.h"
#include "zel/ZelNumbers.h"
#include "zel/ZelRuntime.h"
#include "zel/ZelText.h"

namespace {
const QColor kWarning(200, 200, 0);
} // namespace

ProcScan::ProcScan(ActionWrapper& context)
    : ProcStep(context), follower(std::make_unique<WindowFollower>(*this)) {
    // The column order is that of the cells in FillRow; change both together.
    AddColumn(QStringLiteral("Scan Point"), 0, 180);
    AddColumn(QStringLiteral("Status"), 0, 140);
    AddColumn(QStringLiteral("Error"), 1, 80);
}

ProcScan::~ProcScan() = default;

// Lines in `errors` do not by themselves mean failure: the VGLR_POST notice is added and loading
// goes on. Only an unreadable file or one without points returns false.
bool ProcScan::LoadData(QStringList& errors) {
    const JobPaths paths = context.Paths();
    bool postMeas = false;
    const QString path = paths.ScanDriveFile(&postMeas);
    if (postMeas)
        errors << QStringLiteral("Using VGLR_POST file for drive file.");
    std::vector<RowProblem> skipped;
    // A load that takes longer than a second (a large file, a slow share) shows its rows as they go.
    DelayedLoadProgress progress(QStringLiteral("Loading the drive file..."));
    if (!points.loadDriveFile(path, nullptr, &skipped, {context.driveFileLimits, &progress})) {
        errors << QStringLiteral("Unable to load drive file from: %1").arg(path);
        if (!points.ReadProblem().isEmpty())
            errors << points.ReadProblem();
        return false;
    }
    if (points.GetSize() == 0) {
        errors << QStringLiteral("Unable to load at least 1 point from: %1").arg(path);
        return false;
    }
    // The IML scan read the same drive file before: the tool scan holds its names once for both.
    if (const ProcScan* iml = imlPhase ? nullptr : context.StepAs<ProcScan>(imlScanIndex))
        points.ShareNamesWith(iml->points);
    // Skipped rows and duplicated names do not fail the load; they are kept apart from `errors`,
    // in driveFileProblems.
    driveFileProblems = DriveFileProblemLines(path, skipped, points.duplicatedNames());
    pass.Recount();
    context.AddLogEntry(QStringLiteral("Loaded drive file from: %1").arg(path));
    return true;
}

// False comes only from the incidence check and closes the process window. A pass that was stopped
// or lacks critical data still returns true, so the operator can press Auto Measure again.
bool ProcScan::Start() {
    pass.Recount(); // the list may have been replaced since it was loaded
    SelectRow(0);
    if (!IncidencePreCheck())
        return false;
    // Reset here and not in autoMeasure, which also runs again after a Stop or a reconnect, when
    // the time already spent still belongs to the scan.
    pass.ResetTiming();
    autoMeasure();
    return true;
}

// Needs the located transform in the context, so the locate has to come first.
bool ProcScan::IncidencePreCheck() {
    const QStringList lines =
        PointsBeyondIncidenceLimit(points, imlPhase, context.instrumentToPart, *context.settings);
    if (lines.isEmpty())
        return true;
    DIncidenceAngle dialog(lines, static_cast<int>(lines.size()), Window());
    // The record shows why the process ended before anything was measured.
    context.AddLogEntries(QStringList{dialog.caption} + lines);
    ModalRunner::Instance().RunModal(dialog);
    return false;
}

// The process window follows the loop: the pass's point and progress at the display rate (a
// point takes about a second on the instrument, but without one a repaint per point would cost
// more than the point), every measured row at once. The Stop button sets the stop flag itself, as
// a progress window's Cancel does, so this presenter never asks for a cancel.
class ProcScan::WindowFollower : public ScanObserver, public ProgressPresenter {
public:
    explicit WindowFollower(ProcScan& scan) : scan(scan) {}

    void PassStarted() override { progressShown = true; }
    // Decides once per point whether the window is drawn, and SetProgress reuses that decision.
    // SelectRow lets waiting messages run; the other branch has to do it itself, or a click on
    // Stop would wait for the next drawn point.
    void PointReached(int index) override {
        display = scan.DisplayDue();
        if (display)
            scan.SelectRow(index);
        else
            ProcessWaitingMessages();
    }
    void PointTaken(int index) override { scan.UpdateRow(index); }
    // Draws the last counts when the display rate held them back. With three points reached at 0,
    // 20 and 40 ms only the first is drawn, so the final progress would otherwise stay unseen.
    void PassCompleted() override {
        if (!progressShown)
            scan.showProgress(0);
    }

    void Show(const QString&) override {}
    void SetMessage(const QString&) override {}
    // The numbers passed in are ignored, because showProgress reads the counts from the pass.
    void SetProgress(int, int) override {
        progressShown = display;
        if (display)
            scan.showProgress(0);
    }
    bool CancelRequested() const override { return false; }
    void Close() override {}

private:
    ProcScan& scan;
    bool display = true;
    bool progressShown = true;
};

// Built anew for each use, so a transform replaced by InstrumentBack reaches the next measurement.
// `instrument` has to outlive the run. The IML points stay null in the IML phase and when the plan
// has no IML scan step.
ScanRun ProcScan::Run(Instrument& instrument) {
    const ProcScan* iml = imlPhase ? nullptr : context.StepAs<ProcScan>(imlScanIndex);
    return {.instrument = instrument,
            .settings = *context.settings,
            .instrumentToPart = context.instrumentToPart,
            .imlPhase = imlPhase,
            .log = &context,
            .observer = follower.get(),
            .progress = follower.get(),
            .imlPoints = iml ? &iml->points : nullptr,
            .journal = context.Journal(Phase()),
            .checkProgress = &checkProgress};
}

void ProcScan::autoMeasure() {
    RadarInstrument instrument(context.radar.get());
    // Only Outliers leaves the switch and reaches the code below; every other result is dealt with
    // in its case and returns.
    switch (pass.Run(Run(instrument))) {
    case ScanPass::Result::Stopped:
        // A Stop, or a Cancel of the checks: the points as measured, nothing judged.
        showProgress(1);
        return;
    case ScanPass::Result::MissingCritical:
        showProgress(1);
        return;
    case ScanPass::Result::Finished:
        FinishStep();
        return;
    case ScanPass::Result::Outliers:
        break;
    case ScanPass::Result::InstrumentLost:
        // The nested call handles its own result completely, so nothing may follow it here but the
        // return.
        if (InstrumentBack())
            autoMeasure(); // the points not yet measured, the one that failed first
        else
            showProgress(3);
        return;
    }
    // Set before the buttons are updated, since GetAction1Caption reads it to choose the caption.
    remeasureMode = true;
    DMain* window = Window();
    if (window)
        window->UpdateActionButtons();
    showProgress(2);
    // Row by row, not the list anew: at a hundred thousand points a refill takes seconds, and only
    // the flagged rows change.
    for (int i = 0; i < points.GetSize(); ++i)
        UpdateRow(i);
    selectNextOutlier();
}

// A true answer restarts the clock, so ask once per point. Calls at 0, 30 and 60 ms give true,
// false, true; the next is due from 110 ms. The first call is due because the clock is not yet
// running.
bool ProcScan::DisplayDue() {
    constexpr qint64 kDisplayMs = 50;
    if (displayClock.isValid() && displayClock.elapsed() < kDisplayMs)
        return false;
    displayClock.start();
    return true;
}

void ProcScan::remeasureSelected() {
    DMain* window = Window();
    const int row = window ? window->mainList->GetSelectedRow() : -1;
    if (row < 0 || row >= points.GetSize()) {
        FinishStep();
        return;
    }
    ScanPoint& point = *points.GetAt(row);
    // Marked before measuring: selectNextOutlier passes over marked points, so a point that is
    // still an outlier afterwards is not offered again and the step can end.
    point.remeasured = true;
    RadarInstrument instrument(context.radar.get());
    if (pass.MeasurePlanned(Run(instrument), row,
                            PlanScanPoint(point, imlPhase, PartToInstrument(), *context.settings)) ==
        ScanPass::Outcome::InstrumentLost) {
        if (!InstrumentBack())
            showProgress(3);
        return; // "ReMeasure Point" measures it once the instrument is back
    }
    if (selectNextOutlier())
        showProgress(2);
    else
        FinishStep();
}

// Searches from the top each time. With rows 2 and 5 flagged and row 2 re-measured, it selects row
// 5 and aims at it; after that one it returns false and the caller finishes the step.
bool ProcScan::selectNextOutlier() {
    for (int i = 0; i < points.GetSize(); ++i) {
        const ScanPoint& point = *points.GetAt(i);
        if (!point.outlier || point.remeasured)
            continue;
        SelectRow(i);
        pointAt(i);
        return true;
    }
    return false;
}

void ProcScan::pointAt(int index) {
    if (index < 0 || index >= points.GetSize())
        return;
    const BusyCursor busy;
    // The aim point is worked out in the instrument's frame, then turned from XYZ inches into the
    // reading the radar is positioned by.
    const Vector reading =
        CRadar::XYZInchesToTYMeas(ScanAimPoint(*points.GetAt(index), imlPhase, PartToInstrument()));
    // A missing radar counts as a failed aim. The operator gets a message and the row stays
    // selected.
    if (!context.radar || !context.radar->SetPosition(reading))
        context.ShowMessage(QStringLiteral("Failed point at"));
}

void ProcScan::OnAction(int action) {
    if (action == 1) {
        if (remeasureMode) {
            remeasureSelected();
        } else {
            showProgress(0);
            autoMeasure();
        }
    } else if (action == 2) {
        // Only raises the flag; the running pass ends by itself and autoMeasure then receives
        // Stopped.
        StopNow = true;
        showProgress(1);
    }
}

void ProcScan::showProgress(int mode) {
    DMain* window = Window();
    if (!window)
        return;
    const int total = points.GetSize();
    const int measured = pass.measuredCount;
    // Widened to 64 bits because measured * 100 would overflow an int above 21,474,836 points. The
    // division cuts off: 2 of 3 gives 66%. An empty list gives 0 instead of a division by zero.
    const int percent = total > 0 ? static_cast<int>(static_cast<qint64>(measured) * 100 / total) : 0;
    const int remaining = total - measured;
    QString line1 = QString::asprintf("Measured %d of %d points (%d%%).  %d remaining.", measured, total,
                                      percent, remaining);
    if (repeatScan)
        line1 += QStringLiteral(" ** SECOND ATTEMPT **");
    QString line2 = QStringLiteral("Time Elapsed: %1, Time Remaining: %2")
                        .arg(StringHelper::GetTimeIntervalString(pass.measureSeconds),
                             StringHelper::GetTimeIntervalString(pass.SecondsPerPoint() * remaining));
    // Modes 1 to 3 replace the time line with an instruction; mode 0 leaves it.
    if (mode == 1)
        line2 = QStringLiteral("Missing critical scan data.  Check surface and press Auto Measure.");
    else if (mode == 3)
        line2 = QStringLiteral("Instrument connection lost.  Press %1 to reconnect and go on.")
                    .arg(remeasureMode ? QStringLiteral("ReMeasure Point") : QStringLiteral("Auto Measure"));
    else if (mode == 2)
        line2 = QStringLiteral("Outliers Detected.  Check highlighted point, and press ReMeasure");
    window->statusLine1->setText(line1);
    if (mode == 0)
        window->statusLine1->SetDefaultBkColor();
    else
        window->statusLine1->SetBkColor(kWarning);
    window->statusLine2->setText(line2);
    window->statusLine2->SetDefaultBkColor();
}

// OUTLIER takes precedence over Measured. The error cell stays empty for a point neither measured
// nor flagged, so its number is not mistaken for a result.
void ProcScan::FillRow(QStringList& cells, const ScanPoint& point) {
    cells = {point.name,
             point.outlier ? QStringLiteral("OUTLIER")
                           : (point.status ? QStringLiteral("Measured") : QString()),
             point.status || point.outlier ? FixedText(point.error, 4) : QString()};
}

void ProcScan::FillList(MainList& list) {
    list.SetRedraw(false);
    // Read before the rows are deleted, so the selection can be put back at the end.
    const int selected = list.GetSelectedRow();
    list.DeleteAllItems();
    // Rows go in by the thousand: the list measures a batch in one pass (a row at a time costs
    // seconds at a hundred thousand points), and the windows stay alive between batches.
    constexpr int kBatch = 1000;
    QElapsedTimer turn;
    turn.start();
    QList<QStringList> rows;
    QStringList cells;
    for (int i = 0; i < points.GetSize(); ++i) {
        FillRow(cells, *points.GetAt(i));
        rows << cells;
        // Collects until the batch is full or the last row is in. With 2500 points, batches go in
        // at rows 0, 1000 and 2000, the last holding 500.
        if (rows.size() < kBatch && i + 1 < points.GetSize())
            continue;
        list.AddRows(rows, i + 1 - int(rows.size()));
        rows.clear();
        if (turn.elapsed() >= ProgressTicker::kIntervalMs) {
            ProcessWaitingMessages();
            turn.start();
        }
    }
    list.SelectRow(selected);
    list.SetRedraw(true);
}

void ProcScan::UpdateRow(int index) {
    DMain* window = Window();
    if (!window)
        return;
    MainList& list = *window->mainList;
    // A row count equal to the point count is taken as the sign that the list shows this step;
    // otherwise, or without an item, the whole list is filled.
    QTreeWidgetItem* item = list.GetItemCount() == points.GetSize() ? list.topLevelItem(index) : nullptr;
    if (!item) {
        FillList(list);
        return;
    }
    QStringList cells;
    FillRow(cells, *points.GetAt(index));
    // Starts at 1 because measuring does not change the name in column 0.
    for (int column = 1; column < cells.size(); ++column)
        if (item->text(column) != cells[column]) // a cell set again is measured again by the list
            item->setText(column, cells[column]);
}

QString ProcScan::RowNote(int row) const {
    if (row < 0 || row >= points.GetSize() || !points.GetAt(row)->outlier)
        return {};
    return points.GetAt(row)->outlierReason;
}

bool ProcScan::GetAction1Caption(QString& caption) {
    caption = remeasureMode ? QStringLiteral("ReMeasure Point") : QStringLiteral("Auto Measure");
    return true;
}

bool ProcScan::GetAction2Caption(QString& caption) {
    caption = QStringLiteral("Stop");
    return true;
}

// Action 1 is not kept, so a second pass cannot be started from the messages handled during a
// running one.
bool ProcScan::KeepActionEnabled(int action) {
    return action == 2;
}

bool ProcScan::saveScanData(const QString& date) {
    return pass.SaveFiles(context.Paths(), imlPhase, date, &context);
}

bool ProcScan::GuardPassed(const QString& date) {
    return saveScanData(date);
}

// The journal restarts along with the cleared points, so that it does not keep measurements from
// before the relocation.
void ProcScan::PrepareRepeatScan() {
    pass.ClearMeasurements();
    if (ScanJournal* journal = context.Journal(Phase()))
        journal->Restart();
    repeatScan = true;
    remeasureMode = false;
}

bool ProcScan::InstrumentBack() {
    if (!context.InstrumentLost(pass.lostReason))
        return false;
    const ProcLocate* locate = context.StepAs<ProcLocate>(locateIndex);
    // Without a locate step there are no balls to check, and the scan goes on under the present
    // transform.
    if (!locate)
        return true;
    RadarInstrument instrument(context.radar.get());
    const LocateRecheck recheck = RecheckLocate(locate->points, DriftBallRun(instrument), *context.settings);
    switch (recheck.verdict) {
    case LocateRecheck::Verdict::Holds:
        return true;
    case LocateRecheck::Verdict::Relocated:
        // Points measured before keep the part-frame positions of the pose they were taken in.
        context.instrumentToPart = recheck.instrumentToPart;
        return true;
    case LocateRecheck::Verdict::NotLocated:
        context.ShowMessage(
            QStringLiteral("The instrument was moved while it was disconnected and could not be "
                           "located from its tooling balls.\nExit; the next launch continues this "
                           "scan after a new locate (every point measured is kept)."),
            QMessageBox::Ok, QMessageBox::Warning);
        return false;
    case LocateRecheck::Verdict::Stopped:
        return false;
    }
    return false;
}

void ProcScan::FinishStep() {
    if (DMain* window = Window())
        window->NextStep();
}

// The `!` is the Transform's own operator, giving the opposite direction, not a logical test.
// Worked out on each call, so it follows a relocation.
Transform ProcScan::PartToInstrument() const {
    return !context.instrumentToPart;
}
