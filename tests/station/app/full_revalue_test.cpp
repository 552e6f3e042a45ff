// A whole tool revaluation from the job entry fields on the demo tool, with the part off: the
// extraction run of the analysis stand-in gives the T1/T2 and surface targets, the operator signs
// the checklist, steers onto three tooling balls, has the T1/T2 targets measured from the located
// transform, the surface is scanned, the registration run revalues the balls and "Apply new TB"
// installs them with their backups; the next thickness job locates on the new nominals. The tool
// is the demo's T101, whose definition is a rigid 0.02 in off the truth: the revaluation must put
// every ball back where the simulator has it.
#include "StationFixture.h"

#include "OperatorRobot.h"
#include "ReValuedBalls.h"
#include "SimDemo.h"
#include "SimServer.h"
#include "StandinOnPath.h"
#include "StepsFixture.h"
#include "process/JobEntry.h"
#include "process/ProcLocate.h"
#include "process/ProcessPlans.h"
#include "process/ToolReValue.h"

#include <QDir>
#include <QRegularExpression>

namespace {
JobEntry DemoJob() {
    JobEntry entry;
    entry.partNumber = "DEMO-1001";
    entry.serialNumber = "SN-0001";
    entry.toolNumber = SimDemo::kReValueTool;
    entry.userName = "Ann";
    return entry;
}
} // namespace

TEST_F(StationFixture, ARevaluationOfTheDemoToolInstallsTheRevaluedBalls) {
    const StandinOnPath analysis(TESSALY_STANDIN_EXE);
    QString error;
    const std::unique_ptr<SimServer> sim = StartDemoInstrument(dir.filePath("demo"), root, error);
    ASSERT_TRUE(sim) << error.toStdString();
    const SimScene scene = SimDemo::BuildSceneWithBrackets();
    const QString partFolder = root + "Part_Templates/QD-100/";
    const QString toolFolder = partFolder + "Tool Definition/";
    ASSERT_TRUE(QFile::remove(toolFolder + "instrument to part transform guess.csv"));
    WriteLines(toolFolder + "T101_OC.csv", {"1"}); // overridden once: the revaluation clears it
    const QStringList original = ReadLines(toolFolder + "T101_TB.csv");
    LocPointList defined;
    ASSERT_TRUE(defined.loadNominals(toolFolder + "T101_TB.csv"));
    ASSERT_TRUE(context->Initialize());
    runner.messages.clear();
    ASSERT_TRUE(sim->Instrument().Execute("sim.SetPartPresent", {{"present", false}}).ok);

    QStringList captions, names, values;
    int signedRows = 0, result = -1;
    runner.QueueDialog([&](QDialog& dialog) {
        OperatorRobot robot(static_cast<DMain&>(dialog));
        robot.Open();
        for (int round = 0; round < 200 && robot.ActionCaption(1) != "Check Off"; ++round)
            ProcessWaitingMessages();
        captions = robot.PlanCaptions();
        signedRows = robot.SignChecklist(runner);
        SteerAndMeasure(robot, *sim, 3);
        // "Measure T1 and T2 Points": aimed by the transform the tooling balls gave.
        EXPECT_EQ(robot.ListColumn(0), QStringList({"T1-A", "T1-B", "T2-A", "T2-B"}));
        EXPECT_TRUE(robot.Press("Auto Mode"));
        while (!robot.Closed() && robot.ActionCaption(1) == "ReMeasure Point")
            EXPECT_TRUE(robot.Press("ReMeasure Point"));
        names = robot.ListColumn(0);
        values = robot.ListColumn(1);
        EXPECT_TRUE(robot.Press("Apply new TB"));
        EXPECT_TRUE(robot.Closed());
        result = robot.Result();
        return result;
    });
    JobEntry entry = DemoJob();
    ASSERT_TRUE(LaunchReValue(*context, entry, nullptr));

    EXPECT_EQ(result, int(QDialog::Accepted));
    EXPECT_EQ(captions,
              QStringList({"Laser Radar Operational Checks", "Pre-Tool ReValue Measurement Checklist",
                           "Measure Tooling Balls", "Measure T1 and T2 Points", "Scan Tool Surface",
                           "Confirm Results and Update Tool File"}));
    EXPECT_EQ(signedRows, 4);
    EXPECT_EQ(runner.messages, QStringList{"Data committed successfully!"});
    EXPECT_EQ(names.value(0), "Status");
    EXPECT_EQ(values.value(0), "0");
    EXPECT_TRUE(names.contains("Surface points")) << names.join('|').toStdString();

    // Installed: every ball at its true centre within the measuring noise, far closer than its old
    // nominal, in the tool file's layout (header, order, six decimals); the old file kept beside it,
    // the tracking file gone.
    LocPointList installed;
    ASSERT_TRUE(installed.loadNominals(toolFolder + "T101_TB.csv"));
    ExpectRevaluedToTheTruth(scene, defined, installed);
    const QStringList lines = ReadLines(toolFolder + "T101_TB.csv");
    ASSERT_EQ(lines.size(), original.size());
    EXPECT_EQ(lines[0], original[0]);
    for (const QString& line : lines.mid(1))
        EXPECT_TRUE(QRegularExpression("^TB\\d,-?\\d+\\.\\d{6},-?\\d+\\.\\d{6},-?\\d+\\.\\d{6}$")
                        .match(line)
                        .hasMatch())
            << line.toStdString();
    const QStringList backups = GetFilesInDirectory(toolFolder + "T101_TB_pre *.csv");
    ASSERT_EQ(backups.size(), 1);
    EXPECT_EQ(ReadLines(toolFolder + backups[0]), original);
    EXPECT_FALSE(QFile::exists(toolFolder + "T101_OC.csv"));
    EXPECT_EQ(GetFilesInDirectory(partFolder + "QD-100_T101_Registration_*.tyjob").size(), 1);
    const QString backupRoot = root + "QUELT_Backup/Part_Templates/QD-100/";
    const QStringList revals = QDir(backupRoot).entryList({"T101 - Reval *"}, QDir::Dirs);
    ASSERT_EQ(revals.size(), 1);
    EXPECT_EQ(ReadLines(backupRoot + revals[0] + "/T101_TB.csv"), lines);

    // The next thickness job takes the new nominals.
    context->ResetProcess(false);
    JobEntry next = DemoJob();
    next.Update(*context);
    auto* locate = context->StepAs<ProcLocate>(context->imlLocateStep);
    QStringList errors;
    ASSERT_TRUE(locate->LoadData(errors));
    for (int i = 0; i < locate->points.GetSize(); ++i)
        EXPECT_EQ(locate->points.GetAt(i)->nominal, installed.GetAt(i)->nominal);
}

TEST_F(StationFixture, ARevaluationWithoutTheToolDefinitionStopsBeforeTheWindow) {
    const StandinOnPath analysis(TESSALY_STANDIN_EXE);
    QString error;
    const std::unique_ptr<SimServer> sim = StartDemoInstrument(dir.filePath("demo"), root, error);
    ASSERT_TRUE(sim) << error.toStdString();
    ASSERT_TRUE(context->Initialize());
    runner.messages.clear();
    ASSERT_TRUE(QFile::remove(root + "Part_Templates/QD-100/Tool Definition/T101_TB.csv"));
    JobEntry entry = DemoJob();
    EXPECT_FALSE(LaunchReValue(*context, entry, nullptr));
    EXPECT_EQ(runner.messages, QStringList{"Error loading Tooling Ball nominals for initial tie-in."});
    EXPECT_EQ(runner.pendingDialogs(), 0);
    EXPECT_TRUE(runner.dialogTitles.isEmpty());
}
