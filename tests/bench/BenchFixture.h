#pragma once
// A bench dialog wired to an in-process simulator over loopback, through a relay that records the
// requests reaching the instrument. Waits run at time scale 0; every modal dialog and message box
// goes through a scripted runner.

#include "ProtocolTap.h"
#include "RadbenchDlg.h"
#include "RefusingPort.h"
#include "SimDemo.h"
#include "SimServer.h"

#include "zel/ZelWindows.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

class BenchFixture : public ::testing::Test {
public: // the cases of a table reach the fixture through these
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Presses a button of `dialog` and returns the log lines it added, oldest first, each checked
    // for its time stamp and returned without it.
    QStringList Click(CRadbenchDlg& dialog, int id);
    QStringList Click(int id) { return Click(*dialog, id); }
    void SetText(CRadbenchDlg& dialog, int id, const QString& text);
    void SetText(int id, const QString& text) { SetText(*dialog, id, text); }
    // Points Host and Port at the relay and presses Initialize() and Connect().
    void ConnectBench(CRadbenchDlg& dialog);
    // Runs one simulator control operation in process ("sim.InjectFault", ...).
    void Control(const QString& op, const QJsonObject& params = {});
    void InjectFault(const QJsonObject& fault) { Control("sim.InjectFault", {{"fault", fault}}); }
    // The instrument reading of a tool-frame point.
    Vector ReadingOf(const Vector& toolPoint) const;
    // Runs waiting events until `done` holds, for at most a few seconds.
    static bool WaitFor(const std::function<bool()>& done);

    SimScene scene;
    std::unique_ptr<SimServer> server;
    std::unique_ptr<ProtocolTap> tap;
    std::unique_ptr<ScriptedModalRunner> runner;
    std::unique_ptr<CRadbenchDlg> dialog;
    std::unique_ptr<RefusingPort> refusing; // a port that refuses connections, while a case needs one
};

// Turns an expected log line into a pattern: %N a "%0.4f" number, %F a "%f" number, %D an integer,
// %B "TRUE" or "FALSE", %S any text; everything else literally.
QString LinePattern(const QString& expected);
// Checks `lines` against the expected lines one by one.
::testing::AssertionResult LinesMatch(const QStringList& lines, const QStringList& expected);
