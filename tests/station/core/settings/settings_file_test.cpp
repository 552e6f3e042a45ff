/*
 * Checks the settings file from record to disk and back: serializing, scrambling, saving and
 * loading, with older file versions, damaged input and failed writes. Most load tests start from a
 * record with every member changed, so values that are read, kept or reset to defaults can be told
 * apart. Bodies are built or altered in unscrambled form and scrambled just before they are
 * written, because the loader expects them that way. A failed load must leave the defaults, and a
 * failed save must leave the previous file.
 */
#include "log/AppLog.h"
#include "settings/ArchiveCryptic.h"
#include "settings/BinaryArchive.h"
#include "settings/QueltSettings.h"
#include "settings/SettingsFile.h"

#include <QDataStream>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

// Every member away from its default, so a member that is skipped or swapped shows.
QueltSettings Edited() {
    QueltSettings s;
    double v = 1.0;
    // Each pass adds 1 before storing, so the members get 2.1, 3.1 and so on up to 26.1 for the
    // film thickness. No two of them are equal, which makes a swapped pair visible.
    for (double* m : {&s.locateQualityThreshold,
                      &s.locateToolingBallDiameter,
                      &s.locateRmsToleranceSmall,
                      &s.locateRmsToleranceMedium,
                      &s.locateRmsToleranceLarge,
                      &s.locateBallToleranceSmall,
                      &s.locateBallToleranceMedium,
                      &s.locateBallToleranceLarge,
                      &s.locateMissOrDiscardLimit,
                      &s.smallToolSize,
                      &s.mediumToolSize,
                      &s.scanQualityThreshold,
                      &s.overrideLocateBallRmsTolerance,
                      &s.overrideLocateBallTolerance,
                      &s.overrideMissOrDiscardLimit,
                      &s.scanOutlierSigmaLevel,
                      &s.driftFailureLimit,
                      &s.driftQualityThreshold,
                      &s.driftWarningLimit,
                      &s.driftAboveWarningLimit,
                      &s.opCheckLinearityTolerance,
                      &s.opCheckFlipTestRangeTolerance,
                      &s.opCheckFlipTestAzTolerance,
                      &s.opCheckFlipTestElTolerance,
                      &s.filmThickness})
        *m = (v += 1.0) + 0.1;
    for (int i = 0; i < 3; ++i) {
        s.scanIncidenceAngle[i] = 10.5 + i;
        s.scanBoxDimension[i] = 0.2 + i;
        s.scanStacking[i] = 2 + i;
        s.scanNumPoints[i] = 30 + i;
    }
    s.overrideCountLimit = 7;
    s.driftMissLimit = -3;
    s.demoMode = 1;
    // The name is longer than 254 characters and so needs the 16-bit length form; the quotes and
    // the comma must also come back unchanged.
    s.settingsName = QString(300, QChar(0x00C5)) + "Rev \"B\", 2";
    s.checklistPreIml = {"Check the part is clean", "", "Sign, then date"};
    s.checklistPreTool = {};
    // With 70000 characters this line needs the 32-bit length form. The empty line in the first
    // checklist and the empty second checklist cover the other extreme.
    s.checklistPostIml = {QString(70000, 'x')};
    s.checklistPostTool = {"Tool: \u00e9t\u00e9"};
    return s;
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Scrambling works in place, so the body is taken by value and the caller's bytes stay readable.
QByteArray Scrambled(QByteArray body) {
    ArchiveCryptic::Scramble(body);
    return body;
}

// Gives the unscrambled body that the present version writes. Serialize needs a record it may
// change, so it runs on a copy.
QByteArray CurrentBody(const QueltSettings& s) {
    BinaryArchive ar;
    QueltSettings copy(s);
    copy.Serialize(ar);
    return ar.Image();
}

class SettingsFileTest : public ::testing::Test {
protected:
    QString path() const { return dir.filePath("QUELT Settings.queltbin"); }
    // Loads `body` scrambled as a file into a record that starts away from its defaults.
    bool LoadBody(const QByteArray& body, QueltSettings& s) {
        WriteAll(path(), Scrambled(body));
        // Starting from edited values shows two things: a failed load must turn them into
        // defaults, and a member absent from an old version must keep them.
        s = Edited();
        return SettingsFile::Load(path(), s, nullptr).ok;
    }
    QTemporaryDir dir;
};

TEST_F(SettingsFileTest, CurrentVersionRoundTripsMemberByMember) {
    const QueltSettings written = Edited();
    ASSERT_TRUE(SettingsFile::Save(path(), written, nullptr).ok);
    QByteArray body = ReadAll(path());
    ArchiveCryptic::Unscramble(body);
    // The version is the first byte of the unscrambled body. Raising the version that Save writes
    // means changing this number and the hand-built bodies below.
    EXPECT_EQ(static_cast<quint8>(body[0]), 11);

    QueltSettings read;
    ASSERT_TRUE(SettingsFile::Load(path(), read, nullptr).ok);
    EXPECT_TRUE(read == written);
    QStringList a, b;
    written.DumpToLines(a);
    read.DumpToLines(b);
    EXPECT_EQ(a, b);

    QueltSettings defaults;
    ASSERT_TRUE(SettingsFile::Save(path(), defaults, nullptr).ok);
    // The record is filled with edited values first, so the empty checklists and the default name
    // have to replace something and cannot pass by being skipped.
    read = Edited();
    ASSERT_TRUE(SettingsFile::Load(path(), read, nullptr).ok);
    EXPECT_TRUE(read == defaults) << "empty checklists and the default name come back too";
}

// Scrambling adds the key to the bytes modulo 256, so zero bytes come out as the key itself. Byte
// 394 uses key byte 0 again, and byte 799 uses key byte 11, as 799 - 2 * 394 = 11. Unscrambling
// must give back the exact bytes.
TEST_F(SettingsFileTest, KeyWrapsAtByte394) {
    const QByteArray& key = ArchiveCryptic::Key();
    ASSERT_EQ(key.size(), 394);
    QByteArray image(800, '\0');
    image[394] = 5;
    ArchiveCryptic::Scramble(image);
    EXPECT_EQ(image[0], key[0]);
    EXPECT_EQ(image[393], key[393]);
    EXPECT_EQ(static_cast<quint8>(image[394]), static_cast<quint8>(key[0] + 5));
    EXPECT_EQ(image[799], key[799 % 394]);
    ArchiveCryptic::Unscramble(image);
    QByteArray expected(800, '\0');
    expected[394] = 5;
    EXPECT_EQ(image, expected);
}

// A version 3 body built by hand: no region table (one box, stacking and point count for all),
// no drift warning limits, an extra double after the flip test tolerances, tool sizes present,
// nothing after Demo Mode and the tool sizes.
TEST_F(SettingsFileTest, Version3FileFillsRegionsAndKeepsNewerMembers) {
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    // QDataStream writes big-endian unless told otherwise, while the settings body is
    // little-endian with eight-byte doubles.
    out.setByteOrder(QDataStream::LittleEndian);
    out.setFloatingPointPrecision(QDataStream::DoublePrecision);
    out << quint8(3);
    for (double v : {0.01, 0.02, 0.03, 0.04, 0.05, 0.06}) // locate RMS and ball tolerances
        out << v;
    out << 41.0 << 0.75 << 16.0 << 3.5; // quality, ball diameter, miss limit, sigma
    out << 0.2;                         // box dimension
    out << 71.0;                        // scan quality threshold
    out << 6.0 << 30.0;                 // stacking, number of points
    out << 0.0025 << 42.0 << qint32(2); // drift failure, drift quality, drift miss
    out << 11.0 << 0.002 << 0.003 << 0.004 << 999.0 << 0.0031
        << qint32(1);      // op checks, discarded, film, demo
    out << 100.0 << 200.0; // tool sizes

    QueltSettings s;
    ASSERT_TRUE(LoadBody(body, s));
    // LoadBody fills the record with Edited() before loading, so a second Edited() holds the
    // values that absent members must still have.
    const QueltSettings before = Edited();
    EXPECT_EQ(s.locateRmsToleranceSmall, 0.01);
    EXPECT_EQ(s.locateBallToleranceLarge, 0.06);
    EXPECT_EQ(s.locateQualityThreshold, 41.0);
    EXPECT_EQ(s.locateMissOrDiscardLimit, 16.0);
    EXPECT_EQ(s.scanOutlierSigmaLevel, 3.5);
    EXPECT_EQ(s.scanQualityThreshold, 71.0);
    // The single box, stacking and point count are copied to all three regions, each with a limit
    // of 90 degrees, so the choice of region makes no difference for such a file.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(s.scanIncidenceAngle[i], 90.0);
        EXPECT_EQ(s.scanBoxDimension[i], 0.2);
        EXPECT_EQ(s.scanStacking[i], 6.0);
        EXPECT_EQ(s.scanNumPoints[i], 30.0);
    }
    EXPECT_EQ(s.driftFailureLimit, 0.0025);
    EXPECT_EQ(s.driftQualityThreshold, 42.0);
    EXPECT_EQ(s.driftMissLimit, 2);
    EXPECT_EQ(s.opCheckFlipTestElTolerance, 0.004);
    EXPECT_EQ(s.filmThickness, 0.0031);
    EXPECT_EQ(s.demoMode, 1);
    EXPECT_EQ(s.smallToolSize, 100.0);
    EXPECT_EQ(s.mediumToolSize, 200.0);
    // Absent in version 3: kept as they were before the load.
    EXPECT_EQ(s.driftWarningLimit, before.driftWarningLimit);
    EXPECT_EQ(s.driftAboveWarningLimit, before.driftAboveWarningLimit);
    EXPECT_EQ(s.settingsName, before.settingsName);
    EXPECT_EQ(s.checklistPreIml, before.checklistPreIml);
    EXPECT_EQ(s.overrideLocateBallRmsTolerance, before.overrideLocateBallRmsTolerance);
    EXPECT_EQ(s.overrideMissOrDiscardLimit, before.overrideMissOrDiscardLimit);
    EXPECT_EQ(s.overrideCountLimit, before.overrideCountLimit);
}

// A body of every version 0 to 12 built by hand: each loads with its own values in place, and each
// cut by one byte fails, so a reader that takes a value too many for some version shows.
TEST_F(SettingsFileTest, EveryOlderVersionReadsToItsExactEnd) {
    const QueltSettings defaults;
    // Version 11 is the one being written. Version 12 is also accepted here and is built with the
    // same layout.
    for (int v = 0; v <= 12; ++v) {
        QByteArray body;
        QDataStream out(&body, QIODevice::WriteOnly);
        out.setByteOrder(QDataStream::LittleEndian);
        out.setFloatingPointPrecision(QDataStream::DoublePrecision);
        out << quint8(v);
        // The first two versions have two locate tolerances where later ones have six, three for
        // RMS and three for the balls.
        if (v < 2)
            out << 1.0 << 1.0;
        else
            for (int i = 0; i < 6; ++i)
                out << 0.001 * (i + 1);
        out << 40.0 << 0.5;
        // Version 0 holds the miss limit and the sigma level as 32-bit integers; from version 1
        // they are doubles, so the width changes as well as the type.
        if (v == 0)
            out << qint32(0) << qint32(0);
        else
            out << 15.0 << 4.0;
        // Before version 4 one box, scan quality, stacking and point count stand here. From
        // version 4 the scan quality comes first, then a region count and four doubles for each
        // region, starting with its angle. With the values 1 to 12 the third region's angle is the
        // ninth, which is the 9.0 expected below.
        if (v < 4) {
            out << 0.1 << 70.0 << 4.0 << 25.0;
        } else {
            out << 70.0 << qint32(3);
            for (int i = 0; i < 12; ++i)
                out << double(i + 1);
        }
        out << 0.0015;
        // The two drift warning limits arrive with version 5, between the failure limit and the
        // drift quality.
        if (v >= 5)
            out << 0.001 << 15.0;
        out << 40.0 << qint32(1);
        out << 10.0 << 0.001 << 0.00125 << 0.00125;
        // Versions below 6 carry one more double after the op check tolerances, which the reader
        // has to consume and drop, or everything after it would shift by eight bytes.
        if (v < 6)
            out << 5.0;
        out << 0.0028 << qint32(0);
        if (v >= 3)
            out << 105.0 << 190.0;
        // The name in its stored form: the bytes ff fe ff as tag, a length of 1, and one UTF-16
        // character.
        if (v >= 7)
            out << quint8(0xFF) << quint16(0xFFFE) << quint8(1) << quint16('N');
        // Four checklists follow the name: the first has one line, "C", and the other three are
        // just a zero count.
        if (v >= 8)
            out << quint16(1) << quint8(0xFF) << quint16(0xFFFE) << quint8(1) << quint16('C') << quint16(0)
                << quint16(0) << quint16(0);
        // The override values were added in steps: one double in version 9, two in version 10 and
        // an integer in version 11.
        if (v >= 9)
            out << 0.7;
        if (v >= 10)
            out << 1.0 << 25.0;
        if (v >= 11)
            out << qint32(1);

        QueltSettings s;
        EXPECT_TRUE(LoadBody(body, s)) << "version " << v;
        EXPECT_EQ(s.settingsName, v >= 7 ? QString("N") : Edited().settingsName) << "version " << v;
        EXPECT_EQ(s.checklistPreIml, v >= 8 ? QStringList{"C"} : Edited().checklistPreIml) << "version " << v;
        EXPECT_EQ(s.scanIncidenceAngle[2], v >= 4 ? 9.0 : 90.0) << "version " << v;
        // One missing byte must fail the whole load and reset the record, including the members
        // already read before the cut.
        EXPECT_FALSE(LoadBody(body.left(body.size() - 1), s)) << "version " << v << " cut by one byte";
        EXPECT_TRUE(s == defaults);
    }
}

TEST_F(SettingsFileTest, EmptyTruncatedAndHostileFilesFailToDefaults) {
    const QueltSettings defaults;
    QueltSettings s;

    EXPECT_FALSE(LoadBody(QByteArray(), s));
    EXPECT_TRUE(s == defaults);
    EXPECT_EQ(s.settingsName, "** DEFAULTS **");

    // Every cut of a body fails, wherever it falls (inside a number, a length or a string).
    QueltSettings small = Edited();
    // Replaces the 70000-character line. The loop below writes and loads a file for every possible
    // cut, so the body has to stay small.
    small.checklistPostIml = {"short"};
    const QByteArray good = CurrentBody(small);
    for (qsizetype n = 0; n < good.size(); ++n) {
        ASSERT_FALSE(LoadBody(good.left(n), s)) << "cut at " << n;
        ASSERT_TRUE(s == defaults) << "cut at " << n;
    }

    // Offsets in the current body: version 1, six doubles, five doubles, then the region count.
    const int regionCountAt = 1 + 11 * 8;
    // After the region count come 12 region doubles, 4 drift doubles, the drift miss integer, 4 op
    // check tolerances with the film thickness, the demo integer and 2 tool sizes. That is 89 + 4
    // + 96 + 32 + 4 + 40 + 4 + 16 = 285, where the name begins. A change in the layout must be
    // followed here.
    const int nameAt = regionCountAt + 4 + 12 * 8 + 4 * 8 + 4 + 5 * 8 + 4 + 2 * 8;
    struct Hostile {
        const char* what;
        int at;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"region count 4", regionCountAt, QByteArray::fromHex("04000000"), "region count"},
        {"region count -1", regionCountAt, QByteArray::fromHex("ffffffff"), "region count"},
        {"region count 0", regionCountAt, QByteArray::fromHex("00000000"), "region count"},
        {"name longer than the file", nameAt, QByteArray::fromHex("fffeffffffffffffff7f"), "string longer"},
        {"NaN tolerance", 1, QByteArray::fromHex("000000000000f87f"), "not a finite"},
        {"infinite threshold", 1 + 6 * 8, QByteArray::fromHex("000000000000f07f"), "not a finite"},
    };
    // The bytes overwrite as many bytes of the body as they are long, so its size and later
    // offsets stay the same and only the planted value can cause the refusal. The reason text is
    // checked as well, to show that the load stopped at that value and not at some later one.
    for (const Hostile& c : cases) {
        QByteArray body = good;
        body.replace(c.at, c.bytes.size(), c.bytes);
        WriteAll(path(), Scrambled(body));
        s = Edited();
        const auto result = SettingsFile::Load(path(), s, nullptr);
        EXPECT_FALSE(result.ok) << c.what;
        EXPECT_TRUE(result.reason.contains(c.reason)) << c.what << ": " << result.reason.toStdString();
        EXPECT_TRUE(s == defaults) << c.what;
    }

    {
        QFile big(path()); // sparse: no data needs writing
        ASSERT_TRUE(big.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // One byte beyond the accepted size is enough for a refusal, whatever the file contains.
        ASSERT_TRUE(big.resize(ArchiveCryptic::kMaxFileSize + 1));
    }
    s = Edited();
    EXPECT_FALSE(SettingsFile::Load(path(), s, nullptr).ok) << "oversized file";
    EXPECT_FALSE(SettingsFile::Load(dir.filePath("missing.queltbin"), s, nullptr).ok);
    EXPECT_TRUE(s == defaults);
}

// A checklist line may take a single byte (an empty untagged string) yet costs a list entry many
// times that: a count is refused when the bytes left cannot hold it or when it is above the longest
// checklist, before any room is taken, and an accepted count takes no more room than its lines.
TEST_F(SettingsFileTest, HostileChecklistCountsAreRefusedBeforeAnyRoomIsTaken) {
    QueltSettings plain;
    plain.settingsName = "N";
    // With all checklists empty their four counts are two zero bytes each, directly before the
    // override tail of three doubles and one integer. Cutting at that place gives a head and an
    // end between which any checklist bytes can be put.
    const QByteArray empty = CurrentBody(plain); // four empty checklists, then the override tail
    const int tail = 3 * 8 + 4;
    const qsizetype listsAt = empty.size() - tail - 4 * 2;
    const QByteArray head = empty.left(listsAt), end = empty.right(tail);
    // Writes a count in the long form even when it would fit the short one: ffff, then four bytes
    // with the lowest first. A count of 1000 becomes ffff e8030000.
    auto count32 = [](quint32 n) {
        QByteArray b = QByteArray::fromHex("ffff");
        for (int i = 0; i < 4; ++i)
            b.append(static_cast<char>((n >> (8 * i)) & 0xFF));
        return b;
    };
    // Three zero counts stand for the remaining checklists, so a refusal can only come from the
    // first one.
    const QByteArray noMoreLists = QByteArray(3 * 2, '\0');
    const int limit = QueltSettings::kMaxChecklistLines;

    struct Case {
        const char* what;
        QByteArray lists;
        const char* reason;
    } refused[] = {
        {"two million one-byte lines, all present",
         count32(2000000) + QByteArray(2000000, '\0') + noMoreLists, "more than 1000"},
        {"one line over the longest checklist",
         count32(limit + 1) + QByteArray(limit + 1, '\0') + noMoreLists, "more than 1000"},
        {"a count the bytes left cannot hold", count32(0x7FFFFFFF) + QByteArray(64, '\0'),
         "longer than the archive"},
    };
    const QueltSettings defaults;
    // The first two cases supply every line they announce, so the limit of 1000 alone must refuse
    // them. The third announces far more lines than there are bytes left, and its reason names the
    // archive's length, which shows that this check comes before the limit.
    for (const Case& c : refused) {
        WriteAll(path(), Scrambled(head + c.lists + end));
        QueltSettings s = Edited();
        const auto result = SettingsFile::Load(path(), s, nullptr);
        EXPECT_FALSE(result.ok) << c.what;
        EXPECT_TRUE(result.reason.contains(c.reason)) << c.what << ": " << result.reason.toStdString();
        EXPECT_TRUE(s == defaults) << c.what;
    }

    // Every checklist at the longest length, every line one byte: taken, and each list holds room
    // for exactly its lines.
    QByteArray longest;
    for (int list = 0; list < 4; ++list)
        longest += count32(limit) + QByteArray(limit, '\0');
    WriteAll(path(), Scrambled(head + longest + end));
    QueltSettings s;
    ASSERT_TRUE(SettingsFile::Load(path(), s, nullptr).ok);
    // The capacity is compared as well as the size: a list that grew in steps, or took its room
    // from some other number, could hold more than its lines.
    for (const QStringList* list :
         {&s.checklistPreIml, &s.checklistPreTool, &s.checklistPostIml, &s.checklistPostTool}) {
        EXPECT_EQ(list->size(), limit);
        EXPECT_LE(list->capacity(), limit);
    }
    QStringList dump;
    s.DumpToLines(dump);
    QStringList plainDump;
    plain.DumpToLines(plainDump);
    // Each checklist line adds one row to the dump; the rows for the members and headings are the
    // same in both records.
    EXPECT_EQ(dump.size(), plainDump.size() + 4 * limit);
}

// What reading would refuse is never written: the old file stays and the reason is given.
TEST_F(SettingsFileTest, ARecordTheReaderWouldRefuseIsNotSaved) {
    const QueltSettings old;
    ASSERT_TRUE(SettingsFile::Save(path(), old, nullptr).ok);
    const QByteArray before = ReadAll(path());
    QueltSettings tooLong = Edited();
    // One line above the maximum of 1000. The refusal comes from Save itself, and its reason names
    // the count.
    tooLong.checklistPreTool = QStringList(QueltSettings::kMaxChecklistLines + 1, "line");
    const auto result = SettingsFile::Save(path(), tooLong, nullptr);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.reason.contains("1001 lines")) << result.reason.toStdString();
    EXPECT_EQ(ReadAll(path()), before);

    tooLong.checklistPreTool = QStringList(QueltSettings::kMaxChecklistLines, "line");
    // Exactly 1000 lines must be saved and read back, so writer and reader agree on the same
    // inclusive limit.
    ASSERT_TRUE(SettingsFile::Save(path(), tooLong, nullptr).ok) << "the longest checklist is kept";
    QueltSettings read;
    ASSERT_TRUE(SettingsFile::Load(path(), read, nullptr).ok);
    EXPECT_TRUE(read == tooLong);
}

TEST_F(SettingsFileTest, LoadLogsOneEntryAndGivesTheOperatorMessage) {
    AppLog log(dir.path());
    QStringList rows;
    log.SetListener([&](const QString& row) { rows << row; });
    QueltSettings s = Edited();
    const QString missing = dir.filePath("none.queltbin");
    const auto result = SettingsFile::Load(missing, s, &log);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.operatorMessage,
              "Failed to load QUELT settings file:\n" + missing + "\nUsing default values.");
    QStringList dump;
    QueltSettings().DumpToLines(dump);
    // A failed load logs the failure row, a row announcing the defaults and then one row for each
    // line of the defaults' dump, so the log shows which values are in use.
    ASSERT_EQ(rows.size(), 2 + dump.size());
    // Only the end of the row is compared, as other columns come before the message. The rows
    // after it leave those columns empty and start with two commas.
    EXPECT_TRUE(rows[0].endsWith(",FAILED - loading QUELT settings file: " + missing))
        << rows[0].toStdString();
    EXPECT_EQ(rows[1], ",,Using DEFAULT values:");
    EXPECT_EQ(rows[2], ",,SETTINGS FILE NAME: ** DEFAULTS **");
}

TEST_F(SettingsFileTest, SaveThatCannotWriteReportsFailureAndKeepsOldFile) {
    const QueltSettings old;
    ASSERT_TRUE(SettingsFile::Save(path(), old, nullptr).ok);
    const QByteArray before = ReadAll(path());

    // A folder that cannot exist (a file stands in its place).
    WriteAll(dir.filePath("plain"), "x");
    auto result = SettingsFile::Save(dir.filePath("plain/QUELT Settings.queltbin"), Edited(), nullptr);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.operatorMessage,
              "FAILED - saving QUELT settings file: " + dir.filePath("plain/QUELT Settings.queltbin"));

    // A full disk: the file size limit makes every write beyond it fail, even for the superuser.
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process when a write goes past the limit. With the signal
    // ignored the write returns an error instead, which Save can then report.
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft one again afterwards.
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked only after the limit and the signal handler are restored,
    // since both apply to the whole process and would affect whatever it writes next.
    result = SettingsFile::Save(path(), Edited(), nullptr);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(ReadAll(path()), before) << "the previous file must stay as it was";
    // The old file must also still load, and to the old values, not just have the same bytes.
    QueltSettings read = Edited();
    EXPECT_TRUE(SettingsFile::Load(path(), read, nullptr).ok);
    EXPECT_TRUE(read == old);
}

TEST(QueltSettings, DefaultsDumpAndRestore) {
    QueltSettings s;
    QStringList lines;
    s.DumpToLines(lines);
    // The sum follows the groups of the dump, starting with the settings name and ending with the
    // four checklist headings, 44 lines in all. Demo mode is off here and adds no line.
    EXPECT_EQ(lines.size(), 1 + 6 + 4 + 6 + 12 + 6 + 5 + 4);
    EXPECT_TRUE(lines.contains("Scan Stacking 3 = 8"));
    EXPECT_TRUE(lines.contains("Scan Num Points 1 = 25"));
    // Counts as the instrument receives them: the fraction dropped, never rounded.
    const struct {
        double value;
        const char* shown;
    } counts[] = {{2.7, "2"},   {2.0, "2"},           {0.999, "0"},
                  {-1.5, "-1"}, {1e12, "2147483647"}, {-1e12, "-2147483648"}};
    for (const auto& c : counts) {
        QueltSettings t;
        t.scanStacking[1] = c.value;
        t.scanNumPoints[2] = c.value;
        QStringList shown;
        t.DumpToLines(shown);
        EXPECT_TRUE(shown.contains(QString("Scan Stacking 2 = %1").arg(c.shown))) << c.value;
        EXPECT_TRUE(shown.contains(QString("Scan Num Points 3 = %1").arg(c.shown))) << c.value;
        // The count handed out in code must agree with the dumped text. Its index starts at 0
        // while the labels start at 1, so index 1 is "Scan Stacking 2".
        EXPECT_EQ(QString::number(t.ScanStackingCount(1)), c.shown);
    }
    EXPECT_TRUE(lines.contains("Override Miss or Discard Limit = 25.000000 %"));
    EXPECT_TRUE(lines.contains("Op Check Flip Test Az Tolerance = 0.001250 deg."));
    EXPECT_TRUE(lines.contains("Drift Miss Limit = 1"));
    EXPECT_EQ(lines.at(1), "Locate RMS Tolerance for small tools = 0.006000 in.");
    EXPECT_FALSE(lines.contains("Demo Mode ON"));

    s.demoMode = 1;
    s.filmThickness = -0.0000004; // prints as 0, never "-0.000000"
    s.checklistPostTool = {"one", "two"};
    lines.clear();
    s.DumpToLines(lines);
    EXPECT_TRUE(lines.contains("Film Thickness = 0.000000 in."));
    // The demo line appears only when demo mode is on and stands directly before the checklists.
    // Empty checklists still print their headings, and lines are indented by three spaces.
    const int demo = lines.indexOf("Demo Mode ON");
    ASSERT_GT(demo, 0);
    EXPECT_EQ(lines.mid(demo + 1),
              QStringList({"Checklist Pre-IML", "Checklist Pre-Tool", "Checklist Post-IML",
                           "Checklist Post-Tool", "   one", "   two"}));

    QueltSettings edited = Edited();
    edited.SetDefaults();
    QueltSettings expected;
    // The name is the one member that SetDefaults leaves alone, so it is copied into the expected
    // record before the comparison.
    expected.settingsName = Edited().settingsName;
    EXPECT_TRUE(edited == expected) << "Restore Defaults keeps the name and empties the checklists";
    QueltSettings copy;
    copy.CopyFrom(Edited());
    EXPECT_TRUE(copy == Edited());
}

} // namespace
