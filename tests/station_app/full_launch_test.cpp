// A whole launch from the job entry fields: the window connects to the simulator from the stored
// address, the operational checks pass, the operator signs the checklists and, with no transform
// guess, steers the beam onto three tooling balls with the video pane; the rest are measured
// automatically, and the tool phase locates from the IML result.
#include "StationFixture.h"

#include "OperatorRobot.h"
#include "SimDemo.h"
#include "SimServer.h"
#include "StepsFixture.h"
#include "app/JobEntry.h"
#include "app/ProcessPlans.h"
#include "settings/QueltSettings.h"
#include "steps/ProcLocate.h"
#include "zel/ZelText.h"

#include <QFile>
#include <QJsonArray>
#include <QMap>

TEST_F(StationFixture, ALaunchWithoutAGuessIsSteeredByThePaneAndRunsToTheEnd) {
    QString error;
    const std::unique_ptr<SimServer> sim = StartDemoInstrument(dir.filePath("demo"), root, error);
    ASSERT_TRUE(sim) << error.toStdString();
    const SimScene scene = SimDemo::BuildScene();
    const QString toolFolder = root + "Part_Templates/QD-100/Tool Definition/";
    ASSERT_TRUE(QFile::remove(toolFolder + "instrument to part transform guess.csv"));
    // Where the operator sees each ball in the video.
    QMap<QString, Vector> seenAt;
    for (const QJsonValue& ball : sim->Instrument().Execute("sim.Truth", {}).fields.value("balls").toArray()) {
        const QJsonArray r = ball.toObject().value("reading").toArray();
        seenAt[ball.toObject().value("name").toString()] =
            Vector(r[0].toDouble(), r[1].toDouble(), r[2].toDouble());
    }
    ASSERT_TRUE(context->Initialize());
    runner.messages.clear(); // no settings file: the defaults, after their message
    context->settings->checklistPreIml = QStringList{"Clean the tool.", "Check the part, \"twice\"."};
    context->settings->checklistPreTool = QStringList{"Remove the part."};

    JobEntry entry;
    entry.partNumber = "DEMO-1001";
    entry.serialNumber = "SN-0001";
    entry.toolNumber = SimDemo::kTool;
    entry.userName = "Ann";

    QStringList firstChecklist, secondChecklist, prompts;
    int result = -1;
    runner.QueueDialog([&](QDialog& dialog) {
        OperatorRobot robot(static_cast<DMain&>(dialog));
        robot.Open();
        for (int round = 0; round < 200 && robot.ActionCaption(1) != "Check Off"; ++round)
            ProcessWaitingMessages();
        firstChecklist = robot.ListColumn(0);
        EXPECT_EQ(robot.SignChecklist(runner), 2);
        for (int ball = 0; ball < 3; ++ball) {
            const QString name = robot.ListRow(robot.SelectedRow()).value(0);
            prompts << robot.StatusLine1();
            const Vector at = seenAt.value(name);
            EXPECT_TRUE(robot.SteerBeam(at.y, at.z)) << name.toStdString();
            EXPECT_TRUE(robot.Press("Measure")) << name.toStdString();
        }
        secondChecklist = robot.ListColumn(0);
        EXPECT_EQ(robot.SignChecklist(runner), 1);
        EXPECT_TRUE(robot.Press("Auto Mode"));
        EXPECT_TRUE(robot.Closed());
        result = robot.Result();
        return result;
    });
    ASSERT_TRUE(LaunchProcess(*context, entry, nullptr));

    EXPECT_EQ(result, int(QDialog::Accepted));
    EXPECT_EQ(firstChecklist, context->settings->checklistPreIml);
    EXPECT_EQ(prompts, QStringList({"Drive to TB1, use F8 to autofocus, then hit MEASURE.",
                                    "Drive to TB2, use F8 to autofocus, then hit MEASURE.",
                                    "Drive to TB3, use F8 to autofocus, then hit MEASURE."}));
    EXPECT_EQ(secondChecklist, context->settings->checklistPreTool);
    EXPECT_FALSE(context->processRunning);
    const QString log = root + "Serial_Jobs/QD-100/SN-0001/QUELT/log.csv";
    for (const char* entryText :
         {"Starting Step 0: Laser Radar Operational Checks", "Radar Linearization Performed.",
          "Radar Self-Test Performed.", "Checked Off: Check the part, \"twice\".",
          "Starting Step 2: Measure Tooling Balls", "Flip-Test Passed!",
          "Starting Step 3: Pre-Tool Measurement Checklist", "Checked Off: Remove the part.",
          "**Checklist completed", "Starting Step 4: Measure Tooling Balls"})
        EXPECT_TRUE(LogHasEntry(log, entryText)) << entryText;
    EXPECT_TRUE(runner.messages.isEmpty()) << runner.messages.join(" | ").toStdString();

    // The located transform and the measurements are in both record folders.
    for (const QString& record : {root + "Serial_Jobs/QD-100/SN-0001/QUELT/",
                                  root + "QUELT_Backup/Serial_Jobs/QD-100/SN-0001/QUELT/"}) {
        EXPECT_TRUE(QFile::exists(record + "instrument to part transform guess.csv")) << record.toStdString();
        EXPECT_EQ(GetFilesInDirectory(record + "QUELT_QD-100_SN-0001_IML_TB0_*.csv").size(), 1)
            << record.toStdString();
        EXPECT_EQ(GetFilesInDirectory(record + "QUELT_QD-100_SN-0001_TOOL_TB0_*.csv").size(), 1)
            << record.toStdString();
    }
    // The located transform is the instrument's true pose on the tool, to a few thousandths.
    const Transform truth = scene.instrumentToTool;
    for (const SimBall& ball : scene.balls)
        EXPECT_LT((context->instrumentToPart * (!truth * ball.centre)).Distance(ball.centre), 0.01)
            << ball.name.toStdString();
}
