#pragma once
// "Check Tooling Balls for Drift": after a scan, the balls that located the instrument before it
// are measured again where they were then. Within the limits the scan's files and the drift
// measurements are written and the process goes on. Beyond them the instrument is located again
// from these measurements and the scan is repeated once, from scratch; a second failure, or a
// relocation that fails, ends the process.
//
// The judgement and the relocation fit run without windows (DriftEvaluation, DriftRelocation);
// this step measures the balls and acts on the verdict.

#include "job/JobPaths.h"
#include "points/LocPointList.h"
#include "process/ProcStep.h"

class ProcLocate;
class ProcScan;

class ProcDrift : public ProcStep {
public:
    explicit ProcDrift(ActionWrapper& context);

    int locateIndex = 0; // the locate step whose balls are checked; its scan step follows it
    LocPointList points; // the balls under test; previousMeasured is each ball's reference
    bool relocated = false;
    bool secondPassDone = false;

    // Takes over the balls the locate measured and fitted, their centres as the reference; after a
    // relocation the relocated balls stay.
    bool Activate() override;
    bool Start() override;
    void OnAction(int action) override; // 1 "Measure": measure the missing balls and judge again
    void FillList(MainList& list) override;
    bool GetAction1Caption(QString& caption) override;

    // Measures every ball not measured in this check (never, or failed) at its reference; true
    // when at least one was measured.
    bool measureBalls();
    void evaluateDrift();
    // Locates the instrument from this check's balls; true when the fit was within the tool's
    // size-class tolerances (the context's transform and the references are then new).
    bool relocate();

private:
    void PassPath();
    void StoppedByOperator();
    void RecordPhaseComplete(const JobPaths& paths, const QString& date);
    void FailurePath();
    // Logs and shows `text`, then ends the process as failed.
    void EndProcess(const QString& text);
    void ClearStatusLines();
    JobPhase Phase() const;
    ProcLocate* LocateStep() const;
    ProcScan* ScanStep() const;
};
