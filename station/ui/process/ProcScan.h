#pragma once
// "Scan IML Surface" / "Scan Tool Surface": measures every drive-file point of a surface along
// its normal. Start checks that every point can be seen at a usable incidence angle, then
// measures all points (a second pass retries the missed ones), evaluates missing sub-groups and
// outliers, and either finishes or lets the operator re-measure the flagged points one by one.
// The scan writes its files when the drift check that follows has passed (saveScanData), once the
// instrument is known not to have moved.
//
// The measuring loop (ScanPass), planning, checks and files run without windows; this step binds
// them to the instrument and the process window.

#include "job/JobPaths.h"
#include "measure/ScanPass.h"
#include "points/ScanPointList.h"
#include "process/ProcStep.h"
#include "zel/ZelRuntime.h"

#include <QElapsedTimer>
#include <QtGlobal>
#include <memory>

class Instrument;
class Transform;

class ProcScan : public ProcStep {
public:
    explicit ProcScan(ActionWrapper& context);
    ~ProcScan() override;

    bool repeatScan = false;    // the drift check relocated the instrument: this is the second attempt
    bool remeasureMode = false; // action 1 re-measures single flagged points
    int imlScanIndex = -1;      // tool scan of the thickness plan: the IML scan step's index
    int locateIndex = -1;       // the locate the scan is measured under
    ScanPointList points;
    ScanPass pass{points}; // the measuring, its counts and instrument time
    // What LoadData found wrong in the drive file (DriveFileProblemLines); empty when nothing.
    QStringList driveFileProblems;

    bool LoadData(QStringList& errors) override;
    bool Start() override;
    void OnAction(int action) override;
    void FillList(MainList& list) override;
    bool GetAction1Caption(QString& caption) override; // "Auto Measure" or "ReMeasure Point"
    bool GetAction2Caption(QString& caption) override; // "Stop"
    bool KeepActionEnabled(int action) override;       // "Stop" stays usable while busy
    QString RowNote(int row) const override;           // a flagged point: which check, why
    bool GuardPassed(const QString& date) override;    // the scan's four files (saveScanData)

    // Both passes of ScanPass, then the window acts on the result.
    void autoMeasure();
    void remeasureSelected();
    bool selectNextOutlier();
    void pointAt(int index);
    // 0 progress, 1 missing critical data (or stopped), 2 outliers to re-measure, 3 instrument lost.
    void showProgress(int mode);
    // The scan's four files named for `date` (JobPaths::DateText); true only when all four were written.
    bool saveScanData(const QString& date = JobPaths::Today());
    // The drift check relocated the instrument: every point unmeasured and unflagged, the
    // re-measure mode left, the second attempt shown.
    void PrepareRepeatScan();

private:
    class WindowFollower;
    friend class WindowFollower;

    // Beyond the limit: the dialog, and the process cannot go on.
    bool IncidencePreCheck();
    void FinishStep();
    // The instrument was lost: the operator may reconnect, and the locate is checked then (a drift
    // check of its balls, a relocation when they moved). True when the scan can go on.
    bool InstrumentBack();
    // True at most every 50 ms of real time: when the pass shows its point and progress.
    bool DisplayDue();
    // Shows one point's row as it is now (the whole list when it does not hold this step's rows).
    void UpdateRow(int index);
    static void FillRow(QStringList& cells, const ScanPoint& point);
    Transform PartToInstrument() const;
    // The loop's run against the context's instrument, followed by this window.
    ScanRun Run(Instrument& instrument);

    std::unique_ptr<WindowFollower> follower;
    // The outlier checks' window, shown only when a check takes longer than the notice time.
    DeferredProgress checkProgress{QString()};
    QElapsedTimer displayClock;
};
