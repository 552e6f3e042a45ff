/*
 * Checks the capability figures of a series of values and the control chart rules that flag
 * unusual ones. The statistics are compared with an independent plain calculation on generated
 * values. The chart tests first derive limits from a quiet series, then plant one pattern at a
 * time and look at which rule fires and where. A last test feeds hand-made signal lists to the
 * step that decides whether signals are dense enough to call the series out of control.
 */
#include "trend/ControlChart.h"
#include "trend/TrendStatistics.h"

#include <QRandomGenerator>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

// The textbook definitions, written out once more without the library's centring or shortcuts.
struct Plain {
    double mean, sd, cp, cpk;
};
Plain Recompute(const std::vector<double>& v, double lower, double upper) {
    double sum = 0, sumSq = 0;
    for (double x : v)
        sum += x;
    const double mean = sum / v.size();
    for (double x : v)
        sumSq += (x - mean) * (x - mean);
    // Sample standard deviation, dividing by n - 1, so this needs at least two values.
    const double sd = std::sqrt(sumSq / (v.size() - 1));
    // Cpk takes the nearer limit and turns negative once the mean lies outside the band: mean
    // 0.030 with upper limit 0.020 and sd 0.001 gives -0.010 / 0.003, about -3.3.
    return {mean, sd, (upper - lower) / (6 * sd), std::min(upper - mean, mean - lower) / (3 * sd)};
}

TEST(TrendStatistics, AgreesWithAPlainRecomputationOverATableOfProcesses) {
    const struct {
        double mean, sd, lower, upper;
    } cases[] = {
        {0.000, 0.002, -0.010, 0.010},  // centred, capable
        {0.006, 0.002, -0.010, 0.010},  // off centre towards the upper limit
        {-0.008, 0.003, -0.010, 0.020}, // close to the lower limit
        {0.030, 0.001, -0.010, 0.020},  // mean beyond the upper limit: negative Cpk
    };
    // A fixed seed gives the same values on each run, so a failure can be repeated.
    QRandomGenerator random(31);
    for (const auto& c : cases) {
        std::vector<double> values;
        // Values are uniform within 1.7 sd of the mean. A uniform spread of that half width has a
        // standard deviation of 1.7 / sqrt(3), about 0.98 of the sd in the table.
        for (int i = 0; i < 57; ++i)
            values.push_back(c.mean + c.sd * (random.generateDouble() * 2 - 1) * 1.7);
        const TrendStatistics s = TrendStatistics::Of(values, Tolerance(c.lower, c.upper));
        const Plain p = Recompute(values, c.lower, c.upper);
        SCOPED_TRACE(testing::Message() << "mean " << c.mean << " band " << c.lower << ".." << c.upper);
        EXPECT_EQ(s.count, 57);
        EXPECT_NEAR(s.mean, p.mean, 1e-12);
        EXPECT_NEAR(s.sd, p.sd, 1e-12);
        EXPECT_NEAR(s.cp, p.cp, 1e-9);
        EXPECT_NEAR(s.cpk, p.cpk, 1e-9);
        // The first row comes out near 0.010 / 0.006 = 1.67 and is capable; the second has only
        // 0.004 to its upper limit, near 0.67, and is not.
        EXPECT_EQ(s.NotCapable(), p.cpk < 1.33);
        EXPECT_EQ(s.min, *std::min_element(values.begin(), values.end()));
        EXPECT_EQ(s.max, *std::max_element(values.begin(), values.end()));
    }
}

TEST(TrendStatistics, SlopeIsTheChangePerSerialAndOneSidedBandsBoundOnlyCpk) {
    std::vector<double> line;
    // The alternating 1e-5 keeps the points off a perfect line but shifts the fitted slope by less
    // than 1e-6, well inside the tolerance below.
    for (int i = 0; i < 10; ++i)
        line.push_back(0.001 + 0.0005 * i + (i % 2 ? 1e-5 : -1e-5));
    Tolerance upperOnly;
    upperOnly.SetUpper(0.02);
    const TrendStatistics s = TrendStatistics::Of(line, upperOnly);
    EXPECT_NEAR(s.slope, 0.0005, 1e-5);
    // Cp needs the width between two limits, so it is NaN here, while Cpk uses the one limit there
    // is.
    EXPECT_TRUE(std::isnan(s.cp));
    EXPECT_NEAR(s.cpk, (0.02 - s.mean) / (3 * s.sd), 1e-12);

    // One value has no spread, so Cpk is NaN, and an unknown Cpk must not be reported as not
    // capable.
    const double one[] = {0.004};
    const TrendStatistics single = TrendStatistics::Of(one, Tolerance(-0.01, 0.01));
    EXPECT_EQ(single.count, 1);
    EXPECT_TRUE(std::isnan(single.cpk));
    EXPECT_FALSE(single.NotCapable());
    // Equal values leave no spread to divide by either, but their mean is outside the band, so the
    // verdict must still be not capable.
    const double outside[] = {0.03, 0.03, 0.03};
    EXPECT_TRUE(TrendStatistics::Of(outside, Tolerance(-0.01, 0.01)).NotCapable());
}

// A stable series: alternating small deviations, so no run, trend or outlier can form.
std::vector<double> Flat(int n) {
    // Sizes cycle through 0.001, 0.0012 and 0.0014 while the sign alternates, so six values sum to
    // zero and a length divisible by six centres on zero.
    std::vector<double> v;
    for (int i = 0; i < n; ++i)
        v.push_back((i % 2 ? 0.001 : -0.001) * (1 + (i % 3) * 0.2));
    return v;
}

TEST(ControlChart, EachRuleFiresAtTheValueThatCompletesItsPatternAndNoneOnAFlatSeries) {
    const std::vector<double> flat = Flat(60);
    // The limits come from the unchanged series and are reused for each altered one, so a planted
    // pattern cannot widen the limits that judge it.
    const ControlLimits limits = ControlChart::Limits(flat);
    ASSERT_TRUE(limits.Valid());
    EXPECT_TRUE(ControlChart::Signals(flat, limits).empty());

    // In the trend case index 30 is set to 0.0016, above the 0.0014 before it, so the fall starts
    // there and its sixth value is index 35. Index 36 is lower still only if the flat series is
    // changed, as it stands at -0.001.
    const struct {
        const char* what;
        std::vector<std::pair<int, double>> changes; // index, new value
        ControlRule rule;
        int firstIndex;
    } cases[] = {
        {"one value far above", {{30, 0.02}}, ControlRule::Beyond, 30},
        {"one value far below", {{41, -0.02}}, ControlRule::Beyond, 41},
        // The flat series alternates sides, so its values 29 and 39 (above) close the run.
        {"nine values just below the centre",
         {{30, -0.0004},
          {31, -0.0003},
          {32, -0.0005},
          {33, -0.0004},
          {34, -0.0006},
          {35, -0.0004},
          {36, -0.0005},
          {37, -0.0003},
          {38, -0.0004}},
         ControlRule::Run,
         38},
        {"six values each lower",
         {{30, 0.0016}, {31, 0.0010}, {32, 0.0006}, {33, 0.0}, {34, -0.0005}, {35, -0.0011}},
         ControlRule::Trend,
         35},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> series = flat;
        for (const auto& [i, v] : c.changes)
            series[i] = v;
        const std::vector<ControlSignal> alarms = ControlChart::Signals(series, limits);
        ASSERT_FALSE(alarms.empty());
        EXPECT_EQ(alarms.front().rule, c.rule);
        EXPECT_EQ(alarms.front().index, c.firstIndex);
        // No other rule may fire as a side effect, so each planted pattern has to stay clear of
        // the others.
        for (const ControlSignal& s : alarms)
            EXPECT_EQ(s.rule, c.rule) << "at " << s.index;
    }
    // A run shorter by one, and a trend shorter by one, stay quiet.
    std::vector<double> eight = flat, five = flat;
    for (int i = 30; i < 38; ++i)
        eight[i] = -0.0004;
    // The flat series has -0.0014 here, which would be the ninth value below the centre; a value
    // above it ends the run at eight.
    eight[38] = 0.001;
    for (int i = 0; i < 5; ++i)
        five[30 + i] = 0.0016 - 0.0005 * i;
    EXPECT_TRUE(ControlChart::Signals(eight, limits).empty());
    EXPECT_TRUE(ControlChart::Signals(five, limits).empty());
}

TEST(ControlChart, LimitsComeFromTheBaselineAloneByTheMovingRange) {
    std::vector<double> series{1.0, 3.0, 2.0, 4.0, 100.0, -50.0};
    // The second argument is a start index and a count: {0, 4} takes 1, 3, 2, 4 and leaves out the
    // two wild values, and {1, 2} takes 3 and 2.
    const ControlLimits first4 = ControlChart::Limits(series, {0, 4});
    EXPECT_DOUBLE_EQ(first4.centre, 2.5);
    EXPECT_DOUBLE_EQ(first4.sigma, (2.0 + 1.0 + 2.0) / 3.0 / 1.128);
    const ControlLimits later = ControlChart::Limits(series, {1, 2});
    EXPECT_DOUBLE_EQ(later.centre, 2.5);
    EXPECT_DOUBLE_EQ(later.sigma, 1.0 / 1.128);
    // Index 5 is the last value, so the baseline holds too few values for a moving range.
    EXPECT_FALSE(ControlChart::Limits(series, {5, 20}).Valid());
    // A steady climb has small moving ranges but a wide spread: the wider estimate sets the limits.
    const std::vector<double> climb{1.0, 2.0, 3.0, 4.0, 5.0};
    // The moving range would give 1 / 1.128, about 0.89, against a sample deviation of sqrt(10 /
    // 4), about 1.58.
    EXPECT_DOUBLE_EQ(ControlChart::Limits(climb, {0, 5}).sigma, std::sqrt(2.5));
    EXPECT_TRUE(ControlChart::Signals(series, ControlLimits{}).empty());
}

TEST(ControlChart, OnlySustainedSignalsWithAValueBeyondTheLimitsPutASeriesOutOfControl) {
    const auto at = [](std::initializer_list<int> indices, ControlRule rule) {
        std::vector<ControlSignal> list;
        for (int i : indices)
            list.push_back({i, rule});
        return list;
    };
    const auto joined = [](std::vector<ControlSignal> a, const std::vector<ControlSignal>& b) {
        a.insert(a.end(), b.begin(), b.end());
        // Signals are put in index order, whichever rule raised them, as a chart would list them.
        std::sort(a.begin(), a.end(),
                  [](const ControlSignal& x, const ControlSignal& y) { return x.index < y.index; });
        return a;
    };
    // Ten different indices within twelve consecutive values are needed, at least one of them
    // Beyond, and the result is the first index of that stretch or -1. Indices 50 to 61 without 54
    // and 59 make ten; dropping 60 as well leaves nine.
    const struct {
        const char* what;
        std::vector<ControlSignal> alarms;
        int from;
    } cases[] = {
        {"none", {}, -1},
        {"lone signals far apart", at({3, 40, 77, 120, 150, 160, 170, 180, 190, 200}, ControlRule::Beyond),
         -1},
        {"ten of twelve values, one beyond",
         joined(at({50}, ControlRule::Beyond), at({51, 52, 53, 55, 56, 57, 58, 60, 61}, ControlRule::Run)),
         50},
        {"the same stretch without a value beyond",
         at({50, 51, 52, 53, 55, 56, 57, 58, 60, 61}, ControlRule::Run), -1},
        {"nine of twelve",
         joined(at({50}, ControlRule::Beyond), at({51, 52, 53, 55, 56, 57, 58, 61}, ControlRule::Run)), -1},
        {"several rules at one value count it once",
         joined(at({20, 21, 22, 23, 24, 25, 26, 27, 28}, ControlRule::Beyond), at({28}, ControlRule::Trend)),
         -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ControlChart::SustainedFrom(c.alarms), c.from);
    }
}

} // namespace
