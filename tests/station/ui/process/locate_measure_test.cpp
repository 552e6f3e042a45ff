// Measuring tooling balls by hand and automatically in "Measure Tooling Balls", against the
// simulator (noise on, no instrument delays).
#include "LocateFixture.h"
#include "ProgressCancel.h"

#include "process/MainList.h"
#include "process/ToolReValue.h"
#include "settings/QueltSettings.h"
#include "zel/ZelRuntime.h"
#include "zel/ZelText.h"

#include <QFile>
#include <QJsonArray>

class LocateMeasure : public LocateFixture {};

// The first ball the operator measures puts the guess's translation right: that ball's measured
// centre maps exactly onto its nominal, the rotation stays the guess's.
static void ExpectSeededOn(const ProcLocate& locate, int row, const Transform& rotationFrom) {
    const LocPoint& p = *locate.points.GetAt(row);
    EXPECT_LT((locate.locateTransform * p.measured).Distance(p.nominal), 1e-9);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(locate.locateTransform.Rotation(r, c), rotationFrom.Rotation(r, c));
}

TEST_F(LocateMeasure, ThreeBallsByHandThenTheRestAutomaticallyAndTheLocateIsAccepted) {
    ProcLocate& locate = OpenAtLocate();
    EXPECT_EQ(robot->ListHeaders(), QStringList({"Tooling Ball", "Status", "Error"}));
    EXPECT_EQ(robot->ListColumn(0), QStringList({"TB1", "TB2", "TB3", "TB4", "TB5", "TB6", "TB7", "TB8"}));
    EXPECT_EQ(robot->VisibleActions(), QStringList({"Measure", "Point At", "Auto Mode"}));
    EXPECT_EQ(robot->SelectedRow(), 0);
    EXPECT_EQ(robot->StatusLine1(), "Drive to TB1, use F8 to autofocus, then hit MEASURE.");
    EXPECT_EQ(window->statusLine1->BkColor(), kPromptColour);
    EXPECT_TRUE(AimsAt("TB1")); // pointed at by the guess
    ASSERT_EQ(EntriesStartingWith("Tool Size = ").size(), 1);
    EXPECT_TRUE(EntriesStartingWith("Tool Size = ")[0].endsWith(
        "\nLocate Fit RMS Tolerance = 0.006000\nLocate Ball Tolerance = 0.006000\n"
        "Miss or Discard Limit = 1 (15.000000 % of 8 TBs)"));

    ASSERT_TRUE(robot->Press("Measure"));
    EXPECT_EQ(robot->ListRow(0), QStringList({"TB1", "Measured", "  ***   "}));
    EXPECT_EQ(robot->SelectedRow(), 1);
    EXPECT_TRUE(AimsAt("TB2"));
    EXPECT_EQ(robot->StatusLine1(), "Drive to TB2, use F8 to autofocus, then hit MEASURE.");
    ASSERT_TRUE(robot->Press("Measure"));
    EXPECT_EQ(context->currentStep, context->imlLocateStep);
    ASSERT_TRUE(robot->Press("Measure")); // the third: the rest are measured and the fit judged

    EXPECT_TRUE(runner.messages.isEmpty()) << runner.messages.join(" | ").toStdString();
    EXPECT_EQ(locate.status, 1);
    EXPECT_EQ(context->currentStep, context->toolPhaseStart);
    EXPECT_EQ(locate.points.measuredCount(), 8);
    EXPECT_FALSE(context->flipTestPending);
    EXPECT_EQ(EntriesStartingWith("Flip-Test Performed").size(), 1); // once per process
    // Each ball once by the locate, and once more by the drift check after the scan.
    EXPECT_EQ(EntriesStartingWith("Measuring point TB").size(), 16);
    EXPECT_EQ(EntriesStartingWith("Measuring point TB").filter(" - drift ").size(), 8);
    EXPECT_TRUE(EntriesStartingWith("Auto Measuring point").isEmpty());
    ASSERT_EQ(EntriesStartingWith("Fit Successful.\n").size(), 1);
    EXPECT_TRUE(
        EntriesStartingWith("Fit Successful.\n")[0].contains("\nMeasured 8 of 8 points.  0 not measured.\n"));
    // The located transform is the process's, and the record folders keep it and the balls.
    EXPECT_EQ(context->instrumentToPart.ToCsvLines(), locate.locateTransform.ToCsvLines());
    const QString today = QDate::currentDate().toString("MM-dd-yy");
    EXPECT_EQ(Files("QUELT_*_TB0_*"), QStringList({"backup: QUELT_PN_S1_IML_TB0_" + today + ".csv",
                                                   "job: QUELT_PN_S1_IML_TB0_" + today + ".csv"}));
    EXPECT_EQ(Files("instrument to part transform guess.csv").size(), 2);
    EXPECT_TRUE(Logged("Tooling Ball Measurements saved to: " + RecordFolder() + "QUELT_PN_S1_IML_TB0_" +
                       today + ".csv"));
    EXPECT_FALSE(QFile::exists(ToolDefinitionFolder() + "T7_OB.csv"));
}

// With a guess the beam is pointed at each ball; without one the operator steers it onto each
// with the video pane. Either way the first ball corrects the transform's translation.
TEST_F(LocateMeasure, AGuessPointsTheBeamWithoutOneThePaneSteersIt) {
    for (const bool guess : {true, false}) {
        SCOPED_TRACE(guess ? "guess" : "no guess");
        Restart();
        ProcLocate& locate = OpenAtLocate(guess);
        EXPECT_EQ(locate.haveGuess, guess);
        EXPECT_EQ(AimsAt("TB1"), guess);
        EXPECT_TRUE(Logged(guess ? "Loaded instrument transform guess from: " + ToolDefinitionFolder() +
                                       "instrument to part transform guess.csv"
                                 : "Failed (non-critical error) to load instrument transform guess from: " +
                                       ToolDefinitionFolder() + "instrument to part transform guess.csv"));
        const Transform before = locate.locateTransform;
        for (int row = 0; row < 3; ++row) {
            const QString ball = QString("TB%1").arg(row + 1);
            EXPECT_EQ(robot->StatusLine1(), "Drive to " + ball + ", use F8 to autofocus, then hit MEASURE.");
            EXPECT_EQ(AimsAt(ball), guess) << ball.toStdString();
            if (!guess) {
                const Vector seen = TrueReading(ball);
                ASSERT_TRUE(robot->SteerBeam(seen.y, seen.z)) << ball.toStdString();
            }
            ASSERT_TRUE(robot->Press("Measure")) << ball.toStdString();
            if (row == 0)
                ExpectSeededOn(locate, 0, before);
        }
        EXPECT_TRUE(runner.messages.isEmpty()) << runner.messages.join(" | ").toStdString();
        EXPECT_EQ(context->currentStep, context->toolPhaseStart);
        EXPECT_EQ(locate.points.measuredCount(), 8);
        CloseWindow();
    }
}

// A ball measured more than 24 in. from where the guess pointed shows the guess is wrong: the
// balls after it are no longer pointed at. The first ball corrects the guess instead.
TEST_F(LocateMeasure, ABallFarFromWhereTheGuessPointedStopsThePointing) {
    const struct {
        const char* name;
        QString ball; // its nominal lies along the line of sight, beyond the ball
        double inches;
        bool rejected;       // after measuring the first two balls
        bool thirdPointedAt; // TB3 aimed at after the second ball
    } cases[] = {
        {"second ball 24.5 in. off", "TB2", 24.5, true, false},
        {"second ball 23.5 in. off", "TB2", 23.5, false, true},
        // Corrected onto a ball 24.5 in. off, the guess points 24.5 in. off everywhere: TB2 says so.
        {"first ball 24.5 in. off: its correction clears it", "TB1", 24.5, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        ProcLocate& locate = OpenAtLocate(true, {{c.ball, AlongLineOfSight(c.ball, c.inches)}});
        ASSERT_TRUE(robot->Press("Measure"));
        if (c.ball == "TB1") {
            EXPECT_FALSE(locate.guessRejected);
            // Still pointed at TB2 by the corrected guess, far from the ball: steer by hand.
            EXPECT_LT(locate.pointedAt.Distance((!locate.locateTransform) * locate.points.GetAt(1)->nominal),
                      1e-9);
            EXPECT_FALSE(AimsAt("TB2"));
            const Vector seen = TrueReading("TB2");
            ASSERT_TRUE(robot->SteerBeam(seen.y, seen.z));
        }
        ASSERT_TRUE(AimsAt("TB2"));
        ASSERT_TRUE(robot->Press("Measure"));
        EXPECT_EQ(locate.points.GetAt(1)->status, LocPoint::kMeasured);
        EXPECT_EQ(locate.guessRejected, c.rejected);
        EXPECT_EQ(robot->SelectedRow(), 2);
        EXPECT_EQ(AimsAt("TB3"), c.thirdPointedAt);
        EXPECT_EQ(AimsAt("TB2"), !c.thirdPointedAt);
        CloseWindow();
    }
}

TEST_F(LocateMeasure, QualityOnTheThresholdIsAcceptedBelowItTheBallFails) {
    const struct {
        double quality;
        QString status;
        QString entry;
    } cases[] = {
        {40.0, "Measured", "Measuring point TB1 - SUCCEEDED - quality of 40.0"},
        {39.9, "- FAILED -", "Measuring point TB1 failed - Quality of 39.9 is below threshold"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quality);
        Restart();
        ProcLocate& locate = OpenAtLocate();
        InjectFault(
            {{"kind", "lowQuality"}, {"balls", QJsonArray{"TB1"}}, {"quality", c.quality}, {"times", 1}});
        ASSERT_TRUE(robot->Press("Measure"));
        EXPECT_EQ(robot->ListRow(0).value(1), c.status);
        EXPECT_TRUE(Logged(c.entry));
        // A failed ball with fewer than three measured: nothing to judge, nothing said, the step waits.
        EXPECT_TRUE(runner.messages.isEmpty()) << runner.messages.join(" | ").toStdString();
        EXPECT_TRUE(EntriesStartingWith("Fit Successful.").isEmpty());
        EXPECT_EQ(context->currentStep, context->imlLocateStep);
        EXPECT_EQ(robot->SelectedRow(), locate.points.GetAt(0)->status == LocPoint::kMeasured ? 1 : 0);
        EXPECT_FALSE(robot->StatusLine1().isEmpty());
        CloseWindow();
    }
}

// The flip test runs before the first ball, once per process; a failed one blocks measuring
// until a later press passes it.
TEST_F(LocateMeasure, FlipTestRetriesOnceAndBlocksMeasuringUntilItPasses) {
    const QString blocked = "Flip-Test failed.  Center on a tooling ball and press Measure.";
    const QString blockedAuto = "Flip-Test failed.  Center on tooling ball and press Measure.";
    const struct {
        const char* name;
        QJsonObject fault;
        QString action;
        QStringList entries; // the flip test's entries of the first press, first lines
        QString message;     // empty: the ball is measured
    } cases[] = {
        {"second try passes",
         {{"kind", "flipOutOfTolerance"}, {"times", 1}},
         "Measure",
         {"Flip-Test Performed:", "THRESHOLD EXCEEDED -- repeating flip test.",
          "Flip-Test Performed (second try):", "Flip-Test Passed!"},
         ""},
        {"both tries out of tolerance",
         {{"kind", "flipOutOfTolerance"}, {"times", 2}},
         "Measure",
         {"Flip-Test Performed:", "THRESHOLD EXCEEDED -- repeating flip test.",
          "Flip-Test Performed (second try):", "Flip-Test Failed.  Values out of tolerance."},
         blocked},
        {"the call fails",
         {{"kind", "opCheckFail"}, {"op", "OpCheckFlipTest"}, {"times", 1}},
         "Measure",
         {},
         blocked},
        // Exact differences: on every tolerance passes, 0.0011 in. of range does not.
        {"a difference on every tolerance",
         {{"kind", "flipOutOfTolerance"}, {"difference", QJsonArray{0.001, -0.00125, 0.00125}}, {"times", 1}},
         "Measure",
         {"Flip-Test Performed:", "Flip-Test Passed!"},
         ""},
        {"0.0011 in. of range",
         {{"kind", "flipOutOfTolerance"}, {"difference", QJsonArray{0.0011, 0.0, 0.0}}, {"times", 1}},
         "Measure",
         {"Flip-Test Performed:", "THRESHOLD EXCEEDED -- repeating flip test.",
          "Flip-Test Performed (second try):", "Flip-Test Passed!"},
         ""},
        {"both tries out of tolerance, automatic",
         {{"kind", "flipOutOfTolerance"}, {"times", 2}},
         "Auto Mode",
         {"Flip-Test Performed:", "THRESHOLD EXCEEDED -- repeating flip test.",
          "Flip-Test Performed (second try):", "Flip-Test Failed.  Values out of tolerance."},
         blockedAuto},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        ProcLocate& locate = OpenAtLocate();
        InjectFault(c.fault);
        const int before = LogEntries().size();
        ASSERT_TRUE(robot->Press(c.action));
        QStringList flipEntries;
        for (const QString& entry : LogEntries().mid(before))
            if (entry.startsWith("Flip-Test") || entry.startsWith("THRESHOLD"))
                flipEntries << entry.section('\n', 0, 0);
        EXPECT_EQ(flipEntries, c.entries);
        for (const QString& entry : EntriesStartingWith("Flip-Test Performed"))
            EXPECT_EQ(entry.count('\n'), 3) << entry.toStdString(); // front, back, difference
        if (c.fault.contains("difference")) {
            const QJsonArray d = c.fault.value("difference").toArray();
            EXPECT_TRUE(EntriesStartingWith("Flip-Test Performed:")
                            .value(0)
                            .endsWith(QString::asprintf("\nfront/back difference: r=%f, theta=%f, phi=%f",
                                                        d[0].toDouble(), d[1].toDouble(), d[2].toDouble())));
        }
        EXPECT_EQ(runner.messages, c.message.isEmpty() ? QStringList() : QStringList{c.message});
        EXPECT_EQ(context->flipTestPending, !c.message.isEmpty());
        EXPECT_EQ(locate.points.measuredCount(), c.message.isEmpty() ? 1 : 0);
        if (!c.message.isEmpty()) {
            // The fault is used up: the next press passes the flip test and measures.
            EXPECT_EQ(robot->ActionCaption(1), "Measure");
            ASSERT_TRUE(robot->Press("Measure"));
            EXPECT_FALSE(context->flipTestPending);
            EXPECT_EQ(locate.points.measuredCount(), 1);
        }
        ASSERT_TRUE(robot->Press("Measure"));
        EXPECT_EQ(locate.points.measuredCount(), 2);
        EXPECT_EQ(EntriesStartingWith("Flip-Test Passed!").size(), 1);
        CloseWindow();
    }
}

TEST_F(LocateMeasure, MeasureAndPointAtNeedARow) {
    ProcLocate& locate = OpenAtLocate();
    runner.messages.clear();
    robot->Select(-1);
    ASSERT_TRUE(robot->Press("Measure"));
    EXPECT_EQ(locate.points.measuredCount(), 0);
    EXPECT_TRUE(context->flipTestPending);
    EXPECT_TRUE(runner.messages.isEmpty());
    ASSERT_TRUE(robot->Press("Point At"));
    EXPECT_EQ(runner.messages, QStringList{"Please select a point first."});
    EXPECT_TRUE(Logged("MSG BOX: Please select a point first."));

    robot->Select(3);
    ASSERT_TRUE(robot->Press("Point At"));
    EXPECT_TRUE(AimsAt("TB4"));
    EXPECT_EQ(robot->StatusLine1(), "Drive to TB4, use F8 to autofocus, then hit MEASURE.");
}

// Cancel on the ball-measuring window during the automatic balls ends the pass after the current
// ball: the instrument gets no further measuring request, nothing is fitted or judged, the log
// says so, and measuring goes on when the operator asks.
TEST_F(LocateMeasure, CancelDuringTheAutomaticBallsStopsAfterTheCurrentBallAndMeasuringGoesOnByHand) {
    ProcLocate& locate = OpenAtLocate();
    ASSERT_TRUE(robot->Press("Measure"));
    ASSERT_TRUE(robot->Press("Measure"));
    const QString title = "Measuring Tooling Ball...";
    bool cancelled = false;
    int requestsAtCancel = -1;
    When cancel([&] { return locate.points.measuredCount() == 4 && VisibleProgressWindow(title); },
                [&] {
                    requestsAtCancel = sim->Instrument().OperationCount("MeasureToolingBallThere");
                    cancelled = ClickProgressCancel(title);
                });
    ASSERT_TRUE(robot->Press("Measure")); // the third: the rest would be measured automatically

    ASSERT_TRUE(cancelled);
    EXPECT_GE(requestsAtCancel, 1) << "TB4 measured automatically";
    EXPECT_EQ(sim->Instrument().OperationCount("MeasureToolingBallThere"), requestsAtCancel)
        << "no measuring request after the one under way";
    EXPECT_EQ(context->currentStep, context->imlLocateStep);
    EXPECT_EQ(locate.points.measuredCount(), 4);
    EXPECT_TRUE(Logged("Tooling ball measuring stopped by the operator."));
    EXPECT_TRUE(EntriesStartingWith("Fit Successful.").isEmpty()) << "nothing judged";
    EXPECT_EQ(window->statusLine1->BkColor(), kPromptColour);
    EXPECT_TRUE(robot->ActionEnabled(1));

    // Measuring goes on where it stopped.
    ASSERT_TRUE(robot->Press("Auto Mode"));
    EXPECT_EQ(locate.points.measuredCount(), 8);
    EXPECT_EQ(context->currentStep, context->toolPhaseStart);
}

// A measurement the instrument refuses says why: the driver's reason on the log entry's second
// line and under the prompt, beside the list's "- FAILED -".
TEST_F(LocateMeasure, AFailedBallMeasurementGivesTheInstrumentsReason) {
    ProcLocate& locate = OpenAtLocate();
    InjectFault({{"kind", "measureFail"}, {"balls", QJsonArray{"TB1"}}});
    ASSERT_TRUE(robot->Press("Measure"));
    EXPECT_EQ(robot->ListRow(0)[1], "- FAILED -");
    EXPECT_EQ(locate.points.GetAt(0)->status, LocPoint::kFailed);
    const QStringList entries = EntriesStartingWith("Measuring point TB1 failed - Command Failed.\n");
    ASSERT_EQ(entries.size(), 1) << LogEntries().join('|').toStdString();
    const QString reason = entries[0].section('\n', 1);
    EXPECT_FALSE(reason.trimmed().isEmpty());
    EXPECT_EQ(robot->StatusLine2(), "TB1 failed: Command Failed. " + reason);
}

TEST_F(LocateMeasure, NominalsAndTheGuessComeFromTheToolDefinitionAndTheJob) {
    StartInstrument();
    const QString tb = ToolDefinitionFolder() + "T7_TB.csv";
    const QString toolGuess = ToolDefinitionFolder() + "instrument to part transform guess.csv";
    const QString jobGuess = RecordFolder() + "instrument to part transform guess.csv";
    const Transform a = GuessOffBy(1.0, Vector()), b = GuessOffBy(2.0, Vector());
    const struct {
        const char* name;
        QStringList definition; // empty: no file
        bool toolGuess, jobGuess;
        bool loads;
        QString error, entry;
    } cases[] = {
        {"no tool definition", {}, true, false, false, "Unable to load nominal points from: " + tb, ""},
        {"two balls",
         {"Name,X,Y,Z", "B1,0,0,0", "B2,1,x,0", "B3,10,0,0"},
         true,
         false,
         false,
         "Unable to load at least 3 points from: " + tb,
         ""},
        {"guess in the tool definition",
         {"B1,0,0,0", "B2,10,0,0", "B3,0,10,0"},
         true,
         false,
         true,
         "",
         "Loaded instrument transform guess from: " + toolGuess},
        {"guess in both: the job's",
         {"B1,0,0,0", "B2,10,0,0", "B3,0,10,0"},
         true,
         true,
         true,
         "",
         "Loaded instrument transform guess from: " + jobGuess},
        {"no guess",
         {"B1,0,0,0", "B2,10,0,0", "B3,0,10,0"},
         false,
         false,
         true,
         "",
         "Failed (non-critical error) to load instrument transform guess from: " + toolGuess},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(tb);
        QFile::remove(toolGuess);
        QFile::remove(jobGuess);
        EnsureDirectoryExists(ToolDefinitionFolder());
        EnsureDirectoryExists(RecordFolder());
        if (!c.definition.isEmpty()) {
            ASSERT_TRUE(TextFileContainer(c.definition).SaveToFile(tb));
        }
        if (c.toolGuess) {
            ASSERT_TRUE(a.SaveToCSVFile(toolGuess));
        }
        if (c.jobGuess) {
            ASSERT_TRUE(b.SaveToCSVFile(jobGuess));
        }
        context->ResetProcess(false);
        context->partNumber = "PN";
        context->serialNumber = "S1";
        context->toolNumber = "T7";
        ProcLocate step(*context);
        QStringList errors;
        EXPECT_EQ(step.LoadData(errors), c.loads);
        EXPECT_EQ(errors, c.error.isEmpty() ? QStringList() : QStringList{c.error});
        if (!c.loads)
            continue;
        EXPECT_EQ(step.points.GetSize(), 3);
        EXPECT_TRUE(Logged("Loaded Nominal Points from: " + tb));
        EXPECT_TRUE(Logged(c.entry));
        EXPECT_EQ(step.haveGuess, c.toolGuess || c.jobGuess);
        if (step.haveGuess) {
            EXPECT_EQ(step.guessTransform.ToCsvLines(), (c.jobGuess ? b : a).ToCsvLines());
        }
    }
}

// "Measure T1 and T2 Points" measures without fitting and ends by itself with the last point;
// a failed point with fewer than three measured stops without a word.
TEST_F(LocateMeasure, MeasureOnlyEndsByItselfWithTheLastPoint) {
    StartInstrument();
    WriteConnectionFile({"127.0.0.1," + QString::number(InstrumentPort())});
    BuildPlan(true);
    // The revaluation's tooling ball locate, done; its transform aims the T1/T2 points.
    auto* balls = new ProcLocate(*context);
    balls->name = "Measure Tooling Balls";
    balls->imlPhase = balls->reValueStep = true;
    balls->locateTransform = GuessOffBy(0.01, Vector(0.02, 0.01, -0.02));
    balls->status = 1;
    context->toolReValue->ballStep = context->steps.Add(balls);
    auto* bracket = new ProcLocate(*context);
    bracket->name = "Measure T1 and T2 Points";
    bracket->imlPhase = bracket->reValueStep = bracket->measureOnly = true;
    for (int i = 0; i < 4; ++i) {
        auto* p = new LocPoint;
        p->name = scene.balls[i].name;
        p->nominal = scene.balls[i].centre;
        bracket->points.Add(p);
    }
    context->toolReValue->bracketStep = context->steps.Add(bracket);
    auto* after = new ProcStep(*context);
    after->name = "After";
    context->steps.Add(after);
    for (int i = 0; i < context->toolReValue->bracketStep; ++i)
        context->steps[i]->status = 1;
    context->currentStep = context->toolReValue->bracketStep;
    runner.messages.clear();
    OpenWindow();
    EXPECT_TRUE(bracket->haveGuess);
    EXPECT_TRUE(AimsAt("TB1"));

    InjectFault({{"kind", "measureFail"}, {"balls", QJsonArray{"TB1"}}, {"times", 1}});
    ASSERT_TRUE(robot->Press("Measure"));
    EXPECT_EQ(robot->ListRow(0), QStringList({"TB1", "- FAILED -", ""}));
    EXPECT_TRUE(runner.messages.isEmpty()) << runner.messages.join(" | ").toStdString();
    EXPECT_TRUE(EntriesStartingWith("Fit Successful.").isEmpty());
    EXPECT_EQ(context->currentStep, context->toolReValue->bracketStep);

    for (int row = 0; row < 4; ++row) {
        robot->Select(row);
        ASSERT_TRUE(robot->Press("Measure")) << row;
        if (row < 3) {
            EXPECT_EQ(robot->ListRow(row), QStringList({scene.balls[row].name, "Measured", ""}));
        }
    }
    EXPECT_EQ(context->currentStep, context->toolReValue->bracketStep + 1);
    EXPECT_EQ(bracket->status, 1);
    EXPECT_EQ(bracket->points.measuredCount(), 4);
    EXPECT_FALSE(bracket->haveFit);
    EXPECT_TRUE(runner.messages.isEmpty()) << runner.messages.join(" | ").toStdString();
    EXPECT_TRUE(Files("QUELT_*").isEmpty());
}

// The connection dropped while the locate measures: by hand, the operator is told once and, having
// reconnected, measures the ball again with "Measure"; in the automatic pass the station reconnects
// and measures the balls that are left. No ball is marked failed for the loss.
TEST_F(LocateMeasure, ALostConnectionIsReconnectedAndTheLocateGoesOn) {
    ProcLocate& locate = OpenAtLocate();
    InjectFault({{"kind", "dropConnection"}, {"after", 0}});
    runner.QueueAnswer(QMessageBox::Yes);
    runner.QueueDialog(ConnectDialog("127.0.0.1", InstrumentPort()));
    ASSERT_TRUE(robot->Press("Measure"));
    ASSERT_EQ(runner.messages.filter("The connection to the instrument was lost:\n").size(), 1)
        << runner.messages.join('|').toStdString();
    EXPECT_EQ(locate.points.GetAt(0)->status, LocPoint::kNone);
    EXPECT_EQ(context->currentStep, context->imlLocateStep);
    ASSERT_TRUE(robot->Press("Measure")); // TB1 again
    ASSERT_TRUE(robot->Press("Measure"));
    // The third ball by hand starts the automatic pass; the connection drops in it.
    When drop([&] { return locate.points.measuredCount() == 3; },
              [&] {
                  InjectFault({{"kind", "dropConnection"}, {"after", 1}});
              });
    runner.QueueAnswer(QMessageBox::Yes);
    runner.QueueDialog(ConnectDialog("127.0.0.1", InstrumentPort()));
    ASSERT_TRUE(robot->Press("Measure"));
    EXPECT_TRUE(drop.Done());
    EXPECT_EQ(runner.messages.filter("The connection to the instrument was lost:\n").size(), 2);
    EXPECT_EQ(EntriesStartingWith("**** Reconnected to Scanner at IP: 127.0.0.1").size(), 2);
    EXPECT_EQ(locate.points.measuredCount(), 8);
    EXPECT_EQ(context->currentStep, context->toolPhaseStart);
}
