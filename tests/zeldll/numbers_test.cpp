#include "ZelNumbers.h"

#include <gtest/gtest.h>

TEST(Tolerance, OutsideOnlyStrictlyBeyondAnActiveLimit) {
    Tolerance both(-0.010, 0.020);
    Tolerance upperOnly;
    upperOnly.SetUpper(0.005);
    const Tolerance none;
    const struct {
        const Tolerance* band;
        double value;
        int outside;
    } cases[] = {
        {&both, -0.010, 0}, {&both, 0.020, 0},   {&both, -0.0100001, 1}, {&both, 0.0200001, 1}, {&both, 0.0, 0},
        {&both, NAN, 1},    {&upperOnly, -5, 0}, {&upperOnly, 0.005, 0}, {&upperOnly, 0.006, 1}, {&none, 1e9, 0},
        {&none, NAN, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.band->IsOutsideTolerance(c.value), c.outside) << c.value;
}

TEST(Rounding, PrecRoundsHalvesAwayFromZeroOnTheDecimalText) {
    const struct {
        double value;
        int decimals;
        double expected;
    } cases[] = {{2.675, 2, 2.68},   {1.005, 2, 1.01},     {-1.005, 2, -1.01}, {0.0004999, 3, 0.0},
                 {0.0005, 3, 0.001}, {-0.0005, 3, -0.001}, {123.456789, 0, 123.0}, {0.1 + 0.2, 1, 0.3}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(prec(c.value, c.decimals), c.expected) << c.value << " at " << c.decimals;
}

TEST(Rounding, PrintedValueNeverReadsMinusZero) {
    for (double v : {-0.0, -0.0004, -1e-12, -0.00049999})
        EXPECT_EQ(QString::asprintf("%.3f", AdjustDoubleForRounding(v, 3)), "0.000") << v;
    EXPECT_EQ(QString::asprintf("%f", AdjustDoubleForRounding(-4e-7)), "0.000000");
    EXPECT_EQ(QString::asprintf("%.3f", AdjustDoubleForRounding(-0.0006, 3)), "-0.001");
}

TEST(Rounding, ExactFormatReadsBackAndKeepsSixDecimals) {
    for (double v : {1.0, 0.1, -123456.789012345678, 1e-30, 2.0 / 3.0})
        EXPECT_EQ(FormatDoubleExact(v).toDouble(), v) << v;
    EXPECT_EQ(FormatDoubleExact(1.0), "1.000000");
}

TEST(DoubleArray, EmptyGivesZeroAndStatisticsMatchHandValues) {
    DoubleArray empty;
    EXPECT_EQ(empty.Average(), 0.0);
    EXPECT_EQ(empty.RMS(), 0.0);
    EXPECT_EQ(empty.AbsMax(), 0.0);
    EXPECT_EQ(empty.StandardDeviationMeanZero(), 0.0);

    DoubleArray a;
    for (double v : {1.0, -3.0, 2.0})
        a.Add(v);
    EXPECT_DOUBLE_EQ(a.Average(), 0.0);
    EXPECT_DOUBLE_EQ(a.RMS(), std::sqrt(14.0 / 3.0));
    EXPECT_DOUBLE_EQ(a.AbsMax(), 3.0);
    EXPECT_DOUBLE_EQ(a.StandardDeviationMeanZero(), std::sqrt(14.0 / 2.0));
}

TEST(Units, TemperatureConversion) {
    EXPECT_DOUBLE_EQ(ZELUnits::Temperature::Convert(20.0, 0, 1), 68.0);
    EXPECT_DOUBLE_EQ(ZELUnits::Temperature::Convert(-40.0, 0, 1), -40.0);
    EXPECT_DOUBLE_EQ(ZELUnits::Temperature::Convert(212.0, 1, 0), 100.0);
}
