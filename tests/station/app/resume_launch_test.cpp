// A job stopped after its IML phase: the first launch locates, scans the IML and passes its drift
// check, and the operator leaves at the pre-tool checklist. The job entry then shows the job
// pending at its tool phase, and a second launch goes on there with the files the first wrote.
#include "StationFixture.h"

#include "OperatorRobot.h"
#include "SimDemo.h"
#include "SimServer.h"
#include "StepsFixture.h"
#include "process/JobEntry.h"
#include "process/ProcLocate.h"
#include "process/ProcScan.h"
#include "process/ProcessPlans.h"
#include "settings/QueltSettings.h"

TEST_F(StationFixture, AJobStoppedAfterItsImlPhaseResumesAtItsToolPhase) {
    QString error;
    const std::unique_ptr<SimServer> sim = StartDemoInstrument(dir.filePath("demo"), root, error);
    ASSERT_TRUE(sim) << error.toStdString();
    ASSERT_TRUE(context->Initialize());
    runner.messages.clear(); // no settings file: the defaults, after their message
    context->settings->checklistPreIml = QStringList{"Clean the tool."};

    JobEntry entry;
    entry.partNumber = "DEMO-1001";
    entry.serialNumber = "SN-0001";
    entry.toolNumber = SimDemo::kTool;
    entry.userName = "Ann";

    int firstStop = -1;
    runner.QueueDialog([&](QDialog& dialog) {
        OperatorRobot robot(static_cast<DMain&>(dialog));
        robot.Open();
        EXPECT_EQ(robot.SignChecklist(runner), 1);
        // The demo's guess is half an inch off: the operator steers onto the first three balls.
        SteerAndMeasure(robot, *sim, 3);
        while (!robot.Closed() && robot.ActionCaption(1) == "ReMeasure Point")
            EXPECT_TRUE(robot.Press("ReMeasure Point"));
        firstStop = context->currentStep;
        EXPECT_TRUE(robot.PressExit());
        return robot.Result();
    });
    ASSERT_TRUE(LaunchProcess(*context, entry, nullptr));
    ASSERT_EQ(firstStop, context->toolPhaseStart);
    EXPECT_TRUE(context->imlCompleteToolPending);
    EXPECT_EQ(entry.resumeText, "IML Complete.  Tool Pending.");
    const ProcScan& firstScan = *context->StepAs<ProcScan>(context->imlScanStep);
    QStringList measuredFirst;
    for (int i = 0; i < firstScan.points.GetSize(); ++i)
        measuredFirst << firstScan.points.GetAt(i)->name +
                             (firstScan.points.GetAt(i)->status ? "" : " unmeasured");

    QList<DMain::PlanIcon> icons;
    QString caption;
    runner.QueueDialog([&](QDialog& dialog) {
        OperatorRobot robot(static_cast<DMain&>(dialog));
        robot.Open();
        for (int row = 0; row < 9; ++row)
            icons << robot.PlanIcon(row);
        caption = robot.ActionCaption(1);
        EXPECT_TRUE(robot.PressExit());
        return robot.Result();
    });
    ASSERT_TRUE(LaunchProcess(*context, entry, nullptr));

    using Icon = DMain::PlanIcon;
    EXPECT_EQ(icons, QList<Icon>({Icon::Done, Icon::Done, Icon::Done, Icon::Done, Icon::Done, Icon::Current,
                                  Icon::Pending, Icon::Pending, Icon::Pending}));
    EXPECT_EQ(caption, "Check Off");
    const ProcScan& resumed = *context->StepAs<ProcScan>(context->imlScanStep);
    QStringList measuredResumed;
    for (int i = 0; i < resumed.points.GetSize(); ++i) {
        const ScanPoint& p = *resumed.points.GetAt(i);
        measuredResumed << p.name + (p.status ? "" : " unmeasured");
        EXPECT_TRUE(p.tolerance.IsLowerActive() && p.tolerance.IsUpperActive()) << p.name.toStdString();
    }
    EXPECT_EQ(measuredResumed, measuredFirst);
    EXPECT_EQ(context->StepAs<ProcLocate>(context->imlLocateStep)->points.measuredCount(), 8);
    EXPECT_TRUE(runner.messages.isEmpty()) << runner.messages.join(" | ").toStdString();
}
