/*
 * Drives the command-line tool through its Run function, with files in a temporary folder, and
 * checks exit codes, both output streams and the files left behind. The settings tests start from
 * a file written by the defaults command, change or convert it with further commands and compare
 * the result by loading it or byte for byte. The check tests feed small point files and an endless
 * device. One test also starts the built program, to show that the limit holds outside the test
 * process too.
 */
#include "QueltCtl.h"
#include "settings/ArchiveCryptic.h"
#include "settings/QueltSettings.h"
#include "settings/SettingsFile.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// What one command leaves behind: its exit code and the text of its two output streams.
struct Outcome {
    int code;
    QString out, err;
};

class QueltCtlTest : public ::testing::Test {
protected:
    // The streams write into the outcome's own strings, so a test sees the output without starting
    // a process.
    Outcome Run(const QStringList& args) {
        Outcome o;
        QTextStream out(&o.out), err(&o.err);
        o.code = QueltCtl::Run(args, out, err);
        return o;
    }
    // Opened without text mode, so line ends and 8-bit characters reach the disk exactly as given.
    // The file is closed on return, before a command reads it, and a name used again replaces the
    // earlier content.
    QString Fixture(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    // A file that cannot be opened gives the same empty array as an empty one. Two missing files
    // would compare equal, so the round trip asserts the exit codes before it compares bytes.
    QByteArray Bytes(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Each test runs on a fixture object of its own, so it starts with an empty folder that is
    // removed afterwards.
    QTemporaryDir dir;
};

TEST_F(QueltCtlTest, UsageErrors) {
    // Too few arguments at each depth, an unknown command under a known group, scramble with one
    // path where it takes two, and an unknown group. The paths named here need not exist, since
    // the arguments are refused first.
    for (const QStringList& args :
         {QStringList{}, QStringList{"settings"}, QStringList{"settings", "dump"},
          QStringList{"drive", "check"}, QStringList{"tb", "list", "x"},
          QStringList{"settings", "scramble", "a"}, QStringList{"bogus", "check", "x"}}) {
        const Outcome o = Run(args);
        EXPECT_EQ(o.code, QueltCtl::kUsage) << args.join(' ').toStdString();
        EXPECT_TRUE(o.err.startsWith("usage:"));
    }
}

TEST_F(QueltCtlTest, SettingsDefaultsDumpAndScrambleRoundTrip) {
    const QString file = dir.filePath("QUELT Settings.queltbin");
    ASSERT_EQ(Run({"settings", "defaults", file}).code, 0);
    Outcome dump = Run({"settings", "dump", file});
    ASSERT_EQ(dump.code, 0) << dump.err.toStdString();
    QStringList expected;
    // The expected text comes from a default-constructed object, so this follows a changed default
    // without an edit here.
    QueltSettings().DumpToLines(expected);
    EXPECT_EQ(dump.out, expected.join('\n') + '\n');

    const QString plain = dir.filePath("plain.bin"), again = dir.filePath("again.queltbin");
    ASSERT_EQ(Run({"settings", "unscramble", file, plain}).code, 0);
    EXPECT_EQ(static_cast<quint8>(Bytes(plain).at(0)), 11) << "the plain body starts with its version";
    ASSERT_EQ(Run({"settings", "scramble", plain, again}).code, 0);
    // Equal bytes mean that unscrambling loses nothing and that scrambling the same body gives the
    // same file again.
    EXPECT_EQ(Bytes(again), Bytes(file));

    // A plain body the station could not load is refused and nothing is written.
    const QString broken = Fixture("broken.bin", Bytes(plain).left(40));
    const Outcome refused = Run({"settings", "scramble", broken, dir.filePath("out.queltbin")});
    EXPECT_EQ(refused.code, QueltCtl::kBadInput);
    EXPECT_FALSE(QFile::exists(dir.filePath("out.queltbin")));

    const Outcome missing = Run({"settings", "dump", dir.filePath("none")});
    EXPECT_EQ(missing.code, QueltCtl::kBadInput);
    EXPECT_TRUE(missing.err.contains("none")) << "the reason names the file";
    // The same cut body, never scrambled, must also be refused when it is read as a settings file.
    EXPECT_EQ(Run({"settings", "dump", broken}).code, QueltCtl::kBadInput);
}

TEST_F(QueltCtlTest, ChecklistCommandReplacesOneListAndKeepsTheRest) {
    const QString file = dir.filePath("QUELT Settings.queltbin");
    ASSERT_EQ(Run({"settings", "defaults", file}).code, 0);
    // The mixed line ends both split lines, the comma does not, and the final line break adds no
    // empty entry.
    const QString text = Fixture("pre-tool.txt", "Remove the part.\r\nClean the tool, twice.\n");
    ASSERT_EQ(Run({"settings", "checklist", file, "pre-tool", text}).code, 0);
    QueltSettings settings;
    ASSERT_TRUE(SettingsFile::Load(file, settings, nullptr).ok);
    EXPECT_EQ(settings.checklistPreTool, QStringList({"Remove the part.", "Clean the tool, twice."}));
    // The other list and the threshold still hold their defaults, so the command rewrote the file
    // without resetting or mixing up its neighbours.
    EXPECT_TRUE(settings.checklistPreIml.isEmpty());
    EXPECT_EQ(settings.locateQualityThreshold, QueltSettings().locateQualityThreshold);

    const QByteArray before = Bytes(file);
    // First an unknown list name with a good text, then a known list with a missing text file.
    EXPECT_EQ(Run({"settings", "checklist", file, "pre-flight", text}).code, QueltCtl::kBadInput);
    EXPECT_EQ(Run({"settings", "checklist", file, "pre-iml", dir.filePath("none.txt")}).code,
              QueltCtl::kBadInput);
    EXPECT_EQ(Bytes(file), before) << "a refused command leaves the file as it was";

    // Longer than any checklist the file may hold: refused with its reason, the file unchanged.
    QByteArray tooLong;
    // The loop runs up to and including the maximum, which makes one line too many. The message
    // below expects 1001, so it has to change along with kMaxChecklistLines.
    for (int i = 0; i <= QueltSettings::kMaxChecklistLines; ++i)
        tooLong += "line\r\n";
    const Outcome refused = Run({"settings", "checklist", file, "post-iml", Fixture("long.txt", tooLong)});
    EXPECT_EQ(refused.code, QueltCtl::kBadInput);
    EXPECT_TRUE(refused.err.contains("1001 lines")) << refused.err.toStdString();
    EXPECT_EQ(Bytes(file), before);

    // A text from an 8-bit Windows editor is read in its code page.
    const QString eightBit = Fixture("cp1252.txt", "Caf\xE9 at 45\xB0\r\n");
    ASSERT_EQ(Run({"settings", "checklist", file, "post-tool", eightBit}).code, 0);
    ASSERT_TRUE(SettingsFile::Load(file, settings, nullptr).ok);
    EXPECT_EQ(settings.checklistPostTool, QStringList{QString::fromUtf8("Caf\xC3\xA9 at 45\xC2\xB0")});
}

TEST_F(QueltCtlTest, CheckCommandsPrintAcceptedPointsAndSummary) {
    // Header lines count as skipped. In the first case the header and the short P2 row make two,
    // yet the code is 0 because P1 was kept; the second case keeps nothing and gives 1.
    struct Case {
        const char* kind;
        const char* content;
        int code;
        int rows;
        const char* summary; // the last line of the error stream; skipped drive rows come before it
    } cases[] = {
        {"drive", "name,x,y,z,a,b,c,t,l,u\r\nP1,0,0,0,0,0,1,0.25,-0.01,0.02\r\nP2,0,0\r\n", 0, 1,
         "Line 3 skipped: 3 fields where 10 are needed\nkept 1, skipped 2"},
        {"drive", "name,x\r\n", 1, 0, "kept 0, skipped 1"},
        {"tb", "Name,X,Y,Z\r\nTB1,1,2,3\r\nTB2,4,5,6,extra\r\n", 0, 2, "kept 2, skipped 1"},
        {"tb", "// Name,Nominal X\r\nTB1,1,2,3,2\r\nTB2,1,2,3,1\r\n", 0, 1, "kept 1, skipped 2"},
        {"observations", "A1,0,0,0,0,0,1,0.25,0\r\nA2,0,0,0,0,0,1,0.25,1\r\n", 0, 1, "kept 1, skipped 1"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString path = Fixture(QString("f%1.csv").arg(n++), c.content);
        const Outcome o = Run({c.kind, "check", path});
        EXPECT_EQ(o.code, c.code) << c.kind << ": " << o.err.toStdString();
        // Accepted points are printed one to a line without a heading, so the line breaks count
        // them.
        EXPECT_EQ(o.out.count('\n'), c.rows) << c.kind << ": " << o.out.toStdString();
        EXPECT_TRUE(o.err.trimmed().endsWith(c.summary)) << c.kind << ": " << o.err.toStdString();
    }
    // The direction 1, 2, 4 is not of unit length and must come out as it was read, with six
    // decimals, not normalised.
    const Outcome drive = Run({"drive", "check", Fixture("d.csv", "P1,1,2,3,1,2,4,0.25,-0.01,0.02\r\n")});
    EXPECT_EQ(drive.out,
              "P1,1.000000,2.000000,3.000000,1.000000,2.000000,4.000000,0.250000,-0.010000,0.020000\n");
    EXPECT_EQ(Run({"observations", "check", dir.filePath("none.csv")}).code, QueltCtl::kBadInput);
}

// An input without end (a device, a pipe) ends at the reader's limit: the check returns with the
// size and the limit, and a failure.
TEST_F(QueltCtlTest, ACheckOfAnInputWithoutEndReturnsWithItsLimit) {
    // The device delivers zero bytes and never a line break, so a limit on lines would not end the
    // read; the bytes have to be counted as they arrive.
    const Outcome drive = Run({"drive", "check", "/dev/zero"});
    EXPECT_EQ(drive.code, QueltCtl::kBadInput);
    EXPECT_EQ(drive.err,
              "queltctl: The drive file /dev/zero is too large: more than 100,000,000 bytes, beyond the "
              "limit of 100 MB (\"driveFile/sizeLimitMegabytes\" in QUELT Station.ini).\n");
    EXPECT_TRUE(drive.out.isEmpty());
    const Outcome balls = Run({"tb", "check", "/dev/zero"});
    EXPECT_EQ(balls.code, QueltCtl::kBadInput);
    // The tooling ball file has its own, larger limit, and its message names no setting to change
    // it.
    EXPECT_EQ(balls.err,
              "queltctl: The file /dev/zero is too large: more than 200,000,000 bytes, beyond the limit "
              "of 200 MB.\n");

    // The program itself, as an administrator runs it.
    QProcess program;
    // QUELTCTL is the program's path, set by the build.
    program.start(QStringLiteral(QUELTCTL), {"drive", "check", "/dev/zero"});
    // A program that cannot start or still runs after 60 seconds fails here, so an endless read
    // cannot hang the tests.
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitCode(), QueltCtl::kBadInput);
    EXPECT_TRUE(program.readAllStandardError().contains("The drive file /dev/zero is too large"));
}

} // namespace
