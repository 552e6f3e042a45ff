/*
 * Checks what is concluded from re-measuring the reference balls: whether the drift is acceptable,
 * and whether the instrument can be located anew from the same measurements. The first half fills
 * a list with bare drift vectors and compares the verdict and statistics of EvaluateDrift. The
 * second half builds nominal and measured centres under a known pose, lets RelocateFromDrift find
 * that pose again, and then turns the list into a new reference. A ball's status decides
 * throughout whether its measurement counts, so the helpers set it on each ball they make.
 */
#include "points/LocPointList.h"
#include "scan/DriftEvaluation.h"
#include "scan/DriftRelocation.h"
#include "settings/QueltSettings.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// Balls with the given drifts (inches along X); a negative drift marks a missed ball.
void Fill(LocPointList& balls, const std::vector<double>& drifts) {
    // Missed balls alternate between the two unmeasured states by index, so {0.0002, -1, -1,
    // 0.0001} holds one kFailed and one kNone, and both must count as missed. Their delta of 7.0
    // lies far above the failure limit and would change the verdict if it were read.
    for (size_t i = 0; i < drifts.size(); ++i) {
        auto* ball = new LocPoint;
        ball->name = QString("TB%1").arg(i + 1);
        ball->status = drifts[i] < 0 ? (i % 2 ? LocPoint::kFailed : LocPoint::kNone) : LocPoint::kMeasured;
        ball->delta =
            Vector(drifts[i] < 0 ? 7.0 : drifts[i], 0, 0); // a missed ball's delta counts for nothing
        balls.Add(ball);
    }
}

struct DriftCase {
    const char* what;
    std::vector<double> drifts;
    // The highest number of missed balls that still passes: with 1, one missed ball passes and two
    // fail.
    int missLimit;
    DriftEvaluation::Verdict verdict;
};

using V = DriftEvaluation::Verdict;
const double kWarn = 0.0012;  // above the default warning limit 0.001, below the failure limit
const double kLimit = 0.0015; // the default failure limit exactly

// The number of balls allowed above the warning limit is 0.15 times the ball count plus 0.5, and
// only a number greater than that fails. Eight balls allow 1.7, so two fail; ten allow exactly
// 2.0, so two pass. In the last case the missed ball keeps the allowance at 2.0; counting only the
// nine measured ones would give 1.85 and fail it.
const DriftCase kCases[] = {
    {"one missed, miss limit 1", {0.0002, -1, 0.0003, 0.0001}, 1, V::Passed},
    {"two missed, miss limit 1", {0.0002, -1, -1, 0.0001}, 1, V::TooManyMissed},
    {"two missed, miss limit 2", {0.0002, -1, -1, 0.0001}, 2, V::Passed},
    {"max equal to the failure limit",
     {kLimit, 0.0002, 0.0001, 0.0001, 0.0001, 0.0001, 0.0001, 0.0001},
     1,
     V::Passed},
    {"max above the failure limit", {0.00151, 0.0002, 0.0001, 0.0001}, 1, V::MaxExceeded},
    {"8 balls, 1 above warning (allowed 1.7)",
     {kWarn, 0.0002, 0.0001, 0.0001, 0.0001, 0.0001, 0.0001, 0.0001},
     1,
     V::Passed},
    {"8 balls, 2 above warning",
     {kWarn, kWarn, 0.0001, 0.0001, 0.0001, 0.0001, 0.0001, 0.0001},
     1,
     V::WarningExceeded},
    {"10 balls, 2 above warning (allowed 2.0)",
     {kWarn, kWarn, 0.0001, 0.0001, 0.0001, 0.0001, 0.0001, 0.0001, 0.0001, 0.0001},
     1,
     V::Passed},
    {"10 balls, 3 above warning",
     {kWarn, kWarn, kWarn, 0.0001, 0.0001, 0.0001, 0.0001, 0.0001, 0.0001, 0.0001},
     1,
     V::WarningExceeded},
    {"a warning exactly on the limit is not above it", {0.001, 0.001, 0.0001, 0.0001}, 1, V::Passed},
    {"missed balls count in the allowance: 10 balls, 1 missed, 2 above",
     {kWarn, kWarn, -1, 0.0001, 0.0001, 0.0001, 0.0001, 0.0001, 0.0001, 0.0001},
     1,
     V::Passed},
};

class DriftVerdict : public ::testing::TestWithParam<DriftCase> {};

TEST_P(DriftVerdict, FollowsTheLimits) {
    // Only the miss limit comes from the case. The warning and failure limits stay at the defaults
    // of the settings, so a change of those defaults shifts the expected verdicts in the table.
    QueltSettings settings;
    settings.driftMissLimit = GetParam().missLimit;
    LocPointList balls;
    Fill(balls, GetParam().drifts);
    const DriftEvaluation e = EvaluateDrift(balls, settings);
    EXPECT_EQ(e.verdict, GetParam().verdict) << GetParam().what;
}

// GoogleTest accepts only letters, digits and underscores in these names and needs each to be
// unique, so two descriptions must still differ once their other characters have become
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, DriftVerdict, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string n;
    // The cast matters because isalnum is undefined for a negative char.
    for (const char* c = info.param.what; *c; ++c)
        n += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return n;
});

TEST(DriftSummary, StatisticsOverTheMeasuredBallsOnly) {
    LocPointList balls;
    Fill(balls, {0.0003, -1, 0.0004, -1, 0.0});
    const DriftEvaluation e = EvaluateDrift(balls, QueltSettings());
    EXPECT_EQ(e.missed, 2);
    EXPECT_EQ(e.ballCount, 5);
    // The mean square is taken over the three measured balls, the one with zero drift included:
    // sqrt(0.25e-6 / 3) is about 0.000289. Dividing by all five would make missed balls look like
    // perfect ones.
    EXPECT_NEAR(e.rms, std::sqrt((0.09e-6 + 0.16e-6) / 3), 1e-15);
    EXPECT_DOUBLE_EQ(e.max, 0.0004);
    // Here all five balls count, missed or not, which gives 1.25.
    EXPECT_DOUBLE_EQ(e.allowedAboveWarning, 0.15 * 5 + 0.5);
    EXPECT_EQ(e.SummaryLine(),
              QString::asprintf("Drift Completed.  RMS = %f, Max = 0.000400, missed 2 of 5 points.", e.rms));
}

} // namespace

namespace {

// Balls at nominal centres around a 60-inch tool, measured in an instrument frame that is the tool
// frame moved by `pose`, with `noise` added to ball i's measured centre.
LocPointList* Measured(const Transform& pose, const std::vector<Vector>& noise) {
    // The caller owns the returned list. There are five nominal centres, so the noise may have at
    // most five entries; its length sets how many balls are made.
    auto* balls = new LocPointList;
    const Vector nominals[] = {{-30, -15, 2}, {30, -15, 2}, {30, 15, 2}, {-30, 15, 2}, {0, 0, 5}};
    for (size_t i = 0; i < noise.size(); ++i) {
        auto* ball = new LocPoint;
        ball->name = QString("TB%1").arg(i + 1);
        ball->nominal = nominals[i];
        // The inverse of the pose takes a tool point into the instrument frame, so the transform
        // the relocation has to find is the pose itself.
        ball->measured = (!pose) * nominals[i] + noise[i];
        ball->status = LocPoint::kMeasured;
        balls->Add(ball);
    }
    return balls;
}

const Transform kPose = Transform::FromEulerXYZ(0.2, -0.1, 30.0, Vector(5, -60, 90));

TEST(DriftRelocation, RecoversThePoseWithinTolerance) {
    std::unique_ptr<LocPointList> balls(
        Measured(kPose, {{0.001, 0, 0}, {0, -0.001, 0}, {0, 0, 0.001}, {}, {}}));
    const DriftRelocation r = RelocateFromDrift(*balls, 0.006, 0.006);
    ASSERT_TRUE(r.solved);
    EXPECT_TRUE(r.accepted);
    EXPECT_LT(r.rms, 0.001);
    // Neither point is a ball, and the second lies outside the ring of balls, where a small error
    // in rotation grows. Each is taken into the instrument frame with the true pose and brought
    // back with the found one.
    for (const Vector& p : {Vector(0, 0, 0), Vector(40, 20, 3)})
        EXPECT_NEAR((r.instrumentToPart * ((!kPose) * p)).Distance(p), 0.0, 0.002);
    EXPECT_EQ(r.lines, QStringList({"Using Drift Measurements to re-locate the instrument:",
                                    QString::asprintf("RMS error = %.4f, Max error = %.4f", r.rms, r.max),
                                    "Successfully relocated the instrument using the drift measurements.  "
                                    "REPEATING SCANS."}));
}

TEST(DriftRelocation, OutOfToleranceIsRefusedWithItsLine) {
    // One ball 0.02 off still leaves a pose that can be computed, but not one within 0.006. Solved
    // and accepted therefore differ, and only accepted tells that the pose may be used.
    std::unique_ptr<LocPointList> balls(Measured(kPose, {{0.02, 0, 0}, {}, {}, {}, {}}));
    const DriftRelocation r = RelocateFromDrift(*balls, 0.006, 0.006);
    EXPECT_TRUE(r.solved);
    EXPECT_FALSE(r.accepted);
    EXPECT_EQ(r.lines.last(), "Instrument Location Tolerance EXCEEDED.");
}

TEST(DriftRelocation, OnlyBallsMeasuredInThisCheckCount) {
    // Two balls failed in the check: their centres are stale, so two usable balls are too few.
    std::unique_ptr<LocPointList> balls(Measured(kPose, {{}, {}, {}, {}}));
    // The centres of these two balls are in fact exact and would fit perfectly, so it is the
    // status alone that keeps them out.
    balls->GetAt(2)->status = LocPoint::kFailed;
    balls->GetAt(3)->status = LocPoint::kNone;
    const DriftRelocation r = RelocateFromDrift(*balls, 0.006, 0.006);
    EXPECT_FALSE(r.solved);
    EXPECT_FALSE(r.accepted);
    EXPECT_TRUE(r.lines.isEmpty());
}

TEST(DriftRelocation, TheNewReferenceHoldsOnlyTheBallsMeasuredNow) {
    std::unique_ptr<LocPointList> balls(Measured(kPose, {{}, {}, {}, {}, {}}));
    balls->GetAt(1)->status = LocPoint::kFailed;
    // Copied before the call, because the ball is taken out of the list by it and must not be
    // reached afterwards.
    const Vector stale = balls->GetAt(1)->measured;
    TakeRelocatedReference(*balls);
    ASSERT_EQ(balls->GetSize(), 4);
    for (int i = 0; i < balls->GetSize(); ++i) {
        const LocPoint& ball = *balls->GetAt(i);
        EXPECT_NE(ball.name, "TB2");
        // The status goes back to kNone, which the relocation treats as not measured. The pose
        // therefore has to be worked out before the list becomes the new reference.
        EXPECT_EQ(ball.status, LocPoint::kNone);
        EXPECT_EQ(ball.previousMeasured, ball.measured);
        EXPECT_NE(ball.previousMeasured, stale);
    }
}

} // namespace
