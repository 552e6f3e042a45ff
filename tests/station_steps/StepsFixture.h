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
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

class QTcpSocket;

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

class StepsFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the simulator with the demo scene (no instrument delays) on an ephemeral port.
    void StartInstrument();
    // The same with a scene of the test's own (its time scale is set to 0).
    void StartInstrument(SimScene scene);
    // Injects a simulator fault, as the control channel would ({"kind":"opCheckFail",...}).
    void InjectFault(const QJsonObject& fault);
    quint16 InstrumentPort() const;

    QString ConnectionFilePath() const { return root + "radar connection.csv"; }
    void WriteConnectionFile(const QStringList& lines);
    QStringList ReadConnectionFile() const;
    // A loopback port that nothing answers on.
    static quint16 DeadPort();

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
};
