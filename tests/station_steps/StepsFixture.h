#pragma once
// A station context on its own temporary data root, the instrument simulator serving over
// loopback in this process, a scripted modal runner, and a process window with its operator.
// Time scale 0: every wait returns at once.

#include "OperatorRobot.h"
#include "RefusingPort.h"
#include "process/ActionWrapper.h"
#include "process/JobEntry.h"
#include "process/DMain.h"
#include "zel/ZelWindows.h"

#include "SimServer.h"

#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>

// Passes the instrument protocol through unchanged, except replies that a test rewrites (a value
// the simulator draws at random that a case needs exactly).
class ReplyRewriter : public QObject {
    Q_OBJECT
public:
    using Rewrite = std::function<void(QJsonObject& message)>;
    ReplyRewriter(quint16 instrumentPort, Rewrite rewrite);
    quint16 Port() const { return server.serverPort(); }

private:
    void Accept();
    QTcpServer server;
    quint16 instrumentPort;
    Rewrite rewrite;
};

// The simulator with the demo scene and its T1/T2 brackets (no instrument delays) on an ephemeral loopback port, and the
// demo data root for it written into `dataRoot` (the demo's own files in `demoFolder`); null, with
// the reason in `error`, when either fails.
std::unique_ptr<SimServer> StartDemoInstrument(const QString& demoFolder, const QString& dataRoot,
                                               QString& error);

// Where the instrument sees `ball` (range, azimuth, elevation), by the simulator's truth.
Vector TrueBallReading(SimServer& sim, const QString& ball);
// Measures `balls` tooling balls by hand at a locate waiting for "Measure", as an operator without a
// usable guess does: steers the beam with the video pane onto the selected ball where `sim` truly
// has it, then presses "Measure". Returns the prompt shown before each ball.
QStringList SteerAndMeasure(OperatorRobot& robot, SimServer& sim, int balls);

// Runs `action` once, as soon as `condition` holds while the process works (the steps let waiting
// events run between points and balls): an operator's press at the right moment, or a fault.
class When : public QObject {
public:
    When(std::function<bool()> condition, std::function<void()> action);
    bool Done() const { return done; }

private:
    void timerEvent(QTimerEvent*) override;
    std::function<bool()> condition;
    std::function<void()> action;
    bool done = false;
};

class StepsFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A fresh start inside one test (for a table of cases): window, context and simulator go, the
    // data root is emptied, the runner forgets what it saw, and everything is set up anew.
    void Restart();

    // Starts the simulator with `scene` on an ephemeral port.
    void StartInstrument();
    // Injects a simulator fault, as the control channel would ({"kind":"opCheckFail",...}).
    void InjectFault(const QJsonObject& fault);
    quint16 InstrumentPort() const;

    QString ConnectionFilePath() const { return root + "radar connection.csv"; }
    void WriteConnectionFile(const QStringList& lines);
    QStringList ReadConnectionFile() const;
    // A loopback port that refuses connections: bound by this fixture without listening, so no
    // other program can take it while the test runs (a port just closed could be).
    quint16 DeadPort();

    // The job's tool definition folder (part "PN", tool "T7").
    QString ToolDefinitionFolder() const { return root + "Part_Templates/PN/Tool Definition/"; }
    // The tool definition of `scene`'s balls: each nominal is the ball's true centre moved by its
    // offset in `offsets` (none: the true centre), as a survey that is off, or a ball knocked out of
    // place since, would give them.
    void WriteToolDefinition(const std::map<QString, Vector>& offsets = {});
    // "instrument to part transform guess.csv" in the tool definition folder.
    void WriteTransformGuess(const Transform& guess);
    // The true instrument-to-tool transform moved by `rotationDeg` about Z and `shift` (inches): a
    // guess that is that far off.
    Transform GuessOffBy(double rotationDeg, const Vector& shift) const;
    // A drive file of one point for part "PN" on the demo part's inner surface, so that the job
    // can be launched and its scans measure.
    void WriteDriveFile();
    // The job as the operator types it: part "PN", serial "S1", tool "T7", user "Ann".
    static JobEntry TypedJob();
    // Where the instrument sees the ball (range, azimuth, elevation), by the simulator's truth.
    Vector TrueReading(const QString& ball);

    // A plan as the job entry window builds it (thickness or revaluation) for a pre-comp job of
    // user "Ann", its steps' data loaded; the tool definition of `scene` and the drive file are
    // written first unless they are there.
    void BuildPlan(bool reValuePlan = false);

    // Opens the process window on the context's plan and lets it start, as the job entry window
    // does while a process runs.
    DMain& OpenWindow();
    void CloseWindow();

    // Entries of the main log in order (multi-line entries joined by "\n").
    QStringList LogEntries() const;
    bool Logged(const QString& entry) const { return LogEntries().contains(entry); }

    QTemporaryDir dir;
    QString root;
    SimScene scene; // the demo scene without instrument delays, noise on
    ScriptedModalRunner runner;
    std::unique_ptr<SimServer> sim;
    std::unique_ptr<ActionWrapper> context;
    std::unique_ptr<DMain> window;
    std::unique_ptr<OperatorRobot> robot;

private:
    std::unique_ptr<RefusingPort> refusingPort;
};
