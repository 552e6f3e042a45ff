#pragma once
// Drives one process window through a list of stages, as an operator at the station would: each
// stage expects a step of the plan on screen, does what the step asks for (signing, steering the
// beam onto a ball, pressing the buttons on screen), lets the simulator do to the job what the
// stage plans (a dirty ball, a moved instrument, the part taken off) and prints one line.
//
// A stage returns false, with the reason, when the station did something the walkthrough did not
// expect; the walkthrough then stops the process with Exit. New steps of a plan join as new
// stages: a stage for the step, placed where the step runs.

#include "OperatorRobot.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class ActionWrapper;
class DMain;
class ProcScan;
class SimControl;
class WalkthroughRunner;

// Lets the station work (its events run) until `done` holds or `seconds` of real time pass; false
// on time out.
bool WaitForStation(const std::function<bool()>& done, double seconds);

class ProcDrift;

class ProcessDriver {
public:
    using Say = std::function<void(const QString& line)>;
    using OnScreen = std::function<void(QWidget& window, const QString& name)>;

    // `onScreen` (may be empty) sees the window before each stage, as the screenshots do.
    ProcessDriver(DMain& window, SimControl& sim, WalkthroughRunner& runner, Say say,
                  const QString& screenshotFolder, OnScreen onScreen = {});

    struct Stage {
        QString name; // for the failure line
        std::function<bool(ProcessDriver&, QString& reason)> run;
    };
    // Opens the window and runs the stages in order; false, with the failing stage's reason
    // printed, at the first stage that fails (the window is then closed with Exit).
    bool Run(const std::vector<Stage>& stages);

    // The stages.
    // "Laser Radar Operational Checks" ran from the window's start: both checks passed.
    bool OperationalChecks(QString& reason);
    // Signs every instruction of the checklist on screen.
    bool SignChecklist(QString& reason);
    // The balls the locate asks for are steered onto with the video pane and measured by hand,
    // then the rest automatically ("Auto Mode" when the step offers it).
    bool Locate(QString& reason);
    // Re-measures every point the scan flags; `beforeLast` runs just before the last one (what
    // happens to the instrument between the scan and its drift check).
    bool Scan(const std::function<bool(QString& reason)>& beforeLast, QString& reason);
    // The drift check after the scan passed, with `missed` balls not measured.
    bool DriftPassed(int missed, QString& reason);
    // The drift check after the scan failed, relocated the instrument and started the scan again.
    bool DriftRelocated(QString& reason);
    // At the pre-tool checklist: the part comes off the tool (the simulator's control).
    bool RemovePart(QString& reason);
    // At the pre-tool checklist: the operator leaves with Exit; the IML phase stays recorded.
    bool ExitAtToolPhase(QString& reason);
    // Exit at the first checklist of the process (a job only opened, not measured).
    bool ExitAtFirstChecklist(QString& reason);
    // "Analyze Measurements to Compute Thickness": the report is written, "Export PDF" writes its
    // PDF beside it, then "Done".
    bool Results(QString& reason);
    // "Measure T1 and T2 Points": measured automatically, aimed by the located transform.
    bool MeasureTargets(QString& reason);
    // "Confirm Results and Update Tool File": the registration succeeded; "Apply new TB" installs
    // the revalued balls.
    bool ApplyReValuedBalls(QString& reason);
    // The plan has run to its end and the window closed with OK.
    bool ProcessFinished(QString& reason);

    // Simulator actions planned for `beforeLast`.
    // The next two measurements of the last ball the IML drift check will measure fail.
    bool DirtyBallForDrift(QString& reason);
    // The instrument moves by `translation` inches on its stand.
    bool MoveInstrument(double translation, QString& reason);

    ActionWrapper& Context() const;
    // The points the last scan stage re-measured, by name.
    const QStringList& LastFlagged() const { return lastFlagged; }
    // What the results stage saw: the report's path and its two summary lines (empty before).
    struct ThicknessSeen {
        QString report, pdf;
        QStringList summary;
    };
    const ThicknessSeen& Thickness() const { return thickness; }

private:
    // The current step is a `T` named `caption` (empty: any name); its index, or -1 with the reason.
    template <class T> int ExpectStep(const QString& caption, QString& reason);
    // Lets the station work until the current step is a `T` or the window closed, at most `seconds`.
    template <class T> void WaitForStep(double seconds);
    QString Situation() const; // where the process stands, for a failure line
    // The drift check that guards the last scan, found by its mark in the plan; null when none does.
    const ProcDrift* DriftOfLastScan() const;
    // A picture of the window named after its step, unless the window shows what the last one
    // did; with a `suffix` always, named with it.
    void Screenshot(const QString& suffix = QString());
    // A picture of a step met between the stages, once per step.
    void PictureInPassing();
    QString ShotName() const; // "process-<step>-<caption>"

    DMain& window;
    OperatorRobot robot;
    SimControl& sim;
    WalkthroughRunner& runner;
    Say say;
    QString screenshotFolder;
    OnScreen onScreen;
    QString lastShot, lastShotState;
    int lastShotStep = -1;
    QStringList shotNames, passingNames;
    QString dirtyBall;      // the ball DirtyBallForDrift made fail
    int lastScanIndex = -1; // the scan of the last scan stage; its drift check follows it
    QStringList lastFlagged;
    ThicknessSeen thickness;
};
