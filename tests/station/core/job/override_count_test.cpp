/*
 * Checks that an override count is read from the first field of a file's first line, and that
 * missing or unreadable content counts as 0.
 */
#include "TestFiles.h"
#include "job/OverrideCount.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Too large a number must not wrap or fall back to 0: 2147483648, one above the largest int, reads
// as that largest int.
TEST(OverrideCount, FirstFieldAsACountTooLargeStaysLarge) {
    QTemporaryDir dir;
    constexpr int kMax = std::numeric_limits<int>::max();
    const struct {
        const char* name;
        const char* content; // null: no file
        int count;
    } cases[] = {
        {"no file", nullptr, 0},
        {"empty file", "", 0},
        {"leading blanks and more fields", " 2,x\r\n", 2},
        {"not a number", "abc,1\r\n", 0},
        {"just beyond an int", "2147483648\r\n", kMax},
        {"beyond 64 bits", "99999999999999999999999999\r\n", kMax},
        {"only the first line counts", "1\r\n7\r\n", 1},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString("%1_OC.csv").arg(c.name));
        if (c.content)
            WriteFixture(path, c.content);
        EXPECT_EQ(ReadOverrideCount(path), c.count) << c.name;
    }
}

} // namespace
