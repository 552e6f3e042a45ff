/*
 * Checks the verdict and the statistics that EvaluateDrift derives from a list of tooling balls
 * and the limits in the settings. Fill turns plain numbers into measured or missed balls, the
 * table pairs such numbers with a miss limit and the expected verdict, and the parameterized test
 * runs once per row. A separate test checks the figures and the summary line. The rows sit on or
 * just beside the limits, so a change from "above" to "at or above" makes one fail.
 */
#include "data/LocPointList.h"
#include "scan/DriftEvaluation.h"
#include "settings/QueltSettings.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Balls with the given drifts (inches along X); a negative drift marks a missed ball.
void Fill(LocPointList& balls, const std::vector<double>& drifts) {
    for (size_t i = 0; i < drifts.size(); ++i) {
        auto* ball = new LocPoint;
        ball->name = QString("TB%1").arg(i + 1);
        // Misses at odd indexes are marked failed and those at even ones not measured, so two
        // neighbouring misses cover both states.
        ball->status = drifts[i] < 0 ? (i % 2 ? LocPoint::kFailed : LocPoint::kNone) : LocPoint::kMeasured;
        ball->delta =
            Vector(drifts[i] < 0 ? 7.0 : drifts[i], 0, 0); // a missed ball's delta counts for nothing
        balls.Add(ball);
    }
}

// The text in what also becomes the test's name, so it must stay unique after its punctuation is
// replaced.
struct DriftCase {
    const char* what;
    std::vector<double> drifts;
    int missLimit;
    DriftEvaluation::Verdict verdict;
};

using V = DriftEvaluation::Verdict;
const double kWarn = 0.0012;  // above the default warning limit 0.001, below the failure limit
const double kLimit = 0.0015; // the default failure limit exactly

// The allowance above the warning limit is 0.15 per ball plus 0.5: 1.7 for 8 balls, 2.0 for 10. In
// the last row, leaving out the missed ball would give 1.85 and turn two warnings into a failure.
// The row with 0.00151 has one ball above warning against 1.1 allowed, so the maximum alone
// decides it.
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
    QueltSettings settings;
    // The warning and failure limits stay at their defaults, which kWarn and kLimit are chosen
    // against.
    settings.driftMissLimit = GetParam().missLimit;
    LocPointList balls;
    Fill(balls, GetParam().drifts);
    const DriftEvaluation e = EvaluateDrift(balls, settings);
    EXPECT_EQ(e.verdict, GetParam().verdict) << GetParam().what;
}

// gtest accepts only letters, digits and underscores here, so "one missed, miss limit 1" becomes
// "one_missed__miss_limit_1".
INSTANTIATE_TEST_SUITE_P(Cases, DriftVerdict, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string n;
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
    // The squares are divided by the 3 measured balls, not by all 5, giving about 0.000289; the
    // ball with drift 0 still counts.
    EXPECT_NEAR(e.rms, std::sqrt((0.09e-6 + 0.16e-6) / 3), 1e-15);
    EXPECT_DOUBLE_EQ(e.max, 0.0004);
    // All 5 balls count here, missed ones included, which gives 1.25.
    EXPECT_DOUBLE_EQ(e.allowedAboveWarning, 0.15 * 5 + 0.5);
    EXPECT_EQ(e.SummaryLine(),
              QString::asprintf("Drift Completed.  RMS = %f, Max = 0.000400, missed 2 of 5 points.", e.rms));
}

} // namespace
