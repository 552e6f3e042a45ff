#include "LocateCases.h"

#include "settings/QueltSettings.h"

#include <QSet>
#include <cmath>
#include <gtest/gtest.h>

namespace {

QSet<QString> Ignored(const LocateFit& fit) {
    QSet<QString> names;
    for (int i = 0; i < fit.points.GetSize(); ++i)
        if (fit.points.GetAt(i)->ignoreInFit)
            names << fit.points.GetAt(i)->name;
    return names;
}

QSet<QString> WithStatus(const LocateFit& fit, int status) {
    QSet<QString> names;
    for (int i = 0; i < fit.points.GetSize(); ++i)
        if (fit.points.GetAt(i)->status == status)
            names << fit.points.GetAt(i)->name;
    return names;
}

} // namespace

// The fit finds the pose the balls were measured in, and the deltas are what is left of each
// ball's error.
TEST(LocateFit, RecoversThePoseAndLeavesEachBallItsError) {
    LocateFit fit;
    std::vector<BallCase> balls = SeventeenBalls();
    for (BallCase& b : balls)
        b.error = Vector();
    balls[4].status = LocPoint::kFailed;
    AddBalls(fit, balls);
    fit.points.GetAt(4)->delta = Vector(9, 9, 9); // left from an earlier fit
    ASSERT_TRUE(fit.ComputeFit());
    EXPECT_TRUE(fit.haveFit);
    EXPECT_TRUE(fit.FitSolved());
    EXPECT_LT(fit.fitRms, 1e-9);
    EXPECT_LT(fit.fitMax, 1e-9);
    const Transform pose = TruePose();
    for (const Vector& p : {Vector(0, 0, 0), Vector(100, -40, 3), Vector(-30, 70, -20)})
        EXPECT_LT((fit.locateTransform * p).Distance(pose * p), 1e-9);
    EXPECT_EQ(fit.points.GetAt(4)->delta, Vector(9, 9, 9)); // not in the fit, not touched

    // Fewer than three balls, or three in one line, leave everything as it was.
    const Transform before = fit.locateTransform;
    LocateFit two;
    AddBalls(two, {{"A", {0, 0, 0}, {}}, {"B", {10, 0, 0}, {}}});
    EXPECT_FALSE(two.ComputeFit());
    EXPECT_FALSE(two.haveFit);
    for (int i = 0; i < fit.points.GetSize(); ++i)
        if (i != 0 && i != 2 && i != 8)
            fit.points.GetAt(i)->ignoreInFit = true;
    fit.points.GetAt(0)->nominal = Vector(0, 0, 0);
    fit.points.GetAt(2)->nominal = Vector(10, 0, 0);
    fit.points.GetAt(8)->nominal = Vector(25, 0, 0);
    EXPECT_FALSE(fit.ComputeFit());
    EXPECT_FALSE(fit.FitSolved());
    EXPECT_TRUE(fit.haveFit); // the earlier fit stays
    EXPECT_LT(fit.locateTransform.GetTranslation().Distance(before.GetTranslation()), 1e-12);
}

// With no rejection rounds left (3 of 20 balls missed at 15 %) the tool's size class alone decides
// whether an RMS of 0.0065 in. passes.
TEST(LocateFit, ToolSizeDecidesWhetherAnRmsOf0_0065Passes) {
    const struct {
        double toolSize;
        LocateVerdict::Outcome outcome;
        QString firstLine;
    } cases[] = {
        {100.0, LocateVerdict::Outcome::Rejected,
         "Fit is out of tolerance (RMS 0.0065, Max 0.0065).  Prompting for re-measure."},
        {150.0, LocateVerdict::Outcome::Accepted, "Fit Successful."},
    };
    const QueltSettings settings;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.toolSize);
        // 17 balls on a circle, each measured 0.0065 in. towards the centre: no rigid motion takes
        // any of that away. Three more, never measured, span the tool.
        std::vector<BallCase> balls;
        const double radius = 30.0, error = 0.0065;
        for (int i = 0; i < 17; ++i) {
            const double a = 2 * M_PI * i / 17;
            const Vector outward(std::cos(a), std::sin(a), 0);
            balls.push_back({QString("C%1").arg(i + 1), outward * radius, outward * -error});
        }
        balls.push_back({"E1", {-c.toolSize / 2, 0, 5}, {}, LocPoint::kNone});
        balls.push_back({"E2", {c.toolSize / 2, 0, 5}, {}, LocPoint::kNone});
        balls.push_back({"E3", {0, 0, 5}, {}, LocPoint::kNone});
        LocateFit fit;
        AddBalls(fit, balls);
        RecordedLog log;
        const LocateVerdict verdict = fit.Evaluate(settings, false, &log);
        EXPECT_NEAR(fit.fitRms, error, 1e-9);
        EXPECT_EQ(verdict.outcome, c.outcome);
        EXPECT_EQ(verdict.missed, 3);
        EXPECT_EQ(fit.discardCount, 0);
        ASSERT_EQ(log.entries.size(), 1);
        EXPECT_EQ(log.entries[0].value(0), c.firstLine);
    }
}

// Outliers go one at a time, the worst of the balls measured now first, within the allowance and
// never below three balls in the fit; missed balls count against the same limit.
TEST(LocateFit, OutlierRoundsMissedBallsAndVerdicts) {
    // The n-th outlier of a case lies 0.03 in. times its size off, in a direction of its own.
    const Vector directions[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.6, -0.8, 0}};
    const struct {
        const char* name;
        std::vector<std::pair<int, double>> outliers = {}; // ball index, size of its error
        std::vector<int> missed = {}, failed = {};
        bool reValueStep = false, overrideActive = false;
        LocateVerdict::Outcome outcome = LocateVerdict::Outcome::Accepted;
        QSet<QString> ignored = {};
        QSet<QString> reMeasure = {};                 // sent back to be measured again
        QStringList firstLines = {"Fit Successful."}; // of the entries logged, in order
    } cases[] = {
        {.name = "in tolerance: nothing rejected"},
        {.name = "one outlier", .outliers = {{6, 1.0}}, .ignored = {"B7"}},
        {.name = "three outliers: 2.55 allows three rounds",
         .outliers = {{2, 1.0}, {9, 1.2}, {14, 1.4}},
         .ignored = {"B3", "B10", "B15"}},
        {.name = "four outliers: three rounds, then out of tolerance",
         .outliers = {{2, 1.0}, {9, 1.2}, {14, 1.4}, {5, 1.6}},
         .outcome = LocateVerdict::Outcome::Rejected,
         .ignored = {"B6", "B15", "B10"},
         .reMeasure = {"B3", "B6", "B10", "B15"},
         .firstLines = {"Fit is out of tolerance"}},
        {.name = "a failed ball's old delta is never taken for the outlier",
         .outliers = {{11, 1.0}},
         .failed = {4},
         .ignored = {"B12"}},
        {.name = "3 of 17 missed exceed 2.55 though the fit is in tolerance",
         .missed = {3, 8, 12},
         .outcome = LocateVerdict::Outcome::Rejected,
         .firstLines = {"Number of missed or rejected tooling balls EXCEEDS allowable limit."}},
        {.name = "2 of 17 missed are within the limit", .missed = {3, 8}},
        {.name = "missed and out of tolerance: two entries",
         .outliers = {{6, 1.0}},
         .missed = {3, 8, 12},
         .outcome = LocateVerdict::Outcome::Rejected,
         .reMeasure = {"B7"},
         .firstLines = {"Number of missed or rejected tooling balls EXCEEDS allowable limit.",
                        "Fit is out of tolerance"}},
        {.name = "revaluation: no tolerance, nothing rejected",
         .outliers = {{2, 1.0}, {9, 1.2}, {14, 1.4}, {5, 1.6}},
         .missed = {3},
         .reValueStep = true},
        {.name = "override tolerances take what the class refuses",
         .outliers = {{2, 1.0}, {9, 1.2}, {14, 1.4}, {5, 1.6}},
         .overrideActive = true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QueltSettings settings; // 15 %
        std::vector<BallCase> balls = SeventeenBalls();
        for (size_t k = 0; k < c.outliers.size(); ++k)
            balls[c.outliers[k].first].error = directions[k % 4] * (0.03 * c.outliers[k].second);
        for (int index : c.missed)
            balls[index].status = LocPoint::kNone;
        for (int index : c.failed)
            balls[index].status = LocPoint::kFailed;
        LocateFit fit;
        fit.overrideActive = c.overrideActive;
        AddBalls(fit, balls);
        for (int index : c.failed)
            fit.points.GetAt(index)->delta = Vector(0.5, 0.5, 0.5); // from an earlier fit

        RecordedLog log;
        const LocateVerdict verdict = fit.Evaluate(settings, c.reValueStep, &log);

        EXPECT_EQ(verdict.outcome, c.outcome);
        EXPECT_EQ(verdict.missed, static_cast<int>(c.missed.size() + c.failed.size()));
        EXPECT_EQ(Ignored(fit), c.ignored);
        EXPECT_EQ(fit.discardCount, c.ignored.size());
        EXPECT_GE(fit.points.usedInFitCount() + static_cast<int>(WithStatus(fit, LocPoint::kNone).size()), 3);
        QSet<QString> reMeasure = WithStatus(fit, LocPoint::kNone);
        for (int index : c.missed)
            reMeasure.remove(balls[index].name);
        EXPECT_EQ(reMeasure, c.reMeasure);
        EXPECT_EQ(fit.fitOutOfTolerance, c.outcome == LocateVerdict::Outcome::Rejected);
        EXPECT_EQ(fit.overrideOffered, c.outcome == LocateVerdict::Outcome::Rejected);
        ASSERT_EQ(log.entries.size(), c.firstLines.size());
        for (int i = 0; i < c.firstLines.size(); ++i)
            EXPECT_TRUE(log.entries[i].value(0).startsWith(c.firstLines[i]))
                << log.entries[i].value(0).toStdString();
        // An EXCEEDS entry ends with what the operator is to do; with a second entry that one does too.
        for (const QStringList& entry : log.entries)
            EXPECT_EQ(entry.last() == "Prompt user to clean tooling balls and remeasure.",
                      c.firstLines.first().startsWith("Number of missed"));
    }
}

// However wide the allowance, a round never leaves fewer than three balls in the fit.
TEST(LocateFit, RoundsNeverLeaveFewerThanThreeBalls) {
    QueltSettings settings;
    settings.locateMissOrDiscardLimit = 100.0; // four rounds allowed for four balls
    std::vector<BallCase> balls = SeventeenBalls();
    balls.resize(4);
    balls[0].error = Vector(0.05, 0, 0);
    balls[1].error = Vector(0, -0.08, 0);
    LocateFit fit;
    AddBalls(fit, balls);
    EXPECT_EQ(fit.Evaluate(settings, false, nullptr).outcome, LocateVerdict::Outcome::Rejected);
    EXPECT_EQ(fit.discardCount, 1);
    EXPECT_EQ(Ignored(fit).size(), 1);
    EXPECT_TRUE(fit.FitSolved());
}

// A fit is judged only when it was solved for the balls now in use.
TEST(LocateFit, BallsInOneLineAreRefusedWhateverAnEarlierFitSaid) {
    const QueltSettings settings;
    LocateFit fit;
    AddBalls(
        fit,
        {{"L1", {-40, 0, 0}, {}}, {"L2", {0, 0, 0}, {}}, {"L3", {40, 0, 0}, {}}, {"Off", {0, 30, 0}, {}}});
    RecordedLog log;
    ASSERT_EQ(fit.Evaluate(settings, false, &log).outcome, LocateVerdict::Outcome::Accepted);

    // The ball off the line fails when measured again: the three left lie in one line.
    fit.points.GetAt(3)->status = LocPoint::kFailed;
    fit.fitOutOfTolerance = true;
    log.entries.clear();
    const LocateVerdict verdict = fit.Evaluate(settings, false, &log);
    EXPECT_EQ(verdict.outcome, LocateVerdict::Outcome::NotSolved);
    EXPECT_EQ(verdict.refusal,
              "No fit from the 3 tooling balls in use: at least 3 balls that do not lie in one "
              "line are needed.  Measure other tooling balls.");
    EXPECT_FALSE(fit.fitOutOfTolerance);
    ASSERT_EQ(log.entries.size(), 1);
    EXPECT_EQ(log.entries[0].mid(0, 3),
              QStringList({verdict.refusal, "Measured 3 of 4 points.  1 not measured.",
                           "  -- Name, Status, Quality, Error, Ignore --"}));
    EXPECT_EQ(log.entries[0].size(), 3 + 4);

    // Three balls in one line from the start.
    LocateFit line;
    AddBalls(line, {{"L1", {-40, 0, 0}, {}}, {"L2", {0, 0, 0}, {}}, {"L3", {40, 0, 0}, {}}});
    EXPECT_EQ(line.Evaluate(settings, false, nullptr).outcome, LocateVerdict::Outcome::NotSolved);
    EXPECT_FALSE(line.haveFit);
}

// A discard that would leave the balls in one line undoes itself: the fit of the set before it
// was valid, and its verdict stands instead of an unsolvable one.
TEST(LocateFit, ARejectionRoundWhoseRefitFailsKeepsTheLastValidFit) {
    QueltSettings settings;
    settings.locateMissOrDiscardLimit = 100.0;
    LocateFit fit;
    AddBalls(fit, {{"L1", {-40, 0, 0}, {}},
                   {"L2", {0, 0, 0}, {}},
                   {"L3", {40, 0, 0}, {}},
                   {"Off", {0, 30, 0}, {0, 0.05, 0}}});
    const LocateVerdict verdict = fit.Evaluate(settings, false, nullptr);
    EXPECT_EQ(verdict.outcome, LocateVerdict::Outcome::Rejected);
    EXPECT_TRUE(fit.FitSolved());
    EXPECT_TRUE(Ignored(fit).isEmpty());
    EXPECT_EQ(fit.discardCount, 0);
    EXPECT_GT(fit.fitMax, 0.01);
}

TEST(LocateFit, MeasureOnlyPointsAreNeverFittedAndNeedThreeMeasured) {
    const struct {
        int measured; // of 4
        LocateVerdict::Outcome outcome;
        int entries;
    } cases[] = {
        {1, LocateVerdict::Outcome::TooFewMeasured, 0},
        {2, LocateVerdict::Outcome::TooFewMeasured, 0},
        {3, LocateVerdict::Outcome::Accepted, 1}, // the missed-balls question follows
        {4, LocateVerdict::Outcome::AllMeasured, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.measured);
        LocateFit fit;
        fit.measureOnly = true;
        std::vector<BallCase> balls = SeventeenBalls();
        balls.resize(4);
        for (int i = c.measured; i < 4; ++i)
            balls[i].status = LocPoint::kFailed;
        AddBalls(fit, balls);
        RecordedLog log;
        const LocateVerdict verdict = fit.Evaluate(QueltSettings(), true, &log);
        EXPECT_EQ(verdict.outcome, c.outcome);
        EXPECT_EQ(log.entries.size(), c.entries);
        EXPECT_FALSE(fit.haveFit);
    }
}

TEST(LocateFit, ReportLinesOfAnAcceptedOverride) {
    LocateFit fit;
    fit.overrideActive = true;
    AddBalls(fit, {{"B1", {0, 0, 0}, {}},
                   {"B2", {40, 0, 0}, {}},
                   {"B3", {0, 30, 1}, {}},
                   {"B4", {40, 30, 0}, {}, LocPoint::kFailed}});
    RecordedLog log;
    EXPECT_EQ(fit.Evaluate(QueltSettings(), false, &log).outcome, LocateVerdict::Outcome::Accepted);
    ASSERT_EQ(log.entries.size(), 1);
    EXPECT_EQ(
        log.entries[0],
        QStringList({"Fit Successful.", "Measured 3 of 4 points.  1 not measured.",
                     "RMS error = 0.0000, Max error = 0.0000", "**** USING TOLERANCE OVERRIDES ****",
                     "TOLERANCE: RMS = 0.7000, Max = 1.0000, Miss or Discard = 25.000000 %, or 1 points",
                     "Number of outliers automatically rejected = 0, total missed or discarded = 1",
                     "  -- Name, Status, Quality, Error, Ignore --", "     B1, 1, 97.500000, 0.000000, 0",
                     "     B2, 1, 97.500000, 0.000000, 0", "     B3, 1, 97.500000, 0.000000, 0",
                     "     B4, 2, 0.000000, 0.000000, 0"}));
}

// What the step asks of the fit besides judging it.
TEST(LocateFit, SeedRestoreOverrideNominalsAndUsedBalls) {
    LocateFit fit;
    std::vector<BallCase> balls = SeventeenBalls();
    balls.resize(5);
    AddBalls(fit, balls);
    // A guess a few inches and degrees off: the first ball corrects its translation exactly.
    fit.locateTransform = Transform::FromEulerXYZ(0, 0, 2.0, Vector(3, -2, 1)) * TruePose();
    const Transform guess = fit.locateTransform;
    const LocPoint& first = *fit.points.GetAt(0);
    fit.SeedTranslation(first);
    EXPECT_LT((fit.locateTransform * first.measured).Distance(first.nominal), 1e-9);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(fit.locateTransform.Rotation(r, c), guess.Rotation(r, c));

    ASSERT_TRUE(fit.ComputeFit());
    fit.points.GetAt(1)->status = LocPoint::kNone; // sent back to be measured again
    fit.points.GetAt(2)->status = LocPoint::kNone;
    fit.points.GetAt(2)->measuredOnce = false; // never measured
    fit.points.GetAt(3)->ignoreInFit = true;
    fit.RestoreMeasuredBalls();
    EXPECT_EQ(fit.points.GetAt(1)->status, LocPoint::kMeasured);
    EXPECT_EQ(fit.points.GetAt(2)->status, LocPoint::kNone);

    // The override nominals: the balls in use, measured centres in the tool frame.
    const VectorNamedArray nominals = fit.OverrideNominals();
    QStringList names;
    for (const NamedVector& n : nominals) {
        names << n.name;
        EXPECT_EQ(n.v, fit.locateTransform * fit.points.GetAt(n.name.mid(1).toInt() - 1)->measured);
    }
    EXPECT_EQ(names, QStringList({"B1", "B2", "B5"}));

    // The tool phase starts from the same balls, all to be measured again.
    LocateFit tool;
    AddBalls(tool, {{"Old", {1, 2, 3}, {}}});
    tool.TakeUsedBalls(fit.points);
    ASSERT_EQ(tool.points.GetSize(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(tool.points.GetAt(i)->name, names[i]);
        EXPECT_EQ(tool.points.GetAt(i)->status, LocPoint::kNone);
        EXPECT_FALSE(tool.points.GetAt(i)->measuredOnce);
    }
    EXPECT_EQ(tool.points.GetAt(2)->nominal, fit.points.GetAt(4)->nominal);
}
