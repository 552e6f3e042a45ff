// What "Apply new TB" installs: the analysis' file as it is when it names the tool's balls,
// otherwise the tool's own file with only the revalued balls' numbers changed.
#include "revalue/BallInstall.h"

#include <QStringEncoder>
#include <gtest/gtest.h>

namespace {

// The encoder writes the byte order mark only because WriteBom is set; the cases need it so that
// both the tool's file and the expected result begin with the same mark. The text comes back as
// raw bytes with zero bytes between the ASCII letters, so it must stay a QByteArray and never pass
// through a C string.
QByteArray Utf16LeWithMark(const QString& text) {
    QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    return encoder(text);
}

TEST(BallInstall, TheAnalysisFileNamingTheSameBallsIsInstalledByteForByte) {
    // Letter case, blanks around a name and the order do not make another ball.
    const QByteArray tool =
        "Name,X,Y,Z\r\nTB1,1.000000,1.000000,1.000000\r\nTB2,2.000000,2.000000,2.000000\r\n"
        "TB3,3.000000,3.000000,3.000000\r\n";
    // Unlike the tool's file, this one has no header, bare LF line ends, fewer decimals and no
    // line end after the last ball. Any tidying on the way to the installed bytes would show up in
    // the comparison below.
    const QByteArray analysis = "tb3 ,3.01,3,3\ntb1,1.01,1,1\n TB2,2.01,2,2";
    const BallInstall install = PlanBallInstall(tool, analysis);
    EXPECT_TRUE(install.wholeFile);
    EXPECT_EQ(install.bytes, analysis);
    EXPECT_EQ(install.revalued, 3);
    EXPECT_TRUE(install.notRevalued.isEmpty());
    EXPECT_TRUE(install.notDefined.isEmpty());
}

TEST(BallInstall, OtherwiseTheToolsFileKeepsItsLayoutAndOnlyTheRevaluedNumbersChange) {
    // Each case differs from the tool in the balls it names, which rules out installing the whole
    // file. New numbers take the tool's own decimals where these are uniform and enough: with
    // four, 3.012345 becomes 3.0123, and -0.00001 becomes 0.0000 without a minus sign. Two
    // decimals would turn 1.123 into 1.12, so it is written whole there, while 7 is still padded
    // to 7.00.
    const struct {
        const char* what;
        QByteArray tool, analysis, installed;
        int revalued;
        // The two lists look in opposite directions: tool balls that got no new numbers, and
        // analysis balls that the tool has no row for. A name the tool holds twice can be revalued
        // and still be listed, as TB1 is when the analysis gives it once.
        QStringList notRevalued, notDefined;
    } cases[] = {
        {"header, a further column, four decimals, CR LF; a ball missed and one the tool lacks",
         "// tool "
         "T7\r\nName,X,Y,Z,Kind\r\nTB1,1.0000,1.0000,1.0000,steel\r\nTB2,2.0000,-2.0000,2.0000,steel\r\n"
         "TB3,3.0000,3.0000,3.0000,glass\r\n",
         "Name,X,Y,Z\nTB3,3.012345,3,3\nTB9,9,9,9\nTB1,1.00004,0.99995,-0.00001\n",
         "// tool "
         "T7\r\nName,X,Y,Z,Kind\r\nTB1,1.0000,1.0000,0.0000,steel\r\nTB2,2.0000,-2.0000,2.0000,steel\r\n"
         "TB3,3.0123,3.0000,3.0000,glass\r\n",
         2,
         {"TB2"},
         {"TB9"}},
        {"quoted and blank-padded numbers, LF, no line end at the end; two decimals would cut a ball's "
         "position, so a new number is written whole, with two decimals at least",
         "TB1, 1.50,\"2.50\" ,3.50\n\"TB2\",4.50,5.50,6.50\nTB3,7.50,8.50,9.50",
         "TB1,1.123,2.456,3.7891234\nTB3,7,8,9\n",
         "TB1, 1.123,\"2.456\" ,3.7891234\n\"TB2\",4.50,5.50,6.50\nTB3,7.00,8.00,9.00",
         2,
         {"TB2"},
         {}},
        {"a ball named twice in the tool, once in the analysis: the first takes it; numbers of varying "
         "decimals are written as the short text that reads back exactly",
         "TB1,1.000000,1,1\nTB1,1.000000,1,1\nTB2,2.000000,2,2\n",
         "TB1,1.5,1,1\nTB2,2.5,2,2.0000001\n",
         "TB1,1.5,1,1\nTB1,1.000000,1,1\nTB2,2.5,2,2.0000001\n",
         2,
         {"TB1"},
         {}},
        {"whole numbers only",
         "TB1,1,1,1\nTB2,2,2,2\nTB3,3,3,3\n",
         "TB1,1.25,1,1\nTB2,2.25,2,2\n",
         "TB1,1.25,1,1\nTB2,2.25,2,2\nTB3,3,3,3\n",
         2,
         {"TB3"},
         {}},
        {"UTF-16 with its mark",
         Utf16LeWithMark("Name,X,Y,Z\r\nTB1,1.000,1.000,1.000\r\nTB2,2.000,2.000,2.000\r\n"),
         "TB2,2.5,2,2\n",
         Utf16LeWithMark("Name,X,Y,Z\r\nTB1,1.000,1.000,1.000\r\nTB2,2.500,2.000,2.000\r\n"),
         1,
         {"TB1"},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const BallInstall install = PlanBallInstall(c.tool, c.analysis);
        EXPECT_FALSE(install.wholeFile);
        // Comparing bytes and not parsed numbers also pins the line ends, quotes, blanks, further
        // columns and the mark of the untouched parts.
        EXPECT_EQ(install.bytes, c.installed);
        EXPECT_EQ(install.revalued, c.revalued);
        EXPECT_EQ(install.notRevalued, c.notRevalued);
        EXPECT_EQ(install.notDefined, c.notDefined);
        EXPECT_TRUE(install.error.isEmpty()) << install.error.toStdString();
    }
}

// Both analyses leave out TB2, so the whole file cannot be taken and the plan has to edit the
// tool's file, which fails for a different reason in each case.
TEST(BallInstall, AToolFileThatCannotBeChangedInPlaceIsNotRewritten) {
    const struct {
        const char* what;
        QByteArray tool, analysis;
    } cases[] = {
        // Decoding cannot keep the last byte of a character cut in half.
        {"a UTF-16 file cut off in the middle of a character",
         Utf16LeWithMark("TB1,1.0,1.0,1.0\nTB2,2.0,2.0,2.0\n") + QByteArray(1, 'x'), "TB1,1.5,1,1\n"},
        // Four decimals of 1e300 are a number too long for any reader of the file.
        {"a position the file's numbers cannot hold", "TB1,1.0000,1.0000,1.0000\nTB2,2.0000,2.0000,2.0000\n",
         "TB1,1e300,1,1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const BallInstall install = PlanBallInstall(c.tool, c.analysis);
        EXPECT_FALSE(install.wholeFile);
        // The count tells how many balls were matched, not that anything can be installed: it is 1
        // here although no bytes result. A caller has to look at the error before using the plan.
        EXPECT_EQ(install.revalued, 1);
        EXPECT_TRUE(install.bytes.isEmpty());
        EXPECT_FALSE(install.error.isEmpty());
    }
}

} // namespace
