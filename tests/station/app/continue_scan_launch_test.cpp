// An IML scan stopped part way (the operator's Stop, then Exit: a crash after the same point leaves
// the same journal) is offered at the next launch with what its journal holds; continued, the
// instrument is located again and only the points not yet measured are measured, and the phase
// ends with all of its files as an uninterrupted one.
#include "StationFixture.h"

#include "OperatorRobot.h"
#include "SimDemo.h"
#include "SimServer.h"
#include "StepsFixture.h"
#include "job/ScanJournal.h"
#include "points/ScanPointList.h"
#include "process/JobEntry.h"
#include "process/ProcScan.h"
#include "process/ProcessPlans.h"
#include "settings/QueltSettings.h"

#include <QTimer>

TEST_F(StationFixture, AStoppedImlScanIsContinuedAtTheNextLaunch) {
    QString error;
    const std::unique_ptr<SimServer> sim = StartDemoInstrument(dir.filePath("demo"), root, error);
    ASSERT_TRUE(sim) << error.toStdString();
    ASSERT_TRUE(context->Initialize());
    runner.messages.clear(); // no settings file: the defaults, after their message
    context->settings->checklistPreIml = QStringList{"Clean the tool."};

    JobEntry entry;
    entry.partNumber = "DEMO-1001";
    entry.serialNumber = "SN-0002";
    entry.toolNumber = SimDemo::kTool;
    entry.userName = "Ann";
    constexpr int kStopAfter = 20;

    // First launch: the operator locates, lets the scan run and presses Stop after 20 points.
    int measuredAtStop = -1;
    runner.QueueDialog([&](QDialog& dialog) {
        OperatorRobot robot(static_cast<DMain&>(dialog));
        robot.Open();
        EXPECT_EQ(robot.SignChecklist(runner), 1);
        QTimer stopper;
        QObject::connect(&stopper, &QTimer::timeout, [&] {
            const ProcScan* scan = context->StepAs<ProcScan>(context->imlScanStep);
            if (measuredAtStop < 0 && context->currentStep == context->imlScanStep && scan &&
                scan->pass.measuredCount >= kStopAfter) {
                EXPECT_TRUE(robot.Press("Stop"));
                measuredAtStop = scan->pass.measuredCount;
            }
        });
        stopper.start(0);
        SteerAndMeasure(robot, *sim, 3);
        stopper.stop();
        EXPECT_TRUE(robot.PressExit());
        return robot.Result();
    });
    ASSERT_TRUE(LaunchProcess(*context, entry, nullptr));
    ASSERT_GE(measuredAtStop, kStopAfter);
    const int total = context->StepAs<ProcScan>(context->imlScanStep)->points.GetSize();
    ASSERT_LT(measuredAtStop, total);
    const int requestsBefore = sim->Instrument().OperationCount("MeasureSVI");
    ASSERT_EQ(requestsBefore, measuredAtStop);

    // Second launch: the journal is offered and continued.
    runner.QueueAnswer(QMessageBox::Yes);
    runner.QueueDialog([&](QDialog& dialog) {
        OperatorRobot robot(static_cast<DMain&>(dialog));
        robot.Open();
        EXPECT_EQ(robot.SignChecklist(runner), 1);
        SteerAndMeasure(robot, *sim, 3); // the head may have moved: a new locate
        while (!robot.Closed() && robot.ActionCaption(1) == "ReMeasure Point")
            EXPECT_TRUE(robot.Press("ReMeasure Point"));
        EXPECT_EQ(context->currentStep, context->toolPhaseStart) << "the IML phase ended";
        EXPECT_TRUE(robot.PressExit());
        return robot.Result();
    });
    ASSERT_TRUE(LaunchProcess(*context, entry, nullptr));
    ASSERT_FALSE(runner.messages.isEmpty());
    EXPECT_TRUE(runner.messages.first().startsWith(
        QString("IML scan: %1 of %2 points measured before the station stopped at ")
            .arg(measuredAtStop)
            .arg(total)))
        << runner.messages.first().toStdString();
    EXPECT_GE(sim->Instrument().OperationCount("MeasureSVI") - requestsBefore, total - measuredAtStop);
    EXPECT_LE(sim->Instrument().OperationCount("MeasureSVI") - requestsBefore, total - measuredAtStop + 3)
        << "the journal's points are not measured again (a flagged outlier may be)";

    // The phase is complete: its files hold every point, and its journal is set aside.
    EXPECT_TRUE(context->imlCompleteToolPending);
    const JobPaths paths = context->Paths();
    ScanPointList observed;
    ASSERT_TRUE(observed.loadObservations(paths.jobRecordFolder() +
                                          paths.scanObservationName(true, JobPaths::Today())));
    EXPECT_EQ(observed.GetSize(), total);
    for (int i = 0; i < observed.GetSize(); ++i)
        EXPECT_TRUE(observed.GetAt(i)->status) << observed.GetAt(i)->name.toStdString();
    EXPECT_FALSE(QFile::exists(context->JournalPath(JobPhase::Iml)));
    EXPECT_EQ(QDir(paths.backupRecordFolder()).entryList({"Finished * Scan journal *"}).size(), 1);
    EXPECT_TRUE(LogHasEntry(MainLog(), "Continuing the IML scan from its journal: " +
                                           QDir::toNativeSeparators(context->JournalPath(JobPhase::Iml))));
}
