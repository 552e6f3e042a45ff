/*
 * Runs ReadLeadingDouble and ReadLeadingInt over tables of cell texts. Both take the number at the
 * start of a cell, allow blanks before it, ignore what follows it, and return false when there is
 * no usable number.
 */
#include "points/NumberText.h"

#include <gtest/gtest.h>

// An exponent counts only when digits follow it: 2e and 2e+x read as 2, while -1.5E-2mm reads as
// -0.015. Spelled-out infinities and nan are refused, and so is 1e999, which exceeds the range of
// a double.
TEST(NumberText, LeadingDoubleTable) {
    struct Case {
        const char* cell;
        bool ok;
        double value;
    } cases[] = {
        {"1.5", true, 1.5},      {"  -2", true, -2.0},
        {"+3.25", true, 3.25},   {"1.5in", true, 1.5},
        {".5", true, 0.5},       {"7.", true, 7.0},
        {"1e3", true, 1000.0},   {"2e", true, 2.0},
        {"2e+x", true, 2.0},     {"-1.5E-2mm", true, -0.015},
        {"", false, 0},          {"abc", false, 0},
        {"-", false, 0},         {".", false, 0},
        {"nan", false, 0},       {"inf", false, 0},
        {"-Infinity", false, 0}, {"1e999", false, 0},
        {"x1", false, 0},
    };
    for (const Case& c : cases) {
        double v = -99.0;
        EXPECT_EQ(ReadLeadingDouble(QString::fromLatin1(c.cell), v), c.ok) << c.cell;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.cell;
        } else {
            EXPECT_EQ(v, -99.0) << c.cell << " must leave the value alone";
        }
    }
}

// Reading stops at the first character that is not a digit, so 1.9 gives 1. The value and not the
// length decides about overflow: many zeros before 42 do no harm.
TEST(NumberText, LeadingIntTable) {
    struct Case {
        const char* cell;
        bool ok;
        int value;
    } cases[] = {{"1", true, 1},
                 {" 12x", true, 12},
                 {"-3", true, -3},
                 {"1.9", true, 1},
                 {"+5", true, 5},
                 {"-0", true, 0},
                 {"00000000000000000000000000042", true, 42},
                 {"2147483647", true, 2147483647},
                 {"-2147483648", true, -2147483647 - 1},
                 {"2147483648", false, 0},
                 {"-2147483649", false, 0},
                 {"+-1", false, 0},
                 {"ab", false, 0},
                 {"", false, 0},
                 {"99999999999", false, 0},
                 {"99999999999999999999999999999999", false, 0}};
    for (const Case& c : cases) {
        int v = -99;
        EXPECT_EQ(ReadLeadingInt(QString::fromLatin1(c.cell), v), c.ok) << c.cell;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.cell;
        }
    }
}
