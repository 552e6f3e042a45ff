/*
 * Checks PartNumberLookup, which finds a text for a typed part number through wildcard patterns
 * read from a CSV file. Patterns are tried in file order without regard to case, and each must
 * cover the whole number.
 */
#include "TestFiles.h"
#include "points/PartNumberLookup.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(PartNumberLookup, FirstMatchInFileOrderWins) {
    QTemporaryDir dir;
    const QString path = dir.filePath("part number lookup.csv");
    WriteFixture(path, "Pattern,Planning\r\n"
                       "lonely\r\n"
                       "12-34?,PLAN-A,ignored\r\n"
                       "12-*,PLAN-B\r\n"
                       "\"9,9*\",PLAN-C\r\n");
    PartNumberLookup lookup;
    ASSERT_TRUE(lookup.Load(path));
    EXPECT_EQ(lookup.GetSize(), 4); // the heading line is a pair too

    // 12-345 fits both 12-34? and 12-*, and the earlier row wins. 12-3456 and 12-34 are one
    // character too long and too short for the question mark, so they fall through to PLAN-B.
    struct Case {
        const char* typed;
        const char* result; // null: no match
    } cases[] = {{"12-345", "PLAN-A"},    {"12-3456", "PLAN-B"},   {"12-34", "PLAN-B"}, {"9,9X", "PLAN-C"},
                 {"pattern", "Planning"}, {"PATTERN", "Planning"}, {"lonely", nullptr}, {"34-12", nullptr}};
    for (const Case& c : cases) {
        QString result = "unchanged";
        EXPECT_EQ(lookup.LookupPartNumber(c.typed, result), c.result != nullptr) << c.typed;
        EXPECT_EQ(result, c.result ? QString(c.result) : QString("unchanged")) << c.typed;
    }
}

TEST(PartNumberLookup, MissingFileEmptiesTable) {
    QTemporaryDir dir;
    PartNumberLookup lookup;
    // This pattern matches everything, so the failed lookup below shows that Load dropped it.
    lookup.Add("*", "ANY");
    EXPECT_FALSE(lookup.Load(dir.filePath("missing.csv")));
    EXPECT_EQ(lookup.GetSize(), 0);
    QString result;
    EXPECT_FALSE(lookup.LookupPartNumber("anything", result));
}
