#include "ZelText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <random>

TEST(Csv, SplitAndJoinRoundTripAnyText) {
    const QList<QStringList> rows = {
        {"plain", "1.5", ""},
        {"comma, inside", "quote \"here\"", "line\r\nbreak", "\"\""},
        {" leading blank", "trailing blank ", ","},
        {""},
        {"", ""},
        {"Ünïcode ✓", "tab\there"},
    };
    for (const QStringList& row : rows) {
        QStringList back;
        EXPECT_EQ(StringHelper::GetCSVItems(StringHelper::SetCSVItemsIntoRow(row), back), row.size());
        EXPECT_EQ(back, row);
    }
    // Random rows over the characters that matter.
    std::mt19937 rng(1);
    const QString alphabet = QStringLiteral("a,\"\r\n x");
    for (int trial = 0; trial < 500; ++trial) {
        QStringList row;
        const int fields = 1 + rng() % 5;
        for (int f = 0; f < fields; ++f) {
            QString s;
            for (int k = rng() % 6; k > 0; --k)
                s += alphabet[static_cast<int>(rng() % alphabet.size())];
            row << s;
        }
        QStringList back;
        StringHelper::GetCSVItems(StringHelper::SetCSVItemsIntoRow(row), back);
        ASSERT_EQ(back, row) << StringHelper::SetCSVItemsIntoRow(row).toStdString();
    }
}

TEST(Csv, RecordsWithLineBreaksSurviveAFileRoundTrip) {
    QTemporaryDir dir;
    const QString path = dir.filePath("rows.csv");
    const QList<QStringList> rows = {{"a", "two\r\nlines", "b"}, {"c", "d"}, {"x \"q\"", "e\nf"}};
    TextFileContainer out;
    for (const QStringList& row : rows)
        out.AddLine(StringHelper::SetCSVItemsIntoRow(row));
    ASSERT_TRUE(out.SaveToFile(path));

    TextFileContainer in;
    ASSERT_TRUE(in.LoadFromFile(path, TextFileContainer::LineMode::CsvRecords));
    ASSERT_EQ(in.GetLineCount(), rows.size());
    QString line;
    for (const QStringList& row : rows) {
        ASSERT_TRUE(in.GetNextLine(line));
        QStringList items;
        StringHelper::GetCSVItems(line, items);
        EXPECT_EQ(items, row);
    }
    EXPECT_FALSE(in.GetNextLine(line));
}

TEST(TextFile, ReadsBothLineEndsAndByteOrderMarks) {
    QTemporaryDir dir;
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"crlf", "one\r\ntwo\r\n"},
        {"lf", "one\ntwo"},
        {"utf8 bom", "\xEF\xBB\xBFone\r\ntwo\r\n"},
        {"utf16le bom", QByteArray("\xFF\xFE", 2) + QByteArray("o\0n\0e\0\r\0\n\0t\0w\0o\0", 16)},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(c.name);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        TextFileContainer t;
        ASSERT_TRUE(t.LoadFromFile(path)) << c.name;
        EXPECT_EQ(t.Lines(), QStringList({"one", "two"})) << c.name;
    }
    TextFileContainer t;
    EXPECT_FALSE(t.LoadFromFile(dir.filePath("missing")));
}

TEST(TextFile, SaveWritesCrLfAndAFailedSaveKeepsTheOldFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("keep.csv");
    TextFileContainer first;
    first.AddLine("old");
    ASSERT_TRUE(first.SaveToFile(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old\r\n"));
    f.close();

    TextFileContainer second;
    second.AddLine("new");
    EXPECT_FALSE(second.SaveToFile(dir.filePath("no such folder/x.csv")));
    // A read-only folder refuses the temporary file: the old file must stay whole.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    if (!QFileInfo(dir.path()).isWritable()) {
        EXPECT_FALSE(second.SaveToFile(path));
        TextFileContainer check;
        ASSERT_TRUE(check.LoadFromFile(path));
        EXPECT_EQ(check.Lines(), QStringList{"old"});
    }
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(second.AppendToFile(path));
    TextFileContainer check;
    ASSERT_TRUE(check.LoadFromFile(path));
    EXPECT_EQ(check.Lines(), QStringList({"old", "new"}));
}

TEST(Wildcards, StarAndQuestionOnlyWithOptionalCase) {
    const struct {
        const char* pattern;
        const char* text;
        bool ignoreCase;
        bool match;
    } cases[] = {
        {"*", "", true, true},          {"A*", "abc", true, true},       {"A*", "abc", false, false},
        {"a?c", "abc", true, true},     {"a?c", "ac", true, false},      {"*-1??", "PN-123", true, true},
        {"*-1??", "PN-1234", true, false}, {"[x]*", "[x]1", true, true}, {"[x]*", "x1", true, false},
        {"a*b*c", "aXXbYYc", true, true}, {"a*b*c", "aXXbYY", true, false}, {"", "", true, true},
        {"", "a", true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StringHelper::WildCardTest(c.pattern, c.text, c.ignoreCase), c.match)
            << c.pattern << " ~ " << c.text;
    EXPECT_TRUE(StringHelper::WildCardTest(" a* ", "abc  ", true, true));
}

TEST(Files, ListingMatchesWildcardsWithoutCaseAndBracketsLiterally) {
    QTemporaryDir dir;
    for (const char* name : {"P[1]_VGLR_R02.csv", "P1_VGLR_R01.csv", "p[1]_vglr_r10.CSV", "other.txt"}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(GetFilesInDirectory(dir.filePath("P[1]_VGLR_R??.csv")),
              QStringList({"P[1]_VGLR_R02.csv", "p[1]_vglr_r10.CSV"}));
    EXPECT_TRUE(GetFilesInDirectory(dir.filePath("nothere/*.csv")).isEmpty());
    EXPECT_TRUE(EnsureDirectoryExists(dir.filePath("a/b/c")));
    EXPECT_TRUE(QDir(dir.filePath("a/b/c")).exists());
}

TEST(Names, PurifyAndPathPieces) {
    EXPECT_EQ(StringHelper::PurifyPathname("a<b>c:d\"e/f\\g|h?i*j\x01k"), "abcdefghijk");
    QString text = "1,234,5";
    EXPECT_EQ(StringHelper::RemoveCharacters(text, ","), 2);
    EXPECT_EQ(text, "12345");
    QString folder, file;
    ASSERT_TRUE(StringHelper::ExtractDirectoryAndFilenameFromPath("/d/e/f.csv", folder, file));
    EXPECT_EQ(folder, "/d/e/");
    EXPECT_EQ(file, "f.csv");
    EXPECT_FALSE(StringHelper::ExtractDirectoryAndFilenameFromPath("/d/e/", folder, file));
    EXPECT_EQ(StringHelper::ExtractBasenameFromPath("/d/e/f.tar.csv"), "f.tar");
    EXPECT_EQ(StringHelper::GetTimeIntervalString(3725.4), "1:02:05");
    EXPECT_EQ(StringHelper::GetTimeIntervalString(-3), "0:00:00");
    EXPECT_TRUE(StringHelper::NameCompare(" Name", "NAME "));
    EXPECT_FALSE(StringHelper::NameCompare("Name", "Names"));
}
