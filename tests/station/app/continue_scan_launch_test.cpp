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

// Two launches with the same job entry share one simulated instrument. Its count of MeasureSVI
// requests, which runs on across both, shows which points were measured again.
TEST_F(StationFixture, AStoppedImlScanIsContinuedAtTheNextLaunch) {
    QString error;
    const std::unique_ptr<SimServer> sim = StartDemoInstrument(dir.filePath("demo"), root, error);
    ASSERT_TRUE(sim) << error.toStdString();
    ASSERT_TRUE(context->Initialize());
    runner.messages.clear(); // no settings file: the defaults, after their message
    // One item in the list, so SignChecklist is expected to return 1 in each launch.
    context->settings->checklistPreIml = QStringList{"Clean the tool."};

    JobEntry entry;
    entry.partNumber = "DEMO-1001";
    entry.serialNumber = "SN-0002";
    entry.toolNumber = SimDemo::kTool;
    entry.userName = "Ann";
    constexpr int kStopAfter = 20;

    // First launch: the operator locates, lets the scan run and presses Stop after 20 points.
    int measuredAtStop = -1;
    // The queued function plays the operator: it runs when LaunchProcess opens the main window,
    // and what it returns is the dialog's result.
    runner.QueueDialog([&](QDialog& dialog) {
        OperatorRobot robot(static_cast<DMain&>(dialog));
        robot.Open();
        EXPECT_EQ(robot.SignChecklist(runner), 1);
        QTimer stopper;
        QObject::connect(&stopper, &QTimer::timeout, [&] {
            // The -1 in measuredAtStop means Stop has not been pressed yet, so the button is
            // pressed once however often the timer fires. The step is checked as well, because the
            // timer is already running during the locate.
            const ProcScan* scan = context->StepAs<ProcScan>(context->imlScanStep);
            if (measuredAtStop < 0 && context->currentStep == context->imlScanStep && scan &&
                scan->pass.measuredCount >= kStopAfter) {
                EXPECT_TRUE(robot.Press("Stop"));
                // The count is read after the press, so it may be above 20; the checks below use
                // this value and not kStopAfter.
                measuredAtStop = scan->pass.measuredCount;
            }
        });
        // A zero interval fires whenever the event loop is free, so the scan is watched between
        // its events while SteerAndMeasure is still busy.
        stopper.start(0);
        SteerAndMeasure(robot, *sim, 3);
        // The timer's function uses the robot, so it is stopped before Exit closes the window.
        stopper.stop();
        EXPECT_TRUE(robot.PressExit());
        return robot.Result();
    });
    ASSERT_TRUE(LaunchProcess(*context, entry, nullptr));
    ASSERT_GE(measuredAtStop, kStopAfter);
    const int total = context->StepAs<ProcScan>(context->imlScanStep)->points.GetSize();
    // Points must be left over, or the second launch would have nothing to continue.
    ASSERT_LT(measuredAtStop, total);
    const int requestsBefore = sim->Instrument().OperationCount("MeasureSVI");
    // So far there is one request for each measured point, and locating adds none. The difference
    // taken after the second launch therefore counts scan points only.
    ASSERT_EQ(requestsBefore, measuredAtStop);

    // Second launch: the journal is offered and continued.
    runner.QueueAnswer(QMessageBox::Yes);
    runner.QueueDialog([&](QDialog& dialog) {
        OperatorRobot robot(static_cast<DMain&>(dialog));
        robot.Open();
        EXPECT_EQ(robot.SignChecklist(runner), 1);
        SteerAndMeasure(robot, *sim, 3); // the head may have moved: a new locate
        // A point may be flagged again after it is measured again, so the button is pressed until
        // its caption changes. Closed() is asked first, so the caption is not read from a closed
        // window.
        while (!robot.Closed() && robot.ActionCaption(1) == "ReMeasure Point")
            EXPECT_TRUE(robot.Press("ReMeasure Point"));
        EXPECT_EQ(context->currentStep, context->toolPhaseStart) << "the IML phase ended";
        EXPECT_TRUE(robot.PressExit());
        return robot.Result();
    });
    ASSERT_TRUE(LaunchProcess(*context, entry, nullptr));
    // The messages were not emptied between the launches, so the first one is the offer only if
    // the first launch left none behind.
    ASSERT_FALSE(runner.messages.isEmpty());
    // Only the beginning is compared, because the message goes on with the time of the stop.
    EXPECT_TRUE(runner.messages.first().startsWith(
        QString("IML scan: %1 of %2 points measured before the station stopped at ")
            .arg(measuredAtStop)
            .arg(total)))
        << runner.messages.first().toStdString();
    // With 20 of 50 points in the journal, for example, 30 to 33 new requests would pass: each
    // missing point once, and up to three repeats of flagged points.
    EXPECT_GE(sim->Instrument().OperationCount("MeasureSVI") - requestsBefore, total - measuredAtStop);
    EXPECT_LE(sim->Instrument().OperationCount("MeasureSVI") - requestsBefore, total - measuredAtStop + 3)
        << "the journal's points are not measured again (a flagged outlier may be)";

    // The phase is complete: its files hold every point, and its journal is set aside.
    EXPECT_TRUE(context->imlCompleteToolPending);
    const JobPaths paths = context->Paths();
    ScanPointList observed;
    // The argument true selects the IML observations; the tool scan test passes false.
    ASSERT_TRUE(observed.loadObservations(paths.jobRecordFolder() +
                                          paths.scanObservationName(true, JobPaths::Today())));
    EXPECT_EQ(observed.GetSize(), total);
    for (int i = 0; i < observed.GetSize(); ++i)
        EXPECT_TRUE(observed.GetAt(i)->status) << observed.GetAt(i)->name.toStdString();
    // Set aside means gone from the path where a launch looks for it and present once in the
    // backup folder under a "Finished" name.
    EXPECT_FALSE(QFile::exists(context->JournalPath(JobPhase::Iml)));
    EXPECT_EQ(QDir(paths.backupRecordFolder()).entryList({"Finished * Scan journal *"}).size(), 1);
    EXPECT_TRUE(LogHasEntry(MainLog(), "Continuing the IML scan from its journal: " +
                                           QDir::toNativeSeparators(context->JournalPath(JobPhase::Iml))));
}

// The same for the tool scan of a job whose IML phase is complete: the next launch resumes at the
// tool phase and continues the tool scan from its journal.
TEST_F(StationFixture, AStoppedToolScanIsContinuedAtTheNextLaunch) {
    QString error;
    const std::unique_ptr<SimServer> sim = StartDemoInstrument(dir.filePath("demo"), root, error);
    ASSERT_TRUE(sim) << error.toStdString();
    ASSERT_TRUE(context->Initialize());
    runner.messages.clear();
    context->settings->checklistPreIml = QStringList{"Clean the tool."};
    context->settings->checklistPreTool = QStringList{"Remove the part."};

    JobEntry entry;
    entry.partNumber = "DEMO-1001";
    entry.serialNumber = "SN-0003";
    entry.toolNumber = SimDemo::kTool;
    entry.userName = "Ann";
    constexpr int kStopAfter = 15;
    // The step's index is found before the launch because the timer function needs it. StepAs
    // gives null for steps of another type, and -1 remains if no tool scan exists, which the
    // ASSERT below catches.
    int toolScan = -1;
    for (int i = 0; i < context->steps.GetSize(); ++i)
        if (const ProcScan* scan = context->StepAs<ProcScan>(i); scan && scan->Phase() == JobPhase::Tool)
            toolScan = i;
    ASSERT_GT(toolScan, 0);

    const auto reMeasureFlagged = [](OperatorRobot& robot) {
        while (!robot.Closed() && robot.ActionCaption(1) == "ReMeasure Point")
            EXPECT_TRUE(robot.Press("ReMeasure Point"));
    };
    int measuredAtStop = -1, requestsAtStop = -1;
    runner.QueueDialog([&](QDialog& dialog) {
        OperatorRobot robot(static_cast<DMain&>(dialog));
        robot.Open();
        EXPECT_EQ(robot.SignChecklist(runner), 1);
        SteerAndMeasure(robot, *sim, 3);
        // Flagged IML points are dealt with first, so that the IML phase can end and the tool
        // phase begin.
        reMeasureFlagged(robot);
        // The simulated part has to come off before the tool scan starts, or the instrument would
        // go on measuring the part's surface instead of the tool.
        EXPECT_TRUE(sim->Instrument().Execute("sim.SetPartPresent", {{"present", false}}).ok);
        EXPECT_EQ(robot.SignChecklist(runner), 1);
        QTimer stopper;
        QObject::connect(&stopper, &QTimer::timeout, [&] {
            const ProcScan* scan = context->StepAs<ProcScan>(toolScan);
            if (measuredAtStop < 0 && context->currentStep == toolScan &&
                scan->pass.measuredCount >= kStopAfter) {
                EXPECT_TRUE(robot.Press("Stop"));
                measuredAtStop = scan->pass.measuredCount;
                // The instrument's count already includes the whole IML scan, so it cannot be
                // equated with measuredAtStop as in the test above; it is kept as the starting
                // point for the second launch.
                requestsAtStop = sim->Instrument().OperationCount("MeasureSVI");
            }
        });
        stopper.start(0);
        // The scan runs inside this press, which returns once the timer has stopped it.
        EXPECT_TRUE(robot.Press("Auto Mode"));
        stopper.stop();
        EXPECT_TRUE(robot.PressExit());
        return robot.Result();
    });
    ASSERT_TRUE(LaunchProcess(*context, entry, nullptr));
    ASSERT_GE(measuredAtStop, kStopAfter);
    // This state makes the next launch resume at the tool phase.
    EXPECT_TRUE(context->imlCompleteToolPending);
    const int total = context->StepAs<ProcScan>(toolScan)->points.GetSize();
    runner.messages.clear();

    runner.QueueAnswer(QMessageBox::Yes);
    runner.QueueDialog([&](QDialog& dialog) {
        OperatorRobot robot(static_cast<DMain&>(dialog));
        robot.Open();
        // A single signing and no locate: this launch goes straight to the tool scan.
        EXPECT_EQ(robot.SignChecklist(runner), 1);
        EXPECT_TRUE(robot.Press("Auto Mode"));
        reMeasureFlagged(robot);
        EXPECT_TRUE(robot.Press("Done"));
        return robot.Result();
    });
    ASSERT_TRUE(LaunchProcess(*context, entry, nullptr));
    ASSERT_FALSE(runner.messages.isEmpty());
    EXPECT_TRUE(runner.messages.first().startsWith(
        QString("Tool scan: %1 of %2 points measured before the station stopped at ")
            .arg(measuredAtStop)
            .arg(total)))
        << runner.messages.first().toStdString();
    // The same bounds as for the IML scan, counted from the stop: every missing point once, with
    // room for three repeats.
    const int measuredAfter = sim->Instrument().OperationCount("MeasureSVI") - requestsAtStop;
    EXPECT_GE(measuredAfter, total - measuredAtStop);
    EXPECT_LE(measuredAfter, total - measuredAtStop + 3) << "the journal's points are not measured again";

    JobFields fields = context->Fields();
    // The file names depend on the job fields, so postComp is cleared in a copy before the paths
    // are built, whatever value the finished job left in the context.
    fields.postComp = false;
    const JobPaths paths(fields);
    ScanPointList observed;
    ASSERT_TRUE(observed.loadObservations(paths.jobRecordFolder() +
                                          paths.scanObservationName(false, JobPaths::Today())));
    EXPECT_EQ(observed.GetSize(), total);
    for (int i = 0; i < observed.GetSize(); ++i)
        EXPECT_TRUE(observed.GetAt(i)->status) << observed.GetAt(i)->name.toStdString();
    EXPECT_TRUE(QFile::exists(paths.jobRecordFolder() + paths.thicknessReportName(JobPaths::Today())));
    // Two journals by now: one from the IML scan of the first launch, one from the continued tool
    // scan.
    EXPECT_EQ(QDir(paths.backupRecordFolder()).entryList({"Finished * Scan journal *"}).size(), 2);
}
