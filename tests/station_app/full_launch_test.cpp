// A whole launch from the job entry fields: the window connects to the simulator from the stored
// address, the operational checks pass, and the operator signs both checklists to the end of the plan.
#include "StationFixture.h"

#include "OperatorRobot.h"
#include "SimDemo.h"
#include "StepsFixture.h"
#include "app/JobEntry.h"
#include "app/ProcessPlans.h"
#include "settings/QueltSettings.h"

TEST_F(StationFixture, ALaunchRunsTheChecksAndBothChecklistsToTheEnd) {
    QString error;
    const std::unique_ptr<SimServer> sim = StartDemoInstrument(dir.filePath("demo"), root, error);
    ASSERT_TRUE(sim) << error.toStdString();
    ASSERT_TRUE(context->Initialize());
    runner.messages.clear(); // no settings file: the defaults, after their message
    context->settings->checklistPreIml = QStringList{"Clean the tool.", "Check the part, \"twice\"."};
    context->settings->checklistPreTool = QStringList{"Remove the part."};

    JobEntry entry;
    entry.partNumber = "DEMO-1001";
    entry.serialNumber = "SN-0001";
    entry.toolNumber = SimDemo::kTool;
    entry.userName = "Ann";

    QStringList firstChecklist, secondChecklist;
    int result = -1;
    runner.QueueDialog([&](QDialog& dialog) {
        OperatorRobot robot(static_cast<DMain&>(dialog));
        robot.Open();
        for (int round = 0; round < 200 && robot.ActionCaption(1) != "Check Off"; ++round)
            ProcessWaitingMessages();
        firstChecklist = robot.ListColumn(0);
        EXPECT_EQ(robot.SignChecklist(runner), 2);
        secondChecklist = robot.ListColumn(0);
        EXPECT_EQ(robot.SignChecklist(runner), 1);
        EXPECT_TRUE(robot.Closed());
        result = robot.Result();
        return result;
    });
    ASSERT_TRUE(LaunchProcess(*context, entry, nullptr));

    EXPECT_EQ(result, int(QDialog::Accepted));
    EXPECT_EQ(firstChecklist, context->settings->checklistPreIml);
    EXPECT_EQ(secondChecklist, context->settings->checklistPreTool);
    EXPECT_FALSE(context->processRunning);
    for (const char* entryText : {"Starting Step 0: Laser Radar Operational Checks", "Radar Linearization Performed.",
                                  "Radar Self-Test Performed.", "Checked Off: Check the part, \"twice\".",
                                  "Checked Off: Remove the part.", "**Checklist completed"})
        EXPECT_TRUE(LogHasEntry(root + "Serial_Jobs/QD-100/SN-0001/QUELT/log.csv", entryText)) << entryText;
    EXPECT_TRUE(runner.messages.isEmpty()) << runner.messages.join(" | ").toStdString();
}
