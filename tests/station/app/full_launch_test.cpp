// A whole launch from the job entry fields: the window connects to the simulator from the stored
// address, the operational checks pass, the operator signs the checklists and, with no transform
// guess, steers the beam onto three tooling balls with the video pane; the rest are measured
// automatically. The IML scan flags a reading a passing reflection spoiled, the operator
// re-measures what is flagged, the drift check passes and writes the scan; the part
// comes off, the tool phase locates from the IML result, scans the bare tool (flagging the part's
// planted thick spot by its thickness) and checks drift.
#include "StationFixture.h"

#include "OperatorRobot.h"
#include "SimDemo.h"
#include "SimServer.h"
#include "StepsFixture.h"
#include "process/JobEntry.h"
#include "process/ProcLocate.h"
#include "process/ProcResults.h"
#include "process/ProcessPlans.h"
#include "settings/QueltSettings.h"
#include "zel/ZelText.h"

#include <QFile>
#include <QJsonArray>

TEST_F(StationFixture, ALaunchWithoutAGuessIsSteeredByThePaneAndRunsToTheEnd) {
    QString error;
    const std::unique_ptr<SimServer> sim = StartDemoInstrument(dir.filePath("demo"), root, error);
    ASSERT_TRUE(sim) << error.toStdString();
    const SimScene scene = SimDemo::BuildScene();
    const QString toolFolder = root + "Part_Templates/QD-100/Tool Definition/";
    ASSERT_TRUE(QFile::remove(toolFolder + "instrument to part transform guess.csv"));
    ASSERT_TRUE(context->Initialize());
    runner.messages.clear(); // no settings file: the defaults, after their message
    context->settings->checklistPreIml = QStringList{"Clean the tool.", "Check the part, \"twice\"."};
    context->settings->checklistPreTool = QStringList{"Remove the part."};

    JobEntry entry;
    entry.partNumber = "DEMO-1001";
    entry.serialNumber = "SN-0001";
    entry.toolNumber = SimDemo::kTool;
    entry.userName = "Ann";

    // A reading at A21 comes back a twentieth of an inch long, once.
    const Vector a21 = SimDemo::DrivePoints(scene)[3].iml;
    ASSERT_TRUE(sim->Instrument()
                    .Execute("sim.InjectFault",
                             {{"fault", QJsonObject{{"kind", "bias"},
                                                    {"points", QJsonArray{QJsonArray{a21.x, a21.y, a21.z}}},
                                                    {"pointRadius", 0.3},
                                                    {"offset", 0.05}}}})
                    .ok);

    QStringList firstChecklist, secondChecklist, prompts, imlFlagged, toolFlagged;
    int result = -1;
    // The operator re-measures every point the scan flags, in the order the step offers them.
    const auto reMeasureFlagged = [](OperatorRobot& robot, QStringList& flagged) {
        while (!robot.Closed() && robot.ActionCaption(1) == "ReMeasure Point") {
            flagged << robot.ListRow(robot.SelectedRow()).value(0);
            EXPECT_TRUE(robot.Press("ReMeasure Point"));
        }
    };
    runner.QueueDialog([&](QDialog& dialog) {
        OperatorRobot robot(static_cast<DMain&>(dialog));
        robot.Open();
        for (int round = 0; round < 200 && robot.ActionCaption(1) != "Check Off"; ++round)
            ProcessWaitingMessages();
        firstChecklist = robot.ListColumn(0);
        EXPECT_EQ(robot.SignChecklist(runner), 2);
        prompts = SteerAndMeasure(robot, *sim, 3);
        reMeasureFlagged(robot, imlFlagged);
        secondChecklist = robot.ListColumn(0);
        EXPECT_TRUE(sim->Instrument().Execute("sim.SetPartPresent", {{"present", false}}).ok);
        EXPECT_EQ(robot.SignChecklist(runner), 1);
        EXPECT_TRUE(robot.Press("Auto Mode"));
        reMeasureFlagged(robot, toolFlagged);
        // The thickness results: the planted spots out of tolerance, then "Done" ends the process.
        EXPECT_TRUE(robot.StatusLine2().startsWith("3 points out of tolerance."))
            << robot.StatusLine2().toStdString();
        EXPECT_TRUE(robot.Press("Toggle Groups/Points"));
        for (const char* spot : {"B22", "E32", "D12"}) {
            const int row = int(robot.ListColumn(0).indexOf(spot));
            EXPECT_GT(row, 0) << spot;
            EXPECT_TRUE(context->StepAs<ProcResults>(9)->analysis.items.GetAt(row - 1)->outOfTolerance)
                << spot;
        }
        EXPECT_TRUE(robot.Press("Done"));
        EXPECT_TRUE(robot.Closed());
        result = robot.Result();
        return result;
    });
    ASSERT_TRUE(LaunchProcess(*context, entry, nullptr));

    EXPECT_EQ(result, int(QDialog::Accepted));
    // The job entry names the finished job's report.
    const JobPaths paths = context->Paths();
    EXPECT_EQ(entry.lastReportText.toStdString(),
              ("Last finished job: QD-100 SN-0001\nReport: " + paths.jobRecordFolder() +
               "QUELT_QD-100_SN-0001_THICKNESS0_" + JobPaths::Today() + ".csv")
                  .toStdString());
    EXPECT_EQ(firstChecklist, context->settings->checklistPreIml);
    EXPECT_EQ(prompts, QStringList({"Drive to TB1, use F8 to autofocus, then hit MEASURE.",
                                    "Drive to TB2, use F8 to autofocus, then hit MEASURE.",
                                    "Drive to TB3, use F8 to autofocus, then hit MEASURE."}));
    EXPECT_EQ(secondChecklist, context->settings->checklistPreTool);
    // The spoiled reading stands out on the IML; on the tool, the thick spot's thickness does.
    EXPECT_TRUE(imlFlagged.contains("A21")) << imlFlagged.join(' ').toStdString();
    EXPECT_TRUE(toolFlagged.contains("B22")) << toolFlagged.join(' ').toStdString();
    EXPECT_FALSE(toolFlagged.contains("A21")) << "re-measured true on the IML";
    EXPECT_FALSE(context->processRunning);
    const QString log = root + "Serial_Jobs/QD-100/SN-0001/QUELT/log.csv";
    for (const char* entryText :
         {"Starting Step 0: Laser Radar Operational Checks", "Radar Linearization Performed.",
          "Radar Self-Test Performed.", "Checked Off: Check the part, \"twice\".",
          "Starting Step 2: Measure Tooling Balls", "Flip-Test Passed!", "Starting Step 3: Scan IML Surface",
          "Starting Step 4: Check Tooling Balls for Drift", "Drift test PASSED!",
          "Starting Step 5: Pre-Tool Measurement Checklist", "Checked Off: Remove the part.",
          "**Checklist completed", "Starting Step 6: Measure Tooling Balls",
          "Starting Step 7: Scan Tool Surface", "Starting Step 8: Check Tooling Balls for Drift",
          "Starting Step 9: Analyze Measurements to Compute Thickness"})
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
        for (const char* scanFile : {"QUELT_QD-100_SN-0001_P0_*.csv", "QUELT_QD-100_SN-0001_T0_*.csv",
                                     "QUELT_QD-100_SN-0001_IML_DRIFT0_*.csv",
                                     "QUELT_QD-100_SN-0001_TOOL_DRIFT0_*.csv", "../QD-100_SN-0001_P0_*.csv",
                                     "../QD-100_SN-0001_T0_*.csv", "QUELT_QD-100_SN-0001_THICKNESS0_*.csv"})
            EXPECT_EQ(GetFilesInDirectory(record + scanFile).size(), 1) << record.toStdString() << scanFile;
    }
    // The located transform is the instrument's true pose on the tool, to a few thousandths.
    const Transform truth = scene.instrumentToTool;
    for (const SimBall& ball : scene.balls)
        EXPECT_LT((context->instrumentToPart * (!truth * ball.centre)).Distance(ball.centre), 0.01)
            << ball.name.toStdString();
}
