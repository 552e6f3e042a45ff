#pragma once
// "Measure Tooling Balls" (and the revaluation's "Measure T1 and T2 Points", which only
// measures): the operator measures tooling balls by hand, the instrument measures the rest, and the
// fit of measured onto nominal centres locates the instrument on the tool.
//
// By hand: the beam is pointed at a ball from the transform guess when there is one; otherwise the
// operator steers it with the video pane (click, arrow keys, F8 to focus) and presses "Measure".
// The first accepted ball corrects the guess's translation; after the third the fit is judged
// (LocateFit) and the remaining balls are measured automatically. A flip test runs once per
// process, before the first ball. A locate that fails its tolerances may be overridden by a named
// operator ("Override Tolerances"); each override is counted per tool.
//
// The fit, its judgement, the files of an accepted locate and the automatic ball pass run without
// windows (LocateFit, LocateFiles, LocateBallPass); this class binds them to the instrument and the
// process window.

#include "locate/LocateFit.h"
#include "process/ProcStep.h"
#include "zel/ZelGeometry.h"

#include <memory>

class Instrument;
class InstrumentReading;
struct BallRun;

class ProcLocate : public ProcStep, public LocateFit {
public:
    explicit ProcLocate(ActionWrapper& context);
    ~ProcLocate() override;

    bool haveGuess = false; // guessTransform holds a usable starting transform
    Transform guessTransform;
    bool guessSeeded = false;   // the first measured ball of this run corrected the guess
    bool autoMode = false;      // waiting for "Auto Mode"; "Measure" and "Point At" hidden
    bool guessRejected = false; // a ball lay too far from where the guess put it: no more pointing
    QString savedBallFile;      // the measurement file name the accepted locate wrote to the job, or empty
    QString overrideNominalsRefused; // override nominals that are not this job's IML locate's: Start ends
    QString lastFailure;             // why the last ball measurement failed, shown under the prompt
    Vector pointedAt;                // instrument-frame point the beam was last sent to by PointAt

    // Nominals from the tool definition; the guess from the job's record folder, else the tool
    // definition folder.
    bool LoadData(QStringList& errors) override;
    // The tool-phase step takes the balls the IML locate used (or, after an override there, the
    // override nominals); "Measure T1 and T2 Points" takes the revaluation locate's transform.
    bool Activate() override;
    bool Start() override;
    void OnAction(int action) override;
    void FillList(MainList& list) override;
    bool GetAction1Caption(QString& caption) override; // "Measure", not in auto mode
    bool GetAction2Caption(QString& caption) override; // "Point At", not in auto mode
    bool GetAction3Caption(QString& caption) override; // "Auto Mode"
    bool GetAction4Caption(QString& caption) override; // "Override Tolerances", while offered

    // Sends the beam to the ball of `row` as the current transform predicts it.
    void PointAt(int row);
    // Measures the ball the beam is on for `row` (the flip test first while it is pending).
    void MeasureHere(int row);
    // Takes a measurement for `row`: measured and refitted, or failed below the quality threshold.
    void AcceptMeasurement(int row, const InstrumentReading& reading);
    // Measures every ball not measured yet where the transform predicts it; true when at least
    // one was accepted.
    bool AutoMeasure();
    // Status lines: the out-of-tolerance line, and with `show` the operator's next move.
    void UpdatePrompt(bool show);
    // Judges the fit and acts on the verdict. False from "Auto Mode" and after the third manual
    // ball: the remaining balls are measured automatically first. True from the override and after
    // a failed manual measurement.
    void EvaluateFit(bool afterOverrideOrFailure);
    // Front and back sights of a target must agree; one repeat when they do not.
    bool RunFlipTest();
    // The flip test of this process, while it is pending: true when it passed now or earlier. A
    // failure shows `failure` and leaves it pending. After passing, the beam goes back to `aimBack`
    // when given.
    bool FlipTestDone(const QString& failure, const Vector* aimBack);
    // "Override Tolerances".
    void OverrideTolerances();

private:
    class WindowFollower;
    friend class WindowFollower;

    double BallRadius() const;
    bool GoodMeasurement(const InstrumentReading* reading) const;
    // The ball pass's run against `instrument`, followed by this window.
    BallRun Run(Instrument& instrument);
    // Logs the loss and offers the reconnect.
    void TellInstrumentLost(const Instrument& instrument);
    void NoteFailure(const LocPoint& ball, const QString& reason); // for the line under the prompt
    int SelectedRow() const;
    void AcceptLocate(const LocateVerdict& verdict);
    void StoppedByOperator(); // logs the Cancel, shows the prompt again
    bool Authorized(const QString& badge);

    std::unique_ptr<WindowFollower> follower;
};
