/*
 * Checks how tool size and override choose the locate tolerances, how the start lines print them,
 * and where the flip test draws its limit. LocateTolerances::For combines the settings, tool size,
 * ball count and override flag into one value, which the first test examines field by field and
 * the second passes to LocateStartLines.
 */
#include "locate/LocateTolerances.h"

#include "settings/QueltSettings.h"
#include "zel/ZelGeometry.h"

#include <cmath>
#include <gtest/gtest.h>

TEST(LocateTolerances, SizeClassPicksTheTolerancesAndAnOverrideReplacesThem) {
    // Each class includes its lower bound: 104.999 is still Small, 105.0 is Medium and 190.0 is
    // Large. An override changes the tolerances but not the class.
    const struct {
        double toolSize;
        bool overrideActive;
        ToolSizeClass sizeClass;
        double rms, ball, percent;
    } cases[] = {
        {0.0, false, ToolSizeClass::Small, 0.006, 0.006, 15.0},
        {104.999, false, ToolSizeClass::Small, 0.006, 0.006, 15.0},
        {105.0, false, ToolSizeClass::Medium, 0.009, 0.009, 15.0},
        {189.999, false, ToolSizeClass::Medium, 0.009, 0.009, 15.0},
        {190.0, false, ToolSizeClass::Large, 0.012, 0.012, 15.0},
        {100.0, true, ToolSizeClass::Small, 0.7, 1.0, 25.0},
        {250.0, true, ToolSizeClass::Large, 0.7, 1.0, 25.0},
    };
    QueltSettings settings;
    // Distinct values per class, so that a mixed-up class shows.
    settings.locateBallToleranceSmall = 0.0061;
    settings.locateBallToleranceMedium = 0.0091;
    settings.locateBallToleranceLarge = 0.0121;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.toolSize << (c.overrideActive ? " override" : ""));
        const LocateTolerances t = LocateTolerances::For(settings, c.toolSize, 17, c.overrideActive);
        EXPECT_EQ(t.sizeClass, c.sizeClass);
        EXPECT_EQ(SizeClassOf(c.toolSize, settings), c.sizeClass);
        EXPECT_DOUBLE_EQ(t.rms, c.rms);
        // The settings above lie 0.0001 over the table's ball column while rms keeps its defaults,
        // so a ball tolerance taken from the RMS setting would fail here.
        EXPECT_DOUBLE_EQ(t.ball, c.overrideActive ? c.ball : c.ball + 0.0001);
        // Stays the class's own value under override: at size 100 ball becomes 1.0, but classBall
        // is still 0.0061.
        EXPECT_DOUBLE_EQ(t.classBall, c.sizeClass == ToolSizeClass::Small    ? 0.0061
                                      : c.sizeClass == ToolSizeClass::Medium ? 0.0091
                                                                             : 0.0121);
        EXPECT_DOUBLE_EQ(t.percent, c.percent);
        EXPECT_DOUBLE_EQ(t.limit, 17 * c.percent / 100.0);
        // The limit keeps its fraction and only the ball count is rounded down: 15 % of 17 is
        // 2.55, so 2 balls; 25 % is 4.25, so 4.
        EXPECT_EQ(t.LimitBalls(), static_cast<int>(std::floor(17 * c.percent / 100.0)));
    }
}

TEST(LocateTolerances, StartOfStepLinesShowTheClassAndTheLimitInEffect) {
    const QueltSettings settings;
    EXPECT_EQ(LocateStartLines(LocateTolerances::For(settings, 84.5, 17, false)),
              QStringList({"Tool Size = 84.500000", "Locate Fit RMS Tolerance = 0.006000",
                           "Locate Ball Tolerance = 0.006000",
                           "Miss or Discard Limit = 2 (15.000000 % of 17 TBs)"}));
    // Under override the class's tolerances are still what is logged; the limit is the override's.
    EXPECT_EQ(LocateStartLines(LocateTolerances::For(settings, 150.0, 20, true)),
              QStringList({"Tool Size = 150.000000", "Locate Fit RMS Tolerance = 0.009000",
                           "Locate Ball Tolerance = 0.009000",
                           "Miss or Discard Limit = 5 (25.000000 % of 20 TBs)"}));
}

TEST(LocateTolerances, FlipTestDifferenceOnTheToleranceStillPasses) {
    const QueltSettings settings; // 0.001 in., 0.00125 and 0.00125 degrees
    // The sign does not matter, and one component over its tolerance is enough to fail.
    const struct {
        Vector difference;
        bool passes;
    } cases[] = {
        {{0.0, 0.0, 0.0}, true},      {{0.001, 0.00125, 0.00125}, true}, {{-0.001, -0.00125, -0.00125}, true},
        {{0.0011, 0.0, 0.0}, false},  {{-0.0011, 0.0, 0.0}, false},      {{0.0, 0.0013, 0.0}, false},
        {{0.0, 0.0, -0.0013}, false}, {{std::nan(""), 0.0, 0.0}, false},
    };
    // NaN is neither above nor below a tolerance, so a check that only looked for values above it
    // would let the last case pass; it must be refused.
    for (const auto& c : cases)
        EXPECT_EQ(FlipTestWithinTolerance(c.difference, settings), c.passes)
            << c.difference.x << ", " << c.difference.y << ", " << c.difference.z;
}
