/*
 * Checks the text layer: CSV quoting, line and record splitting, text encodings, saving,
 * wildcards, names and time text. Many tests go round in a circle, writing fields, lines or bytes
 * and reading them back, so that reader and writer must agree. Others put several readers on the
 * same input and expect the same lines from each. The save tests start from a small existing file,
 * make the write fail in different ways and check that the old bytes are still there.
 */
#include "FileSizeLimit.h"
#include "ZelText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <random>

TEST(Csv, SplitAndJoinRoundTripAnyText) {
    // A row with one empty field and a row with two are different rows: the empty line must read
    // back as one field, not none.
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
        // The call returns the number of fields and puts them in its second argument.
        EXPECT_EQ(StringHelper::GetCSVItems(StringHelper::SetCSVItemsIntoRow(row), back), row.size());
        EXPECT_EQ(back, row);
    }
    // Random rows over the characters that matter.
    std::mt19937 rng(1);
    // Only characters that steer the quoting, a blank and two plain letters: short random fields
    // then often hold quotes, commas and line breaks side by side.
    const QString alphabet = QStringLiteral("a,\"\r\n x");
    for (int trial = 0; trial < 500; ++trial) {
        QStringList row;
        const int fields = 1 + rng() % 5;
        for (int f = 0; f < fields; ++f) {
            QString s;
            // Lengths run from 0 to 5, so empty fields turn up as well.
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
    // Read as plain lines the file would have five, since two of the rows hold a line break inside
    // a quoted field. Record mode keeps those breaks in the field and gives three.
    ASSERT_TRUE(in.LoadFromFile(path, TextFileContainer::LineMode::CsvRecords));
    ASSERT_EQ(in.GetLineCount(), rows.size());
    QString line;
    for (const QStringList& row : rows) {
        ASSERT_TRUE(in.GetNextLine(line));
        QStringList items;
        StringHelper::GetCSVItems(line, items);
        EXPECT_EQ(items, row);
    }
    // After the last record the call reports the end, not an empty line.
    EXPECT_FALSE(in.GetNextLine(line));
}

TEST(Csv, AQuoteOpensAQuotedFieldOnlyAsTheFieldsFirstCharacter) {
    // A quote after any other character, even a blank, is ordinary text, so an inch mark as in 12"
    // needs no quoting. Inside a quoted field a doubled quote stands for one. Text following the
    // closing quote is joined to the field: "closed"after gives closedafter.
    const struct {
        const char* line;
        QStringList fields;
    } cases[] = {
        {R"(Bar 12" long,12.0,3)", {R"(Bar 12" long)", "12.0", "3"}},
        {R"(12",6")", {R"(12")", R"(6")"}},
        {R"(a"b"c,d)", {R"(a"b"c)", "d"}},
        {R"( "blank first",z)", {R"( "blank first")", "z"}},
        {R"("quoted, field",x)", {"quoted, field", "x"}},
        {R"("say ""hi""",y)", {R"(say "hi")", "y"}},
        {R"(x,"",y)", {"x", "", "y"}},
        {R"("closed"after,q)", {"closedafter", "q"}},
    };
    for (const auto& c : cases) {
        QStringList items;
        EXPECT_EQ(StringHelper::GetCSVItems(c.line, items), c.fields.size()) << c.line;
        EXPECT_EQ(items, c.fields) << c.line;
    }
}

// One splitter serves a whole file: its views of one record must not carry anything of the
// record before, and an unquoted field is the record's own characters, not a copy.
TEST(Csv, OneSplitterServesManyRecordsWithoutCopyingPlainFields) {
    // The order matters: the long record with unescaped quotes comes first, so anything the
    // splitter kept from it would show in the short and empty records after it.
    const struct {
        QString record;
        QStringList fields;
    } records[] = {
        {R"("a long, quoted ""first"" record",with,"several ""quoted"" fields",x)",
         {R"(a long, quoted "first" record)", "with", R"(several "quoted" fields)", "x"}},
        {"short,\"q\"", {"short", "q"}},
        {"", {""}},
        {",,", {"", "", ""}},
        {R"(plain,12.5,"",Bar 12" long)", {"plain", "12.5", "", R"(Bar 12" long)"}},
    };
    CsvFieldSplitter splitter;
    for (const auto& r : records) {
        ASSERT_EQ(splitter.Split(r.record), r.fields.size()) << r.record.toStdString();
        for (int i = 0; i < splitter.Count(); ++i) {
            EXPECT_EQ(splitter[i], r.fields[i]) << r.record.toStdString() << " field " << i;
            // In a record without quotes every field counts as plain. The last record does hold
            // quotes, so there only its two known plain fields are checked. Empty views are left
            // out, as they need not point into the record.
            const bool plain = !r.record.contains(u'"') || r.fields[i] == "plain" || r.fields[i] == "12.5";
            if (plain && !splitter[i].isEmpty()) {
                // The view's start and end must both lie within the record's own characters, which
                // a copy held elsewhere would not.
                EXPECT_GE(splitter[i].data(), r.record.constData())
                    << "a plain field is a view into its record";
                EXPECT_LE(splitter[i].data() + splitter[i].size(), r.record.constData() + r.record.size());
            }
        }
    }
}

// Both line readers give the lines the container reads: from a text, and from a file whether it is
// plain ASCII (read line by line from its bytes) or not (decoded whole).
TEST(TextFile, LineReadersGiveTheLinesTheContainerReads) {
    // A line ends at "\n", with or without "\r" before it. A "\r" inside a line stays, as in
    // "b\rc", but one at the very end of the text is dropped. A final line break adds no empty
    // line, so "x\n" is one line and the empty file has none. Bytes containing zeros are given
    // with their length, because a plain C string would stop at the first zero.
    const struct {
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {"", {}},
        {"x\n", {"x"}},
        {"\r", {""}},
        {"a\r\n\r\nb\rc\n\nlast\r", {"a", "", "b\rc", "", "last"}},
        {"no end", {"no end"}},
        {QByteArray("nul\0inside\r\n", 12), {QString("nul") + QChar(0) + "inside"}},
        {"45\xC2\xB0\r\nx", {"45°", "x"}},              // UTF-8
        {"45\xB0\r\nx", {"45°", "x"}},                  // code page 1252
        {"\xEF\xBB\xBFmarked\r\nx\r", {"marked", "x"}}, // UTF-8 with a byte-order mark
        {QByteArray("\xFF\xFEo\0k\0\n\0", 8), {"ok"}},  // UTF-16
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("lines.txt");
    for (const auto& c : cases) {
        QFile f(path);
        // One path serves all cases, so the file is truncated: otherwise a shorter case would keep
        // the tail of a longer one.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        TextFileContainer file;
        ASSERT_TRUE(file.LoadFromFile(path));
        EXPECT_EQ(file.Lines(), c.lines) << c.bytes.toHex().toStdString();

        const QString text = DecodeText(c.bytes);
        PhysicalLineReader fromText(text);
        TextFileLineReader fromFile;
        ASSERT_TRUE(fromFile.Open(path));
        // The readers hand out views, so each line is copied into a list before the next one is
        // read.
        QStringList textLines, fileLines;
        QStringView line;
        while (fromText.Next(line))
            textLines << line.toString();
        while (fromFile.Next(line))
            fileLines << line.toString();
        EXPECT_EQ(textLines, c.lines) << c.bytes.toHex().toStdString();
        EXPECT_EQ(fileLines, c.lines) << c.bytes.toHex().toStdString();
    }
    TextFileLineReader missing;
    EXPECT_FALSE(missing.Open(dir.filePath("missing")));
}

TEST(Csv, RecordsSplitWithTheSameQuotingAndKeepTheirLineEnds) {
    // The inch mark in the first record must not open a quoted field, or the record would run on
    // past its line end. The break inside the quoted field and the lone "\r" belong to their
    // records; only "\r\n" and "\n" outside quotes end one.
    const QString text = "Bar 12\" long,12.0,3\r\n"
                         "B2,\"two\r\nlines, \"\"q\"\"\",4\n"
                         "lone\rCR,5\r\n"
                         "last";
    const QList<StringHelper::CsvRecord> records = StringHelper::SplitCsvRecordsWithLineEnds(text);
    ASSERT_EQ(records.size(), 4);
    const QStringList texts{"Bar 12\" long,12.0,3", "B2,\"two\r\nlines, \"\"q\"\"\",4", "lone\rCR,5", "last"};
    const QStringList ends{"\r\n", "\n", "\r\n", ""};
    QString joined;
    for (int i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].text, texts[i]) << i;
        EXPECT_EQ(records[i].lineEnd, ends[i]) << i;
        // Putting text and line end together again must give the input exactly, so no character is
        // lost or moved between them.
        joined += records[i].text + records[i].lineEnd;
    }
    EXPECT_EQ(joined, text);
    EXPECT_EQ(StringHelper::SplitCsvRecords(text), texts);
    QStringList items;
    // The record's text still has its quoting; only this step removes the outer quotes and turns
    // each doubled quote into one.
    EXPECT_EQ(StringHelper::GetCSVItems(records[1].text, items), 3);
    EXPECT_EQ(items[1], "two\r\nlines, \"q\"");
}

TEST(TextFile, ReadsBothLineEndsAndByteOrderMarks) {
    QTemporaryDir dir;
    // Each file must give the same two lines, whether or not the last one has a line end and
    // whatever mark stands in front.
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

namespace {
// The marker text lets a comparison tell a file that cannot be opened from one that is empty.
QByteArray FileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
// The file is closed when the function returns, which writes out buffered bytes before the test
// reads them. A failed ASSERT leaves only this helper, not the test that called it.
void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}
} // namespace

// A file from an 8-bit Windows program ("45°" in code page 1252) is not valid UTF-8: it is read in
// that code page and written back in it, byte for byte.
TEST(TextFile, FilesAreWrittenBackInTheEncodingTheyWereReadIn) {
    using Kind = TextEncoding::Kind;
    // The second member of the encoding tells whether the file had a byte-order mark. In the code
    // page 0x80 is the euro sign and 0x93 an opening quote, while 0x81 has no printable character
    // and is kept as U+0081. The byte 0xC2 starts a two-byte character in UTF-8; with "\r" behind
    // it the file is not valid UTF-8, and the byte is read as the single character U+00C2.
    const struct {
        const char* name;
        QByteArray bytes;
        QStringList lines;
        TextEncoding encoding;
    } cases[] = {
        {"cp1252",
         "Angle,45\xB0\r\nCaf\xE9 \x80\x93\x81\r\n",
         {"Angle,45\u00B0", "Caf\u00E9 \u20AC\u201C\u0081"},
         {Kind::Windows1252, false}},
        {"utf8 cut short at the end", "45\xC2\r\n", {"45\u00C2"}, {Kind::Windows1252, false}},
        {"utf8", "Angle,45\xC2\xB0\r\n", {"Angle,45\u00B0"}, {Kind::Utf8, false}},
        {"utf8 bom", QByteArray::fromHex("efbbbf3435c2b00d0a"), {"45\u00B0"}, {Kind::Utf8, true}},
        {"utf16le bom", QByteArray::fromHex("fffe34003500b0000d000a00"), {"45\u00B0"}, {Kind::Utf16LE, true}},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        const QString in = dir.filePath(QString(c.name) + " in.csv");
        const QString out = dir.filePath(QString(c.name) + " out.csv");
        WriteBytes(in, c.bytes);
        TextFileContainer file;
        ASSERT_TRUE(file.LoadFromFile(in)) << c.name;
        EXPECT_EQ(file.Lines(), c.lines) << c.name;
        EXPECT_TRUE(file.Encoding() == c.encoding) << c.name;
        ASSERT_TRUE(file.SaveToFile(out)) << c.name;
        // The lines alone would not show a changed encoding, a lost mark or different line ends;
        // the bytes do.
        EXPECT_EQ(FileBytes(out), c.bytes) << c.name;
    }

    // Every byte value has a character in the code page and comes back as itself.
    QByteArray all;
    // From 0x80 on the sequence is not valid UTF-8, since that byte cannot start a character, so
    // the decoder must settle on the code page.
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    TextEncoding found;
    const QString text = DecodeText(all, &found);
    EXPECT_EQ(found.kind, Kind::Windows1252);
    EXPECT_EQ(EncodeText(text, found), all);

    // A character the code page cannot hold is not lost: the file is written as UTF-8.
    const QString in = dir.filePath("cp1252 in.csv");
    // Loads the input that the first case above wrote, so the container starts out in the code
    // page.
    TextFileContainer file;
    ASSERT_TRUE(file.LoadFromFile(in));
    // U+03A9, the Greek capital omega, has no place in code page 1252.
    file.AddLine("\u03A9 = 1");
    ASSERT_TRUE(file.SaveToFile(dir.filePath("mixed.csv")));
    TextFileContainer back;
    ASSERT_TRUE(back.LoadFromFile(dir.filePath("mixed.csv")));
    // The degree sign and the accented letter must have been converted along with the new line, or
    // the file would not be valid UTF-8 as a whole.
    EXPECT_EQ(back.Encoding().kind, Kind::Utf8);
    EXPECT_EQ(back.Lines(), file.Lines());
    // A new container writes UTF-8 without a mark.
    EXPECT_EQ(EncodeText("45\u00B0", TextFileContainer().Encoding()), QByteArray("45\xC2\xB0"));
}

// "keep.csv" in `dir`, holding the one line "old"; empty when it could not be written.
QString OldFile(const QTemporaryDir& dir) {
    const QString path = dir.filePath("keep.csv");
    TextFileContainer first;
    first.AddLine("old");
    return first.SaveToFile(path) ? path : QString();
}

TEST(TextFile, SaveWritesCrLfAndAFailedSaveKeepsTheOldFile) {
    QTemporaryDir dir;
    const QString path = OldFile(dir);
    ASSERT_FALSE(path.isEmpty());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old\r\n"));
    f.close();

    TextFileContainer second;
    second.AddLine("new");
    // Saving does not create a missing folder; it fails.
    EXPECT_FALSE(second.SaveToFile(dir.filePath("no such folder/x.csv")));
    // The failed save has left the container's line in place, so it can still be appended to the
    // old file.
    ASSERT_TRUE(second.AppendToFile(path));
    TextFileContainer check;
    ASSERT_TRUE(check.LoadFromFile(path));
    EXPECT_EQ(check.Lines(), QStringList({"old", "new"}));
}

TEST(TextFile, AFolderThatRefusesTheTemporaryFileKeepsTheOldFileWhole) {
    QTemporaryDir dir;
    const QString path = OldFile(dir);
    ASSERT_FALSE(path.isEmpty());
    // Without write permission on the folder no new file can be made in it, while keep.csv itself
    // stays writable. A save that fell back to overwriting the old file in place would therefore
    // succeed here and be noticed.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    // The permission bits do not bind a superuser, so the test asks whether the folder really
    // refuses; if it does not, no save is tried.
    const bool refuses = !QFileInfo(dir.path()).isWritable();
    TextFileContainer second;
    second.AddLine("new");
    const bool saved = refuses && second.SaveToFile(path);
    // Restored before any check can leave the test, because the temporary folder cannot be emptied
    // while it is read-only.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!refuses)
        GTEST_SKIP() << "a read-only folder does not stop this user (superuser): nothing to show";
    EXPECT_FALSE(saved);
    TextFileContainer check;
    ASSERT_TRUE(check.LoadFromFile(path));
    EXPECT_EQ(check.Lines(), QStringList{"old"});
}

// A save that cannot write every byte (a full disk; here a file size limit, which fails the write the
// same way) reports failure, leaves the old file whole and no temporary file beside it. A buffered
// writer would accept the bytes and lose them at its final flush while reporting success.
TEST(TextFile, ASaveThatCannotWriteEveryByteFailsAndKeepsTheOldFile) {
    QTemporaryDir dir;
    const QString path = OldFile(dir);
    ASSERT_FALSE(path.isEmpty());
    const QByteArray big(4000, 'x');
    // A limit of 0 refuses the very first byte; 1000 lets a part of the 4000 bytes through, so the
    // write breaks off in the middle.
    for (const rlim_t limit : {rlim_t(0), rlim_t(1000)}) {
        SCOPED_TRACE(limit);
        EXPECT_EQ(RunUnderFileSizeLimit(limit, [&] { return SaveFileAtomically(path, big); }),
                  ChildOutcome::Failed);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("old\r\n"));
        // Hidden files are listed too, so a temporary file whose name starts with a dot would be
        // found.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"keep.csv"});
    }
    // With room for all 4000 bytes the same save succeeds, which shows that the failures above
    // came from the limit and not from the setup.
    EXPECT_EQ(RunUnderFileSizeLimit(8000, [&] { return SaveFileAtomically(path, big); }),
              ChildOutcome::Succeeded);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), big);
}

TEST(Wildcards, StarAndQuestionOnlyWithOptionalCase) {
    const struct {
        const char* pattern;
        const char* text;
        bool ignoreCase;
        bool match;
    } cases[] = {
        {"*", "", true, true},
        {"A*", "abc", true, true},
        {"A*", "abc", false, false},
        {"a?c", "abc", true, true},
        {"a?c", "ac", true, false},
        {"*-1??", "PN-123", true, true},
        {"*-1??", "PN-1234", true, false},
        {"[x]*", "[x]1", true, true},
        {"[x]*", "x1", true, false},
        {"a*b*c", "aXXbYYc", true, true},
        {"a*b*c", "aXXbYY", true, false},
        {"", "", true, true},
        {"", "a", true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StringHelper::WildCardTest(c.pattern, c.text, c.ignoreCase), c.match)
            << c.pattern << " ~ " << c.text;
    // With the last argument set, the blanks around the pattern do not count, so " a* " works as
    // "a*".
    EXPECT_TRUE(StringHelper::WildCardTest(" a* ", "abc  ", true, true));
}

TEST(Files, ListingMatchesWildcardsWithoutCaseAndBracketsLiterally) {
    QTemporaryDir dir;
    // Were the brackets read as a character set, "P1_VGLR_R01.csv" would match and the two
    // bracketed names would not. The name in lower case with ".CSV" shows that case is ignored.
    for (const char* name : {"P[1]_VGLR_R02.csv", "P1_VGLR_R01.csv", "p[1]_vglr_r10.CSV", "other.txt"}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The result holds bare file names without the folder, and their order is part of the check.
    EXPECT_EQ(GetFilesInDirectory(dir.filePath("P[1]_VGLR_R??.csv")),
              QStringList({"P[1]_VGLR_R02.csv", "p[1]_vglr_r10.CSV"}));
    EXPECT_TRUE(GetFilesInDirectory(dir.filePath("nothere/*.csv")).isEmpty());
    // All three levels are missing and are created by the one call.
    EXPECT_TRUE(EnsureDirectoryExists(dir.filePath("a/b/c")));
    EXPECT_TRUE(QDir(dir.filePath("a/b/c")).exists());
}

TEST(Names, PurifyAndPathPieces) {
    // The characters Windows forbids in file names and the control character 0x01 are removed, not
    // replaced, so the letters close up.
    EXPECT_EQ(StringHelper::PurifyPathname("a<b>c:d\"e/f\\g|h?i*j\x01k"), "abcdefghijk");
    QString text = "1,234,5";
    // The text is changed in place and the number of removed characters returned.
    EXPECT_EQ(StringHelper::RemoveCharacters(text, ","), 2);
    EXPECT_EQ(text, "12345");
    QString folder, file;
    ASSERT_TRUE(StringHelper::ExtractDirectoryAndFilenameFromPath("/d/e/f.csv", folder, file));
    // The folder keeps its final slash, so folder and file name join to the original path again. A
    // path that ends in a slash has no file name and is refused.
    EXPECT_EQ(folder, "/d/e/");
    EXPECT_EQ(file, "f.csv");
    EXPECT_FALSE(StringHelper::ExtractDirectoryAndFilenameFromPath("/d/e/", folder, file));
    // Only the last extension goes; the earlier dot belongs to the name.
    EXPECT_EQ(StringHelper::ExtractBasenameFromPath("/d/e/f.tar.csv"), "f.tar");
    // 3725.4 s is 3600 + 2 * 60 + 5.4, and the fraction is cut off. A negative time is shown as
    // zero.
    EXPECT_EQ(StringHelper::GetTimeIntervalString(3725.4), "1:02:05");
    EXPECT_EQ(StringHelper::GetTimeIntervalString(-3), "0:00:00");
    // Case and outer blanks do not count, but a longer name is a different one.
    EXPECT_TRUE(StringHelper::NameCompare(" Name", "NAME "));
    EXPECT_FALSE(StringHelper::NameCompare("Name", "Names"));
}

// The time text written without the heap is Qt's own format for every time it writes, and leaves
// the others (no four-digit year, invalid) to that format.
TEST(Times, TimeTextWithoutTheHeapIsQtsFormat) {
    // Small years must be filled with zeros to four digits. Year 10000, the negative year and the
    // invalid time do not fit the fixed length. The UTC and offset times must first be converted
    // to local time.
    const QDateTime times[] = {
        QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)),
        QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59, 999)),
        QDateTime(QDate(1, 1, 1), QTime(0, 0)),
        QDateTime(QDate(42, 2, 3), QTime(4, 5, 6)),
        QDateTime(QDate(999, 12, 31), QTime(12, 0)),
        QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59)),
        QDateTime(QDate(2026, 7, 1), QTime(12, 0), Qt::UTC),
        QDateTime(QDate(2026, 7, 1), QTime(12, 0), Qt::OffsetFromUTC, -9 * 3600),
        QDateTime(QDate(10000, 1, 1), QTime(0, 0)),
        QDateTime(QDate(-5, 6, 7), QTime(8, 9)),
        QDateTime(),
    };
    for (const QDateTime& t : times) {
        // The expected text is computed, not written out, because the UTC and offset times give
        // different texts in different time zones.
        const QString qt = t.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        EXPECT_EQ(StringHelper::GetStringFromCTime(t), qt);
        char text[StringHelper::kCTimeTextLength];
        // When the writer declines, the buffer is not read; Qt's text must then have a different
        // length. A writer that refused an ordinary time would fail this check, since its text has
        // the full length.
        if (StringHelper::WriteStringFromCTime(t, text))
            EXPECT_EQ(QString::fromLatin1(text, StringHelper::kCTimeTextLength), qt);
        else
            EXPECT_NE(qt.size(), StringHelper::kCTimeTextLength) << "left to Qt: " << qt.toStdString();
    }
}
