// Judging the locate in the process window: the fit of balls measured by the simulator, balls
// that are out of place or missed, the missed-balls question, balls in one line.
#include "LocateFixture.h"

#include "process/MainList.h"
#include "zel/ZelText.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QPushButton>
#include <QTimer>

class LocateJudge : public LocateFixture {};

// 17 balls, 15 %: 2.55 balls may be missed or discarded. Balls knocked out of place in the
// simulator (their nominals still say where they were) are rejected one at a time while the fit is
// out of tolerance, three at most; missed balls count against the same limit.
TEST_F(LocateJudge, SeventeenBallsDisplacedOrMissed) {
    const struct {
        const char* name;
        std::map<QString, Vector> displaced;
        QStringList missed;
        bool accepted;
        QStringList ignored;
        QString firstLine; // of the last judgement entry
    } cases[] = {
        {"one displaced", {{"TB5", {0.04, 0, 0}}}, {}, true, {"TB5"}, "Fit Successful."},
        {"three displaced",
         {{"TB2", {0.04, 0, 0}}, {"TB9", {0, 0.045, 0}}, {"TB14", {0, 0, 0.05}}},
         {},
         true,
         {"TB2", "TB9", "TB14"},
         "Fit Successful."},
        {"four displaced: three rejected, then out of tolerance",
         {{"TB2", {0.04, 0, 0}}, {"TB9", {0, 0.045, 0}}, {"TB14", {0, 0, 0.05}}, {"TB6", {0.033, -0.044, 0}}},
         {},
         false,
         {},
         "Fit is out of tolerance"},
        {"three missed: EXCEEDS though in tolerance",
         {},
         {"TB4", "TB9", "TB13"},
         false,
         {},
         "Number of missed or rejected tooling balls EXCEEDS allowable limit."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        UseBalls(17);
        ProcLocate& locate = OpenAtLocate();
        for (const auto& [ball, offset] : c.displaced)
            InjectFault({{"kind", "ballMoved"},
                         {"ball", ball},
                         {"offset", QJsonArray{offset.x, offset.y, offset.z}},
                         {"after", 0}});
        if (!c.missed.isEmpty())
            InjectFault(
                {{"kind", "measureFail"}, {"balls", QJsonArray::fromStringList(c.missed)}, {"times", -1}});
        ASSERT_TRUE(robot->Press("Auto Mode"));

        EXPECT_TRUE(runner.messages.isEmpty()) << runner.messages.join(" | ").toStdString();
        const QStringList judged = EntriesStartingWith(c.firstLine);
        ASSERT_EQ(judged.size(), 1);
        const QString name = c.accepted ? "QUELT_PN_S1_IML_TB0_*.csv" : "QUELT_*";
        EXPECT_EQ(Files(name).size(), c.accepted ? 2 : 0);
        if (c.accepted) {
            EXPECT_EQ(context->currentStep, context->toolPhaseStart);
            QStringList ignored;
            for (int i = 0; i < locate.points.GetSize(); ++i)
                if (locate.points.GetAt(i)->ignoreInFit)
                    ignored << locate.points.GetAt(i)->name;
            EXPECT_EQ(ignored, c.ignored);
            EXPECT_TRUE(judged[0].contains(
                QString("\nNumber of outliers automatically rejected = %1, total missed or "
                        "discarded = %1\n")
                    .arg(c.ignored.size())));
            continue;
        }
        // Rejected: the step waits with the balls to measure again and the override on offer.
        EXPECT_EQ(context->currentStep, context->imlLocateStep);
        EXPECT_EQ(robot->VisibleActions(),
                  QStringList({"Measure", "Point At", "Auto Mode", "Override Tolerances"}));
        EXPECT_EQ(robot->StatusLine1(), "Drive to " + robot->ListRow(robot->SelectedRow()).value(0) +
                                            ", use F8 to autofocus, then hit MEASURE.");
        if (c.missed.isEmpty()) {
            EXPECT_TRUE(judged[0].contains(
                "\nNumber of outliers automatically rejected = 3, total missed or discarded = 3\n"));
            EXPECT_TRUE(robot->StatusLine2().startsWith("Fit is out of tolerance. (RMS "));
            QStringList reMeasure;
            for (int row = 0; row < robot->ListRowCount(); ++row)
                if (robot->ListRow(row).value(1) == "- Re-Measure -")
                    reMeasure << robot->ListRow(row).value(0);
            EXPECT_EQ(reMeasure, QStringList({"TB2", "TB6", "TB9", "TB14"}));
        } else {
            EXPECT_TRUE(judged[0].endsWith("\nPrompt user to clean tooling balls and remeasure."));
            EXPECT_TRUE(EntriesStartingWith("Fit is out of tolerance (").isEmpty());
            for (int row = 0; row < robot->ListRowCount(); ++row)
                EXPECT_EQ(robot->ListRow(row).value(1) == "- FAILED -",
                          c.missed.contains(robot->ListRow(row).value(0)));
            EXPECT_EQ(EntriesStartingWith("Auto Measuring point TB").size(),
                      6); // each missed ball tried twice
        }
    }
}

// Missed balls within the limit: the operator decides whether to go on.
TEST_F(LocateJudge, MissedBallsWithinTheLimitAskTheOperator) {
    for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
        SCOPED_TRACE(answer == QMessageBox::Yes ? "Yes" : "No");
        Restart();
        ProcLocate& locate = OpenAtLocate();
        InjectFault({{"kind", "measureFail"}, {"balls", QJsonArray{"TB6"}}, {"times", -1}});
        runner.QueueAnswer(answer);
        ASSERT_TRUE(robot->Press("Auto Mode"));
        EXPECT_EQ(runner.messages,
                  QStringList{"Missed 1 tooling balls.  Results within acceptable limits.  Proceed?"});
        EXPECT_EQ(EntriesStartingWith("Fit Successful.\n").size(), 1);
        EXPECT_EQ(Logged("User decided not to proceed automatically since tooling balls were missed."),
                  answer == QMessageBox::No);
        EXPECT_EQ(context->currentStep,
                  answer == QMessageBox::Yes ? context->toolPhaseStart : context->imlLocateStep);
        EXPECT_EQ(Files("QUELT_*_TB0_*").size(), answer == QMessageBox::Yes ? 2 : 0);
        EXPECT_EQ(locate.status, answer == QMessageBox::Yes ? 1 : 0);
        if (answer == QMessageBox::No) {
            // The operator may measure the missed ball by hand.
            EXPECT_EQ(robot->VisibleActions(), QStringList({"Measure", "Point At", "Auto Mode"}));
            EXPECT_FALSE(robot->StatusLine1().isEmpty());
        }
    }
}

// Three balls in one line cannot locate the instrument: the fit is refused, never judged on the
// statistics of no fit, and the step waits.
TEST_F(LocateJudge, ThreeBallsInOneLineAreRefused) {
    scene.balls.resize(4);
    for (int i = 0; i < 3; ++i)
        scene.balls[i].centre = Vector(-38.0 + 38.0 * i, -18.0, 3.0125);
    scene.balls[3].centre = Vector(10.0, 18.0, 3.0125);
    ProcLocate& locate = OpenAtLocate();
    InjectFault({{"kind", "measureFail"}, {"balls", QJsonArray{"TB4"}}, {"times", -1}});
    ASSERT_TRUE(robot->Press("Auto Mode"));

    const QString refusal =
        "No fit from the 3 tooling balls in use: at least 3 balls that do not lie in one line "
        "are needed.  Measure other tooling balls.";
    EXPECT_EQ(runner.messages, QStringList{refusal});
    EXPECT_EQ(EntriesStartingWith(refusal + "\n").size(), 1);
    EXPECT_TRUE(EntriesStartingWith("Fit Successful.").isEmpty());
    EXPECT_TRUE(EntriesStartingWith("Fit is out of tolerance").isEmpty());
    EXPECT_FALSE(locate.haveFit);
    EXPECT_EQ(context->currentStep, context->imlLocateStep);
    EXPECT_TRUE(Files("*.csv").filter("QUELT_").isEmpty());
    EXPECT_EQ(robot->VisibleActions(), QStringList({"Measure", "Point At", "Auto Mode"}));
    // No statistics of no fit; the line under the prompt tells why TB4 is missing.
    EXPECT_TRUE(robot->StatusLine2().startsWith("TB4 failed: Command Failed. "))
        << robot->StatusLine2().toStdString();
}

// While an action measures and judges, the window lets messages through: "Override Tolerances"
// must not start a second evaluation inside the first.
TEST_F(LocateJudge, OverrideCannotBePressedWhileAnActionRuns) {
    UseBalls(8);
    ProcLocate& locate =
        OpenAtLocate(true, {{"TB2", {0.05, 0, 0}}, {"TB5", {0, 0.05, 0}}, {"TB7", {0, 0, 0.05}}});
    ASSERT_TRUE(robot->Press("Auto Mode"));
    ASSERT_TRUE(locate.overrideOffered);
    ASSERT_TRUE(robot->ActionEnabled(4));

    int seen = 0, enabled = 0;
    QTimer impatient;
    impatient.setInterval(0);
    QObject::connect(&impatient, &QTimer::timeout, [&] {
        if (window->actionButtons[2]->isEnabled())
            return; // no action running
        ++seen;
        enabled += window->actionButtons[3]->isEnabled();
        window->actionButtons[3]->click();
    });
    impatient.start();
    ASSERT_TRUE(robot->Press("Auto Mode")); // measures the balls sent back, judges again
    impatient.stop();
    EXPECT_GT(seen, 0);
    EXPECT_EQ(enabled, 0);
    EXPECT_TRUE(runner.dialogTitles.filter("Tolerance Override").isEmpty());
    EXPECT_TRUE(robot->ActionEnabled(4)); // offered again once the judgement is over
}

// An accepted locate whose record cannot be written everywhere still stands; the operator is told
// which files are missing, and the process goes on.
TEST_F(LocateJudge, FilesThatCannotBeWrittenAreNamedAndTheProcessGoesOn) {
    ProcLocate& locate = OpenAtLocate();
    // A file where the job's record folder belongs.
    QDir(RecordFolder()).removeRecursively();
    ASSERT_TRUE(TextFileContainer({"in the way"}).SaveToFile(RecordFolder().chopped(1)));
    ASSERT_TRUE(robot->Press("Auto Mode"));

    const QString ballFile = "QUELT_PN_S1_IML_TB0_" + QDate::currentDate().toString("MM-dd-yy") + ".csv";
    const QString told = "Transform could not be saved to " + RecordFolder() +
                         "instrument to part transform guess.csv\n" +
                         "Tooling Ball Measurements could not be saved to " + RecordFolder() + ballFile;
    // The scan's and the drift check's files that follow name themselves after it.
    EXPECT_EQ(runner.messages.value(0), told);
    EXPECT_TRUE(Logged("MSG BOX: " + told));
    EXPECT_EQ(Files("QUELT_*_TB0_*"), QStringList{"backup: " + ballFile});
    EXPECT_EQ(context->instrumentToPart.ToCsvLines(), locate.locateTransform.ToCsvLines());
    EXPECT_EQ(context->currentStep, context->toolPhaseStart);
}
