/*
 * Checks the override bookkeeping against real files in a temporary folder. One test raises the
 * stored count from several starting contents and reads it back through ReadOverrideCount, the raw
 * file and the log. The other puts badges to CheckOverrideBadge while the list is absent, readable
 * and unreadable.
 */
#include "LocateCases.h"

#include "job/OverrideCount.h"
#include "zel/ZelText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(OverrideCount, EachAcceptedOverrideAddsOne) {
    QTemporaryDir dir;
    const QString path = dir.filePath("T7_OC.csv");
    const struct {
        const char* name;
        // The first field is trimmed before it is read, so " 2,x" counts as 2 and 3 is written;
        // "abc" and an empty line count as 0 and give 1.
        QStringList before; // empty: no file
        int written;
    } cases[] = {
        {"no file", {}, 1},
        {"a count", {" 2,x"}, 3},
        {"not a number", {"abc"}, 1},
        {"an empty line", {""}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path);
        if (!c.before.isEmpty()) {
            ASSERT_TRUE(TextFileContainer(c.before).SaveToFile(path));
        }
        RecordedLog log;
        EXPECT_TRUE(WriteOverrideCount(path, &log));
        EXPECT_EQ(ReadOverrideCount(path), c.written);
        TextFileContainer file;
        ASSERT_TRUE(file.LoadFromFile(path));
        // The file ends up as the bare number: the ",x" after the old count is not kept.
        EXPECT_EQ(file.Lines(), QStringList{QString::number(c.written)});
        EXPECT_EQ(log.Firsts(),
                  QStringList{QString("Override file %1 updated with %2").arg(path).arg(c.written)});
    }

    const QString unwritable = dir.filePath("no such folder/T7_OC.csv");
    RecordedLog log;
    EXPECT_FALSE(WriteOverrideCount(unwritable, &log));
    EXPECT_EQ(log.Firsts(), QStringList{QString("Could not write Override file %1 !!!").arg(unwritable)});
}

TEST(OverrideCount, OnlyListedBadgesMayOverrideOnceAListExists) {
    QTemporaryDir dir;
    const QString list = dir.filePath("override authorizations.csv");
    EXPECT_EQ(CheckOverrideBadge(list, "B-100"), OverrideAuthorization::NoList);

    // B-10 and B-1000 below miss B-100 because the whole first field has to match, and the blank
    // line must not admit the empty badge.
    ASSERT_TRUE(TextFileContainer({"B-100", "  b-200  ", "", "C-300,night shift"}).SaveToFile(list));
    const struct {
        QString badge;
        OverrideAuthorization expected;
    } cases[] = {
        {"B-100", OverrideAuthorization::Listed},   {"b-100", OverrideAuthorization::Listed},
        {" B-200 ", OverrideAuthorization::Listed}, {"C-300", OverrideAuthorization::Listed},
        {"B-10", OverrideAuthorization::NotListed}, {"B-1000", OverrideAuthorization::NotListed},
        {"", OverrideAuthorization::NotListed},     {"night shift", OverrideAuthorization::NotListed},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckOverrideBadge(list, c.badge), c.expected) << c.badge.toStdString();

    // A list that is there but cannot be read lets nobody override.
    ASSERT_TRUE(QFile::remove(list));
    // A folder in the list's place exists but cannot be opened as a file.
    ASSERT_TRUE(QDir().mkpath(list));
    EXPECT_EQ(CheckOverrideBadge(list, "B-100"), OverrideAuthorization::Unreadable);
}
