#pragma once
// A station context on its own temporary data root, the instrument simulator serving over
// loopback in this process, a scripted modal runner, and a process window with its operator.
// Time scale 0: every wait returns at once.

#include "OperatorRobot.h"
#include "app/ActionWrapper.h"
#include "steps/DMain.h"
#include "zel/ZelWindows.h"

#include "SimServer.h"

#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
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

// The simulator with the demo scene (no instrument delays) on an ephemeral loopback port, and the
// demo data root for it written into `dataRoot` (the demo's own files in `demoFolder`); null, with
// the reason in `error`, when either fails.
std::unique_ptr<SimServer> StartDemoInstrument(const QString& demoFolder, const QString& dataRoot,
                                               QString& error);

class StepsFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the simulator with the demo scene (no instrument delays) on an ephemeral port.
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

    // A plan as the job entry window builds it (thickness or revaluation) for a pre-comp job of
    // user "Ann", its steps' data loaded.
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
    ScriptedModalRunner runner;
    std::unique_ptr<SimServer> sim;
    std::unique_ptr<ActionWrapper> context;
    std::unique_ptr<DMain> window;
    std::unique_ptr<OperatorRobot> robot;

private:
    std::unique_ptr<QTcpSocket> refusingPort;
};
