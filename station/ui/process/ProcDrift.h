#pragma once
// "Check Tooling Balls for Drift": after a scan, the balls that located the instrument before it
// are measured again where they were then. Within the limits the scan's files and the drift
// measurements are written and the process goes on. Beyond them the instrument is located again
// from these measurements and the scan is repeated once, from scratch; a second failure, or a
// relocation that fails, ends the process.
//
// The measuring and the judgement (DriftCheck), and the relocation fit (DriftRelocation) run
// without windows; this step binds them to the instrument and the window and acts on the verdict.
// The plan's marks name the locate and the scan it guards (PlanRow).

#include "job/JobPaths.h"
#include "measure/DriftCheck.h"
#include "points/LocPointList.h"
#include "process/ProcStep.h"

#include <memory>

class ProcLocate;
class ProcScan;

class ProcDrift : public ProcStep {
public:
    explicit ProcDrift(ActionWrapper& context);
    ~ProcDrift() override;

    int locateIndex = -1; // the locate step whose balls are checked
    int scanIndex = -1;   // the scan step this check guards: it writes its files when the check passes
    LocPointList points;  // the balls under test; previousMeasured is each ball's reference
    DriftCheck check{points};
    bool relocated = false;

    // Takes over the balls the locate measured and fitted, their centres as the reference; after a
    // relocation the relocated balls stay.
    bool Activate() override;
    bool Start() override;
    void OnAction(int action) override; // 1 "Measure": measure the missing balls and judge again
    void FillList(MainList& list) override;
    bool GetAction1Caption(QString& caption) override;

    // Measures the balls (DriftCheck) and acts on the verdict.
    void evaluateDrift();
    // Locates the instrument from this check's balls; true when the fit was within the tool's
    // size-class tolerances (the context's transform and the references are then new).
    bool relocate();

private:
    class WindowFollower;
    friend class WindowFollower;

    void PassPath();
    void StoppedByOperator();
    void RecordPhaseComplete(const JobPaths& paths, const QString& date);
    void FailurePath();
    // Logs and shows `text`, then ends the process as failed.
    void EndProcess(const QString& text);
    void ClearStatusLines();
    ProcLocate* LocateStep() const;
    ProcScan* ScanStep() const;

    std::unique_ptr<WindowFollower> follower;
};
