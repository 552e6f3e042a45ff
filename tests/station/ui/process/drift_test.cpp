/*
 * Runs the scan and the drift check of a measuring phase against a simulated instrument and checks
 * whether the phase is accepted, rejected or left waiting for the operator. Faults, queued answers
 * and When objects are set up first, because OpenWindow carries the phase on by itself and returns
 * once the window has closed or needs a press. A When watches for a state during that run and then
 * acts, for example by moving the instrument or pressing a button, so it must stay alive until the
 * run is over. The later fixtures extend the first one with a dropped connection and with an
 * instrument that answers slowly.
 */
#include "ProgressCancel.h"
#include "ScanFixture.h"

#include "process/ProcDrift.h"
#include "process/ProcLocate.h"
#include "process/ProcScan.h"
#include "settings/QueltSettings.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

// The IML phase's measuring steps on the demo part: a locate that is done, the scan, the drift check.
class DriftCheck : public ScanFixture {
protected:
    void SetUp() override {
        ScanFixture::SetUp();
        scene = CleanScene();
        StartInstrument();
        PrepareJob();
        // The order of these calls fixes the step indexes: the locate is 0, the scan 1 and the
        // drift check 2. The phase starts at 1 because the locate counts as done, and DriftCurrent
        // relies on the 2.
        locate = AddLocatedBalls(true);
        scan = AddScan(true);
        drift = AddDrift(true, 0, 1);
        context->currentStep = 1;
    }
    bool DriftCurrent() const { return context->currentStep == 2; }
    // The instrument moves on its stand while the scan runs, so the check finds every ball moved.
    void MoveWhenTheCheckStarts(std::unique_ptr<When>& when, double inches) {
        // The caller holds the When and has to keep it until OpenWindow returns. It must act only
        // once: after a relocation the check becomes current a second time, and tests with a
        // single move expect that second check to pass.
        when = std::make_unique<When>([this] { return DriftCurrent(); },
                                      [this, inches] { MoveInstrument(inches); });
    }
    QString RecordFile(const QString& name, bool backup = false) const {
        const JobPaths paths = context->Paths();
        // The name is appended directly, so both folder paths have to end in a separator.
        return (backup ? paths.backupRecordFolder() : paths.jobRecordFolder()) + name;
    }
    QString DriftFile() const {
        return context->Paths().driftMeasurementName(JobPhase::Iml, JobPaths::Today());
    }
    int Measurings(const QString& ball) const {
        // Counts successes only; a failed try is logged with a different text.
        return CountEntries("Measuring point " + ball + " - SUCCEEDED");
    }

    ProcLocate* locate = nullptr;
    ProcScan* scan = nullptr;
    ProcDrift* drift = nullptr;
};

// With no fault and no movement the phase runs from the scan to the closed window without a single
// press.
TEST_F(DriftCheck, BallsStillInPlacePassAndTheScanAndDriftFilesAreWritten) {
    OpenWindow();

    ASSERT_TRUE(robot->Closed());
    EXPECT_EQ(robot->Result(), QDialog::Accepted);
    EXPECT_TRUE(Logged("Drift test PASSED!"));
    EXPECT_EQ(CountEntries("Drift Completed.  RMS = "), 1);
    EXPECT_EQ(robot->ListHeaders(), QStringList({"Tooling Ball", "Result", "Drift"}));
    EXPECT_EQ(robot->ListRowCount(), locate->points.GetSize());
    EXPECT_EQ(robot->ListColumn(1), QStringList(locate->points.GetSize(), "Measured"));
    for (int i = 0; i < drift->points.GetSize(); ++i) {
        const LocPoint& ball = *drift->points.GetAt(i);
        EXPECT_LT(ball.delta.Length(), context->settings->driftWarningLimit) << ball.name.toStdString();
        // The column shows the length of the ball's shift with four decimals, so a drift of
        // 0.00123 has to read "0.0012".
        EXPECT_EQ(robot->ListRow(i)[2], QString::asprintf("%.4f", ball.delta.Length()));
    }
    const JobPaths paths = context->Paths();
    // Three files are expected, each in a job folder and in its backup: the drift measurements,
    // the scan measurements and the scan observations.
    for (const QString& file : {RecordFile(DriftFile(), true), RecordFile(DriftFile()),
                                paths.jobFolder() + paths.scanMeasurementName(true, JobPaths::Today()),
                                paths.backupJobFolder() + paths.scanMeasurementName(true, JobPaths::Today()),
                                RecordFile(paths.scanObservationName(true, JobPaths::Today())),
                                RecordFile(paths.scanObservationName(true, JobPaths::Today()), true)})
        EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
    EXPECT_TRUE(Logged("Drift Measurements saved to: " + RecordFile(DriftFile())));
    // Reading the file back shows that it holds a measurement for each located ball and does not
    // merely exist.
    LocPointList written;
    ASSERT_TRUE(written.load(RecordFile(DriftFile())));
    EXPECT_EQ(written.measuredCount(), locate->points.GetSize());
    EXPECT_TRUE(runner.messages.isEmpty()) << runner.messages.join('|').toStdString();
}

TEST_F(DriftCheck, MissedBallsUpToTheMissLimitAreJudgedAndMoreAskForCleaning) {
    // The fault has no "times" entry and lasts for the whole test. Two missed balls exceed the
    // limit of 1, so the check asks for cleaning instead of judging.
    InjectFault({{"kind", "measureFail"}, {"balls", QJsonArray{"TB2", "TB6"}}});
    ASSERT_EQ(context->settings->driftMissLimit, 1);
    OpenWindow();

    ASSERT_FALSE(robot->Closed());
    EXPECT_TRUE(Logged("Too many missing tooling balls.  Prompting user to clean and retry"));
    EXPECT_EQ(robot->StatusLine1(), "Clean missed tooling balls, then hit measure.");
    EXPECT_EQ(robot->StatusLine2(), "");
    EXPECT_EQ(CountEntries("Auto Measuring point TB2 failed - Command Failed."), 2) << "both passes";
    EXPECT_EQ(Measurings("TB1"), 1) << "a measured ball is not measured again";

    // With the limit at 2 the same two misses are allowed. The automatic run tried TB2 in two
    // passes and the press adds one, which gives three failures, and the check then judges the
    // remaining balls.
    context->settings->driftMissLimit = 2;
    ASSERT_TRUE(robot->Press("Measure"));
    EXPECT_EQ(CountEntries("Auto Measuring point TB2 failed - Command Failed."), 3) << "one pass";
    EXPECT_TRUE(Logged("Drift test PASSED!"));
    EXPECT_TRUE(robot->Closed());
}

TEST_F(DriftCheck, ARelocationFromTwoUsableBallsIsRefusedAndEndsTheProcess) {
    // A limit of 8 lets the six missed balls through to the judging, so it is the relocation that
    // has to refuse. Two balls cannot fix a position, because the part could still turn about the
    // line through them.
    context->settings->driftMissLimit = 8;
    InjectFault({{"kind", "measureFail"}, {"balls", QJsonArray{"TB1", "TB2", "TB3", "TB4", "TB6", "TB7"}}});
    std::unique_ptr<When> move;
    MoveWhenTheCheckStarts(move, 0.004);
    OpenWindow();

    ASSERT_TRUE(robot->Closed());
    EXPECT_EQ(robot->Result(), QDialog::Rejected);
    EXPECT_TRUE(Logged("Max Drift Tolerance EXCEEDED!"));
    const QString failed = "FAILED to locate acceptably using the drift measurements.  Process Exited.";
    EXPECT_TRUE(Logged(failed));
    EXPECT_EQ(runner.messages, QStringList{failed});
    EXPECT_EQ(CountEntries("Using Drift Measurements to re-locate the instrument:"), 0) << "nothing to fit";
    // A refused relocation leaves nothing behind: no drift file is written and no repeat of the
    // scan is requested.
    EXPECT_FALSE(QFile::exists(RecordFile(DriftFile())));
    EXPECT_FALSE(scan->repeatScan);
}

TEST_F(DriftCheck, AMovedInstrumentIsRelocatedAndTheScanRepeatedOnceThenASecondFailureEnds) {
    std::unique_ptr<When> firstMove, secondMove;
    MoveWhenTheCheckStarts(firstMove, 0.004);
    QString progress;
    // repeatScan limits this to the second scan. The robot is tested before use because the
    // condition can be asked before there is a window to read.
    When during([this] { return scan->repeatScan && robot && robot->StatusLine1().startsWith("Measured "); },
                [&] { progress = robot->StatusLine1(); });
    // DriftCurrent alone is already true in the first check; relocated tells the second check
    // apart, so this move comes after the scan has been repeated.
    When afterRepeat([this] { return DriftCurrent() && drift->relocated; },
                     [this] { MoveInstrument(0.004); });
    // Taken as a copy before the run, because the relocation replaces the transform in the
    // context.
    const Transform before = context->instrumentToPart;
    OpenWindow();

    ASSERT_TRUE(robot->Closed());
    EXPECT_EQ(robot->Result(), QDialog::Rejected);
    const QStringList relocation =
        LogEntries().filter("Using Drift Measurements to re-locate the instrument:");
    ASSERT_EQ(relocation.size(), 1);
    EXPECT_TRUE(relocation[0].endsWith(
        "\nSuccessfully relocated the instrument using the drift measurements.  REPEATING SCANS."));
    EXPECT_TRUE(progress.endsWith(" remaining. ** SECOND ATTEMPT **")) << progress.toStdString();
    EXPECT_EQ(Attempts("A11"), 2) << "the whole scan again";
    EXPECT_EQ(Attempts("F33"), 2);
    const QString second = "Second drift failure encountered after re-scanning.  Process Exited.";
    EXPECT_TRUE(Logged(second));
    EXPECT_EQ(runner.messages, QStringList{second});
    EXPECT_EQ(CountEntries("Using Drift Measurements to re-locate the instrument:"), 1)
        << "no second relocation, even one that would succeed";
    // The part's origin, where the instrument saw it before the stand moved, is now placed as far
    // off as the stand moved (the balls' surveyed nominals are a few thousandths off).
    const Vector seenBefore = (!before) * Vector(0, 0, 0);
    // With the old transform the two mappings would cancel out and the length would be zero. The
    // tolerance accepts a shift from 0.0025 to 0.0055.
    EXPECT_NEAR((context->instrumentToPart * seenBefore).Length(), 0.004, 0.0015);
    EXPECT_FALSE(QFile::exists(RecordFile(DriftFile())));
}

TEST_F(DriftCheck, ABallThatFailedInTheCheckIsNoReferenceAfterTheRelocation) {
    // Two failures use up both passes of the first check. One missed ball is within the limit of
    // 1, so the drift is still judged and the relocation goes ahead without TB3.
    InjectFault({{"kind", "measureFail"}, {"balls", QJsonArray{"TB3"}}, {"times", 2}});
    std::unique_ptr<When> move;
    MoveWhenTheCheckStarts(move, 0.004);
    int ballsAfterRelocation = -1;
    // The number is taken right after the relocation, before the second check measures anything.
    When relocated([this] { return drift->relocated; },
                   [&] { ballsAfterRelocation = drift->points.GetSize(); });
    OpenWindow();

    ASSERT_TRUE(robot->Closed());
    EXPECT_EQ(robot->Result(), QDialog::Accepted);
    EXPECT_EQ(ballsAfterRelocation, locate->points.GetSize() - 1);
    for (int i = 0; i < drift->points.GetSize(); ++i)
        EXPECT_NE(drift->points.GetAt(i)->name, "TB3");
    // The fault is spent by the second check, so a ball still on the list would have been measured
    // there; zero shows that TB3 was really dropped.
    EXPECT_EQ(Measurings("TB3"), 0);
    EXPECT_EQ(Measurings("TB1"), 2) << "once before the relocation, once after the repeated scan";
    EXPECT_TRUE(Logged("Drift test PASSED!"));
}

TEST_F(DriftCheck, StopInTheRepeatedScanLeavesAutoMeasure) {
    // The first scan ends re-measuring a flagged point, so its step was in re-measure mode.
    QJsonObject bias = PointFault("bias", {"C22"}, true, 1);
    bias["offset"] = 0.05;
    InjectFault(bias);
    std::unique_ptr<When> move;
    MoveWhenTheCheckStarts(move, 0.004);
    bool stopped = false;
    // Index 4 having a status means that the fifth point of the repeated scan is in. Without
    // repeatScan the button would be pressed during the first scan.
    When stop([this] { return scan->repeatScan && scan->points.GetAt(4)->status; },
              [&] { stopped = robot->Press("Stop"); });
    OpenWindow();
    ASSERT_EQ(robot->ActionCaption(1), "ReMeasure Point");
    // This one press finishes the first scan and runs on through the failed check and the
    // relocation into the repeated scan, where the When above presses Stop.
    ASSERT_TRUE(robot->Press("ReMeasure Point"));

    ASSERT_TRUE(stopped);
    ASSERT_FALSE(robot->Closed());
    EXPECT_EQ(context->currentStep, 1);
    // The mode left over from the first scan has to be cleared for the repeat, otherwise the
    // button would still offer to re-measure one point and the stopped scan could not go on.
    EXPECT_FALSE(scan->remeasureMode);
    EXPECT_EQ(robot->ActionCaption(1), "Auto Measure");
    EXPECT_TRUE(robot->StatusLine1().endsWith("** SECOND ATTEMPT **"));
    ASSERT_TRUE(robot->Press("Auto Measure"));
    EXPECT_TRUE(robot->Closed());
    EXPECT_EQ(robot->Result(), QDialog::Accepted);
}

TEST_F(DriftCheck, ADriftFileThatCannotBeWrittenIsNamedAndTheProcessGoesOn) {
    // A plain file where the backup record folder should be.
    const QString blocked = context->Paths().backupRecordFolder().chopped(1);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(blocked).path()));
    QFile block(blocked);
    ASSERT_TRUE(block.open(QIODevice::WriteOnly));
    block.close();
    OpenWindow();

    ASSERT_TRUE(robot->Closed());
    EXPECT_EQ(robot->Result(), QDialog::Accepted);
    // The scan's backup observations go to the same blocked folder, so their save fails as well
    // and adds the second message. The drift message comes first.
    ASSERT_EQ(runner.messages.size(), 2);
    EXPECT_EQ(runner.messages[0],
              "Drift Measurements could not be saved to " + RecordFile(DriftFile(), true));
    EXPECT_EQ(runner.messages[1],
              "An error occurred during part of the scan data save process.\nCheck Log File for "
              "details. (err:675)\nContinuing with process.");
    EXPECT_TRUE(Logged("MSG BOX: Drift Measurements could not be saved to " + RecordFile(DriftFile(), true)));
    // The failed backup does not keep the drift file from being written to the job's own record
    // folder.
    EXPECT_TRUE(QFile::exists(RecordFile(DriftFile())));
}

} // namespace

namespace {

// Cancel on the ball-measuring window ends the pass after the current ball: the instrument gets no
// further measuring request, nothing is judged, the log says so, and "Measure" goes on.
TEST_F(DriftCheck, CancelOnTheMeasuringWindowEndsThePassAfterTheCurrentBall) {
    const QString title = "Measuring Tooling Ball...";
    bool cancelled = false;
    int requestsAtCancel = -1;
    // Waits for two measured balls and a visible progress window, so the click lands in the middle
    // of the pass.
    When cancel(
        [&] { return DriftCurrent() && drift->points.measuredCount() == 2 && VisibleProgressWindow(title); },
        [&] {
            // The count is read before the click, so a request sent after the cancel would make
            // the later comparison fail.
            requestsAtCancel = sim->Instrument().OperationCount("MeasureToolingBallThere");
            cancelled = ClickProgressCancel(title);
        });
    OpenWindow();
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(sim->Instrument().OperationCount("MeasureToolingBallThere"), requestsAtCancel)
        << "no measuring request after the one under way";
    EXPECT_GE(requestsAtCancel, 2);
    EXPECT_TRUE(DriftCurrent());
    EXPECT_FALSE(robot->Closed());
    EXPECT_TRUE(Logged("Drift check stopped by the operator."));
    EXPECT_EQ(CountEntries("Drift Completed."), 0) << "nothing judged";
    EXPECT_EQ(drift->points.measuredCount(), 2);

    // The two balls already measured are kept, and the press takes up the rest of the check and
    // judges it.
    ASSERT_TRUE(robot->Press("Measure"));
    EXPECT_TRUE(Logged("Drift test PASSED!"));
    EXPECT_TRUE(robot->Closed());
}

// Only the balls the locate fitted are checked: one it left out (failed or ignored) is no reference.
TEST_F(DriftCheck, ABallLeftOutOfTheLocateFitIsNotChecked) {
    // Covers both ways of being left out: one ball by its status, the other by its flag. Both are
    // set before the window opens, and the check then has two balls fewer than the locate.
    locate->points.GetAt(2)->status = LocPoint::kFailed;
    locate->points.GetAt(5)->ignoreInFit = true;
    const QString failed = locate->points.GetAt(2)->name, ignored = locate->points.GetAt(5)->name;
    OpenWindow();
    ASSERT_TRUE(robot->Closed());
    EXPECT_TRUE(Logged("Drift test PASSED!"));
    EXPECT_EQ(drift->points.GetSize(), locate->points.GetSize() - 2);
    for (int i = 0; i < drift->points.GetSize(); ++i) {
        EXPECT_NE(drift->points.GetAt(i)->name, failed);
        EXPECT_NE(drift->points.GetAt(i)->name, ignored);
    }
    EXPECT_EQ(Measurings(failed), 0);
    EXPECT_EQ(Measurings(ignored), 0);
}

} // namespace

namespace {

// The connection dropped while the phase measures: the operator is told once, with the driver's
// reason, reconnects through the connection dialog, and the phase ends with every point and ball
// measured and its files written, as without the drop.
class LostInstrument : public DriftCheck {
protected:
    // The asserts in here end only this helper and not the test that calls it, so the caller's own
    // checks still run after a failure.
    void ExpectThePhaseEndedWhole() {
        ASSERT_TRUE(robot->Closed());
        EXPECT_EQ(robot->Result(), QDialog::Accepted);
        EXPECT_EQ(runner.messages.filter("The connection to the instrument was lost:\n").size(), 1)
            << runner.messages.join('|').toStdString();
        // Together with the line above, this means that the loss was the only message shown: one
        // match, and one message in total.
        EXPECT_EQ(runner.messages.size(), 1) << runner.messages.join('|').toStdString();
        EXPECT_EQ(CountEntries("**** Reconnected to Scanner at IP: 127.0.0.1"), 1);
        EXPECT_TRUE(Logged("Drift test PASSED!"));
        const JobPaths paths = context->Paths();
        ScanPointList observed;
        ASSERT_TRUE(
            observed.loadObservations(RecordFile(paths.scanObservationName(true, JobPaths::Today()))));
        ASSERT_EQ(observed.GetSize(), scan->points.GetSize());
        for (int i = 0; i < observed.GetSize(); ++i)
            EXPECT_TRUE(observed.GetAt(i)->status) << observed.GetAt(i)->name.toStdString();
    }
};

TEST_F(LostInstrument, DuringTheScanTheOperatorReconnectsAndTheScanGoesOnAfterTheLocateIsChecked) {
    // The scan refers to the locate at step 0, and after the reconnect the log has to say that
    // this locate holds.
    scan->locateIndex = 0;
    InjectFault({{"kind", "dropConnection"}, {"after", 20}});
    // Both answers are needed inside OpenWindow: Yes to the message about the loss, then the
    // address and port for the connection dialog that follows.
    runner.QueueAnswer(QMessageBox::Yes);
    runner.QueueDialog(ConnectDialog("127.0.0.1", InstrumentPort()));
    OpenWindow();
    ExpectThePhaseEndedWhole();
    EXPECT_TRUE(Logged("The locate holds."));
    // The point under way when the connection dropped is logged a second time, so a scan of 9
    // points would give 10 entries.
    EXPECT_EQ(CountEntries("Scan Point "), scan->points.GetSize() + 1)
        << "every point once, the failed one twice";
}

TEST_F(LostInstrument, DuringTheDriftCheckTheOperatorReconnectsAndTheCheckGoesOn) {
    // The fault is set only once the check is current; set before OpenWindow, it would hit the
    // scan.
    std::unique_ptr<When> drop =
        std::make_unique<When>([this] { return DriftCurrent(); },
                               [this] {
                                   InjectFault({{"kind", "dropConnection"}, {"after", 2}});
                               });
    runner.QueueAnswer(QMessageBox::Yes);
    runner.QueueDialog(ConnectDialog("127.0.0.1", InstrumentPort()));
    OpenWindow();
    ExpectThePhaseEndedWhole();
    for (int i = 0; i < drift->points.GetSize(); ++i)
        EXPECT_EQ(drift->points.GetAt(i)->status, LocPoint::kMeasured)
            << drift->points.GetAt(i)->name.toStdString();
}

// Declined, the step waits with the loss on its status line; nothing measured is dropped.
TEST_F(LostInstrument, DeclinedTheScanWaitsAndKeepsItsPoints) {
    InjectFault({{"kind", "dropConnection"}, {"after", 20}});
    runner.QueueAnswer(QMessageBox::No);
    OpenWindow();
    ASSERT_FALSE(robot->Closed());
    // The status line names the button that reconnects, so declining leaves a way to go on.
    EXPECT_EQ(robot->StatusLine2(),
              "Instrument connection lost.  Press Auto Measure to reconnect and go on.");
    EXPECT_GT(scan->pass.CountMeasured(), 0);
    EXPECT_TRUE(Logged("Not reconnected to the instrument."));
    EXPECT_EQ(CountEntries("The connection to the instrument was lost: "), 1);
}

} // namespace

namespace {

// A call the instrument is slow to answer: shown once it waits longer than the station's notice
// time, with a Stop that ends it; past the limit from the station's own settings it is a lost
// instrument.
class SlowInstrument : public LostInstrument {
protected:
    // Gives null when there is no process window or no wait window in it, so conditions can ask at
    // any moment. The test below also uses the null to see that the window is gone.
    QDialog* WaitWindow() const {
        return context->processWindow ? context->processWindow->findChild<QDialog*>("instrumentWait")
                                      : nullptr;
    }
};

TEST_F(SlowInstrument, AWaitIsShownWithWhatItWaitsForAndItsStopEndsIt) {
    // Only the notice time is shortened. The limit stays at the 120 s that the text has to show,
    // so the wait ends by the Stop and not by running out.
    context->instrumentLimits.noticeSeconds = 0.1;
    InjectFault({{"kind", "stall"}, {"op", "MeasureSVI"}, {"times", 1}});
    QString shown;
    const When stop([this] { return WaitWindow() && WaitWindow()->isVisible(); },
                    [&] {
                        // Searching without a name gives the first match, so this relies on the
                        // text label and the Stop button being the first of their kind in the
                        // window. The text is copied now because the window does not outlive the
                        // wait.
                        shown = WaitWindow()->findChild<QLabel*>()->text();
                        QTest::mouseClick(WaitWindow()->findChild<QPushButton*>(), Qt::LeftButton);
                    });
    OpenWindow();
    ASSERT_TRUE(stop.Done());
    // The seconds waited so far stand between the two parts and vary from run to run, so only the
    // start and the end are compared.
    EXPECT_TRUE(shown.startsWith("Waiting for the instrument to answer MeasureSVI: ")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(" s so far, at most 120 s.")) << shown.toStdString();
    EXPECT_TRUE(Logged("Waiting for the instrument to answer MeasureSVI (at most 120 s)."));
    EXPECT_EQ(CountEntries("The wait for MeasureSVI was stopped by the operator after "), 1);
    EXPECT_EQ(WaitWindow(), nullptr);
    EXPECT_FALSE(robot->Closed());
    EXPECT_TRUE(runner.messages.isEmpty())
        << "a Stop is no lost instrument: " << runner.messages.join('|').toStdString();
    // The stalled call was the first measurement, so stopping it leaves the scan open with no
    // points measured.
    EXPECT_EQ(scan->pass.CountMeasured(), 0);
}

TEST_F(SlowInstrument, ACallPastTheLimitOfTheStationSettingsIsALostInstrument) {
    // The message has to quote this 0.3 s, which shows that the limit comes from the context's
    // settings. No is queued so that the run ends after the single message, without a connection
    // dialog.
    context->instrumentLimits.measureSeconds = 0.3;
    InjectFault({{"kind", "stall"}, {"op", "MeasureSVI"}, {"times", 1}});
    runner.QueueAnswer(QMessageBox::No);
    OpenWindow();
    ASSERT_EQ(runner.messages.size(), 1);
    EXPECT_TRUE(runner.messages[0].startsWith("The connection to the instrument was lost:\nno reply from the "
                                              "instrument to MeasureSVI within 0.3 s"))
        << runner.messages[0].toStdString();
}

} // namespace
