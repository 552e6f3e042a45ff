/*
 * Checks tolerance bands, decimal rounding, number text, array statistics and temperature
 * conversion. The tables hold values at the edges, where a limit is just met or where a binary
 * double lies slightly beside the decimal it was written as. The rounding tests share one rule: an
 * exact half goes away from zero. The fixed formatter has no table of expected texts; it is
 * compared with QString::asprintf over chosen and seeded random values.
 */
#include "ZelNumbers.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <random>

TEST(Tolerance, OutsideOnlyStrictlyBeyondAnActiveLimit) {
    // Both limits belong to the band: 0.020 is inside and 0.0200001 is outside.
    Tolerance both(-0.010, 0.020);
    Tolerance upperOnly;
    // Only the upper limit becomes active, so -5 is still inside however low it is.
    upperOnly.SetUpper(0.005);
    const Tolerance none;
    const struct {
        const Tolerance* band;
        double value;
        int outside;
    } cases[] = {
        {&both, -0.010, 0},     {&both, 0.020, 0}, {&both, -0.0100001, 1}, {&both, 0.0200001, 1},
        {&both, 0.0, 0},        {&both, NAN, 1},   {&upperOnly, -5, 0},    {&upperOnly, 0.005, 0},
        {&upperOnly, 0.006, 1}, {&none, 1e9, 0},   {&none, NAN, 0},
    };
    // NaN is outside as soon as a limit is active, and inside when none is. Comparisons with NaN
    // are false, so a bare "value > upper" would let it pass as inside.
    for (const auto& c : cases)
        EXPECT_EQ(c.band->IsOutsideTolerance(c.value), c.outside) << c.value;
}

TEST(Rounding, PrecRoundsHalvesAwayFromZeroOnTheDecimalText) {
    // The double nearest 2.675 is slightly below it, as is the one nearest 1.005, so rounding the
    // binary value would give 2.67 and 1.00. The expected 2.68 and 1.01 come from rounding the
    // decimal digits as they are read. The negative rows mirror the positive ones.
    const struct {
        double value;
        int decimals;
        double expected;
    } cases[] = {{2.675, 2, 2.68},   {1.005, 2, 1.01},     {-1.005, 2, -1.01},     {0.0004999, 3, 0.0},
                 {0.0005, 3, 0.001}, {-0.0005, 3, -0.001}, {123.456789, 0, 123.0}, {0.1 + 0.2, 1, 0.3}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(prec(c.value, c.decimals), c.expected) << c.value << " at " << c.decimals;
}

TEST(Rounding, PrintedValueNeverReadsMinusZero) {
    // Each of these rounds to zero at three decimals, where printing it directly would keep the
    // sign and give "-0.000".
    for (double v : {-0.0, -0.0004, -1e-12, -0.00049999})
        EXPECT_EQ(QString::asprintf("%.3f", AdjustDoubleForRounding(v, 3)), "0.000") << v;
    // Without a count the adjustment suits the six decimals of "%f": -4e-7 is below half of the
    // last place and becomes plain zero.
    EXPECT_EQ(QString::asprintf("%f", AdjustDoubleForRounding(-4e-7)), "0.000000");
    // A negative value that keeps a digit after rounding keeps its sign too.
    EXPECT_EQ(QString::asprintf("%.3f", AdjustDoubleForRounding(-0.0006, 3)), "-0.001");
}

TEST(Rounding, ExactFormatReadsBackAndKeepsSixDecimals) {
    // Six decimals are not enough for 1e-30 or 2/3, so the text has to grow until it reads back as
    // the same double.
    for (double v : {1.0, 0.1, -123456.789012345678, 1e-30, 2.0 / 3.0})
        EXPECT_EQ(FormatDoubleExact(v).toDouble(), v) << v;
    EXPECT_EQ(FormatDoubleExact(1.0), "1.000000");
}

// The data files have always been written with Qt's "%f" (QString::asprintf); its texts are the
// definition the formatter must meet, bit pattern by bit pattern.
TEST(Rounding, FixedTextIsQtsFormatForEveryKindOfValue) {
    // The largest double has 309 digits before the point, which makes it the longest text the
    // buffer must take; the smallest one shows nothing but zeros at these decimal counts.
    std::vector<double> values = {0.0,
                                  -0.0,
                                  -4e-7,
                                  -1e-9,
                                  2.675,
                                  0.0078125, // exact halves round away from zero
                                  -174.3515625,
                                  0.5,
                                  2.5,
                                  9.5,
                                  1e15,
                                  1e22,
                                  std::numeric_limits<double>::max(),
                                  -std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::denorm_min(),
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN(),
                                  -std::numeric_limits<double>::quiet_NaN()};
    // The fixed seed gives the same values on each run, so a mismatch can be reproduced.
    std::mt19937_64 rng(5);
    for (int i = 0; i < 20000; ++i) {
        values.push_back(std::bit_cast<double>(rng()));                            // any bit pattern
        // The shift leaves 53 random bits, which a double holds exactly; the exponent from -100 to
        // -1 then scales them to anything below 2^52.
        values.push_back(std::ldexp(double(rng() >> 11), int(rng() % 100) - 100)); // everyday sizes
        // An odd number over 2^k has a decimal text ending in 5 at place k, so it is an exact half
        // at k - 1 decimals: 1/128 = 0.0078125 is one at six.
        values.push_back(double(2 * (rng() % 100000) + 1) / std::ldexp(1.0, int(rng() % 30))); // halves
    }
    char text[kFixedTextCapacity];
    int mismatches = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        // Every third value uses six decimals, the count of a plain "%f"; the others take theirs
        // from the index, so index 4 uses 4 and index 41 uses 20.
        const int decimals = i % 3 == 0 ? 6 : int(i % 21);
        // The returned length bounds the text, so the check does not depend on a terminator in the
        // buffer, which is reused for each value.
        const QString ours = QString::fromLatin1(text, WriteFixed(text, values[i], decimals));
        const QString today = QString::asprintf("%.*f", decimals, values[i]);
        // Every difference is counted but only the first four are printed, so a broken formatter
        // does not flood the log with thousands of lines.
        if (ours != today && ++mismatches < 5)
            ADD_FAILURE() << std::hexfloat << values[i] << " at " << decimals << ": " << ours.toStdString()
                          << " vs " << today.toStdString();
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(Rounding, ExactFormatRoundsAnExactHalfAwayFromZero) {
    // 2^-27 = 7.450580596923828125e-09 exactly: the 17-decimal text ends on a half.
    EXPECT_EQ(FormatDoubleExact(std::ldexp(1.0, -27)), "7.45058059692382813e-09");
    EXPECT_EQ(FormatDoubleExact(-std::ldexp(1.0, -27)), "-7.45058059692382813e-09");
    // 2^45 + 2^-7 lies halfway at six decimals, and both neighbours read back to it.
    EXPECT_EQ(FormatDoubleExact(35184372088832.0078125), "35184372088832.007813");
    // The sign may go here because -0.0 and 0.0 compare equal, so the text still reads back to an
    // equal value.
    EXPECT_EQ(FormatDoubleExact(-0.0), "0.000000");
    EXPECT_EQ(FormatDoubleExact(std::numeric_limits<double>::denorm_min()), "4.94065645841246544e-324");
}

TEST(DoubleArray, EmptyGivesZeroAndStatisticsMatchHandValues) {
    // Dividing a sum of 0 by a count of 0 would give NaN, so the empty array needs its own answer.
    DoubleArray empty;
    EXPECT_EQ(empty.Average(), 0.0);
    EXPECT_EQ(empty.RMS(), 0.0);
    EXPECT_EQ(empty.AbsMax(), 0.0);
    EXPECT_EQ(empty.StandardDeviationMeanZero(), 0.0);

    DoubleArray a;
    for (double v : {1.0, -3.0, 2.0})
        a.Add(v);
    EXPECT_DOUBLE_EQ(a.Average(), 0.0);
    // The squares 1 + 9 + 4 make 14. RMS divides by the three values, while the deviation below
    // takes the mean as zero and divides by one less, 2.
    EXPECT_DOUBLE_EQ(a.RMS(), std::sqrt(14.0 / 3.0));
    EXPECT_DOUBLE_EQ(a.AbsMax(), 3.0);
    EXPECT_DOUBLE_EQ(a.StandardDeviationMeanZero(), std::sqrt(14.0 / 2.0));
}

TEST(Units, TemperatureConversion) {
    // The arguments are value, from, to, with 0 for Celsius and 1 for Fahrenheit: 20 * 9 / 5 + 32
    // = 68. The scales meet at -40.
    EXPECT_DOUBLE_EQ(ZELUnits::Temperature::Convert(20.0, 0, 1), 68.0);
    EXPECT_DOUBLE_EQ(ZELUnits::Temperature::Convert(-40.0, 0, 1), -40.0);
    EXPECT_DOUBLE_EQ(ZELUnits::Temperature::Convert(212.0, 1, 0), 100.0);
}
