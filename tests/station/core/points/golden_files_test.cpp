// The files the station writes for one fixed input, compared byte for byte with the files kept in
// golden/, and what the readers make of hostile rows. The golden files were written by the
// station's own code; any change of a number's text, a quote, an encoding or a line end shows here
// as a difference. After a deliberate change of format, running the test with QUELT_UPDATE_GOLDEN
// set rewrites them; the diff is then reviewed like code.
#include "TestFiles.h"
#include "log/AppLog.h"
#include "points/LocPointList.h"
#include "points/NumberText.h"
#include "points/ScanPointList.h"
#include "zel/ZelGeometry.h"
#include "zel/ZelNumbers.h"
#include "zel/ZelText.h"

#include <QStringEncoder>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace {

// QUELT_GOLDEN_DIR has to come from the build as a string literal, because QStringLiteral accepts
// nothing else.
const QString kGoldenDir = QStringLiteral(QUELT_GOLDEN_DIR);

// Compares `actual` with golden/<name>, naming the first line that differs.
void ExpectGolden(const QString& name, const QByteArray& actual) {
    const QString path = kGoldenDir + "/" + name;
    // The variable counts as soon as it exists, so setting it to 0 or to nothing also rewrites. In
    // this mode nothing is compared, and the calls pass whatever the code now produces.
    if (qEnvironmentVariableIsSet("QUELT_UPDATE_GOLDEN")) {
        WriteFixture(path, actual);
        return;
    }
    // The bytes are compared as stored, so a checkout that converts line ends in the golden folder
    // makes the comparison fail.
    const QByteArray expected = ReadBytes(path);
    // An empty golden file is treated as a missing one, so output that should be empty cannot be
    // checked through this function. The assertion leaves only ExpectGolden, and the calling test
    // goes on to its next file.
    ASSERT_FALSE(expected.isEmpty()) << "no golden file " << path.toStdString();
    if (actual == expected)
        return;
    // Splitting at '\n' alone keeps each '\r' at the end of its line, so a change from "\r\n" to
    // "\n" is found as a differing line.
    const QList<QByteArray> want = expected.split('\n');
    const QList<QByteArray> got = actual.split('\n');
    // value() gives an empty line past the end of a list, so the loop can run to the longer of the
    // two without a bounds check, and missing or added lines are reported like changed ones.
    for (qsizetype i = 0; i < std::max(want.size(), got.size()); ++i) {
        if (want.value(i) != got.value(i)) {
            ADD_FAILURE() << name.toStdString() << " differs at line " << i + 1
                          << "\n  golden: " << want.value(i).toStdString()
                          << "\n  now:    " << got.value(i).toStdString();
            return;
        }
    }
    // Reached when the only difference is an empty last line. For example "a\n" splits into "a"
    // and "", while "a" splits into "a" alone; the missing second line reads as empty too, so the
    // loop finds nothing.
    ADD_FAILURE() << name.toStdString() << " differs"; // same lines, other bytes
}

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Values whose printed form is easy to get wrong: tiny negatives that print as zero, halves at the
// sixth decimal (exact in binary or only on paper), negative zero, the ends of the double range,
// integers beyond 2^53 and the non-finite values.
const std::vector<double>& TrickyValues() {
    // The position of a value matters as well as the value. The fill functions pick by index and
    // wrap at the size, so inserting, removing or moving one changes many rows of several golden
    // files at once.
    static const std::vector<double> values = {
        -0.0000004,
        1e-7,
        2.675,
        1e15,
        -0.0,
        0.0,
        0.0000005,
        -0.0000005,
        0.0000004999999,
        0.00000050000001,
        1.0000005,
        2.0000005,
        1.2345675,
        -1.2345665,
        0.0078125,
        174.3515625,
        -587.4765625, // exact halves at the sixth decimal
        0.1 + 0.2,
        1.0 / 3.0,
        -2.0 / 3.0,
        999999.9999995,
        -999999.99999949,
        123456789.123456789,
        35184372088832.0078125, // an exact half whose two neighbours both read back
        9007199254740993.0,
        1e21,
        1e22,
        1e300,
        -1e300,
        1.7976931348623157e308,
        1e-300,
        -1e-30,
        5e-324,
        -5e-324,
        2.2250738585072014e-308,
        kInf,
        -kInf,
        kNaN,
        -kNaN};
    return values;
}

// Wraps round the table, so callers may add an offset to a row index without checking the range.
// With the 39 values above, Tricky(38 + 13) is entry 51 - 39 = 12, which is 1.2345675.
double Tricky(size_t i) {
    return TrickyValues()[i % TrickyValues().size()];
}

// Texts that need quotes, hold non-ASCII characters, or would break a naive writer.
const QStringList& TrickyTexts() {
    // The text with "\r\n" inside spreads one record over two lines of a file, so a line number
    // reported by ExpectGolden is not a record number. The last text holds half of a surrogate
    // pair, which has no valid UTF-8 form, so the golden files also fix what the writers put in
    // its place.
    static const QStringList texts = {"P1",
                                      "A,1",
                                      "say \"hi\"",
                                      " lead",
                                      "trail ",
                                      "Ünïcødé ° µ",
                                      "",
                                      "tab\tinside",
                                      "semi;colon",
                                      "€uro ‘quote’",
                                      "two\r\nlines",
                                      QString(QChar(0x00A0)) + "nbsp",
                                      "Bar 12\" long",
                                      "\"quoted\"",
                                      QString("bad ") + QChar(0xD800) + " surrogate"};
    return texts;
}

// "%a" prints the binary value in hexadecimal without rounding, so two doubles that differ in the
// last bit get different texts, and so do 0.0 and -0.0. The longest result is about 24 characters,
// well within the buffer.
QString Hex(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%a", v);
    return QString::fromLatin1(text);
}

// A step of 61 seconds moves both the minute and the second, so neighbouring rows differ in both:
// Time(0) is 05:06:07 and Time(1) is 05:07:08. Time(1000) is 22:02:47 on the same day.
QDateTime Time(int i) {
    return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)).addSecs(i * 61);
}

TEST(GoldenFiles, NumberTexts) {
    // The heading is kept by hand: its 16 names must stay in the order in which the loop below
    // adds the cells.
    QByteArray out = "value,FormatF,GetAsStrings,GetAsStrings compact,FormatDoubleExact,FormatDoubleExact 0,"
                     "prec 0,prec 1,prec 2,prec 3,prec 6,prec 9,prec 15,prec 17,"
                     "AdjustDoubleForRounding 6,AdjustDoubleForRounding 3\r\n";
    for (double v : TrickyValues()) {
        // The exact input leads the row, so a difference can be traced to its value even where the
        // formatted texts of several values are alike, as for the two zeros.
        QStringList cells{Hex(v), FormatF(v)};
        QStringList plain, compact;
        // The same number goes into all three components and only the first text is kept. value(0)
        // yields an empty cell rather than a crash if no text comes back.
        Vector(v, v, v).GetAsStrings(plain, false);
        Vector(v, v, v).GetAsStrings(compact, true);
        cells << plain.value(0) << compact.value(0) << FormatDoubleExact(v) << FormatDoubleExact(v, 0);
        // prec and AdjustDoubleForRounding give numbers, not texts. Printing them through Hex
        // shows a change in the last bit, which a decimal text could hide.
        for (int decimals : {0, 1, 2, 3, 6, 9, 15, 17})
            cells << Hex(prec(v, decimals));
        cells << Hex(AdjustDoubleForRounding(v)) << Hex(AdjustDoubleForRounding(v, 3));
        out += cells.join(',').toUtf8() + "\r\n";
    }
    ExpectGolden("numbers.csv", out);
}

TEST(GoldenFiles, TimeTexts) {
    QByteArray out;
    // Besides two ordinary times, the list has one a millisecond before the new year, which shows
    // whether milliseconds are cut or rounded up into the next year, one at midnight, and an
    // invalid one, as a point without a time has.
    for (const QDateTime& t : {Time(0), Time(1000), QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59, 999)),
                               QDateTime(QDate(2026, 1, 1), QTime(0, 0)), QDateTime()})
        out += StringHelper::GetStringFromCTime(t).toUtf8() + "\r\n";
    ExpectGolden("times.txt", out);
}

// One point per tricky value; every fifth point unmeasured.
void FillScanPoints(ScanPointList& list) {
    // Each field reads the table at its own offset. Within a row the columns therefore hold
    // different entries, so swapped columns show, and over all the rows each of these fields meets
    // every tricky value. In row 0 the reading is entries 9 to 11: 0.00000050000001, 1.0000005 and
    // 2.0000005.
    for (size_t i = 0; i < TrickyValues().size(); ++i) {
        auto* p = new ScanPoint;
        p->name = TrickyTexts()[i % TrickyTexts().size()];
        p->nominal = Vector(Tricky(i), -Tricky(i), double(i));
        p->imlNominal = Vector(1, 2, 3);
        p->direction = Vector(Tricky(i + 1), Tricky(i + 2), Tricky(i + 3));
        p->nominalThickness = Tricky(i + 4);
        p->tolerance = Tolerance(-0.01, 0.02);
        // Rows 4, 9, 14 and so on are unmeasured but still get measured values below, so the
        // golden files also fix what the writers do with values left in such a point.
        p->status = i % 5 != 4;
        p->measured = Vector(Tricky(i + 5), Tricky(i + 6), Tricky(i + 7));
        p->error = Tricky(i + 8);
        p->reading = Vector(Tricky(i + 9), Tricky(i + 10), Tricky(i + 11));
        // The text three places on keeps the serial number different from the name in the same
        // row: row 0 has the name "P1" and the serial number " lead".
        p->serialNumber = TrickyTexts()[(i + 3) % TrickyTexts().size()];
        p->temperatureF = Tricky(i + 12);
        p->quality = Tricky(i + 13);
        // Row 7 counts as measured, since 7 % 5 is 2, so the invalid time belongs to a point with
        // a measurement and not to one of the unmeasured rows.
        p->time = i == 7 ? QDateTime() : Time(int(i));
        list.Add(p);
    }
}

void FillBalls(LocPointList& list) {
    for (size_t i = 0; i < TrickyValues().size(); ++i) {
        auto* p = new LocPoint;
        p->name = TrickyTexts()[(i + 5) % TrickyTexts().size()];
        p->nominal = Vector(Tricky(i), Tricky(i + 1), Tricky(i + 2));
        // Rows 0 to 3 get status 1, 1, 0 and 2, and then the pattern repeats. The flag below
        // repeats every three rows, so twelve rows cover each status both with and without
        // ignoreInFit.
        p->status = int(i % 4 == 3 ? 2 : i % 4 == 2 ? 0 : 1);
        p->measured = Vector(Tricky(i + 3), Tricky(i + 4), Tricky(i + 5));
        p->ignoreInFit = i % 3 == 0;
        p->delta = Vector(Tricky(i + 6), Tricky(i + 7), Tricky(i + 8));
        p->reading = Vector(Tricky(i + 9), Tricky(i + 10), Tricky(i + 11));
        p->serialNumber = TrickyTexts()[i % TrickyTexts().size()];
        p->temperatureF = Tricky(i + 12);
        p->quality = Tricky(i + 13);
        p->time = i == 2 ? QDateTime() : Time(int(i));
        list.Add(p);
    }
}

TEST(GoldenFiles, ScanAndBallFilesAndTheirLog) {
    // Declared before the log, so that it is destroyed after it and the folder outlives the object
    // that writes there.
    QTemporaryDir dir;
    AppLog log(dir.path());
    // A fixed clock keeps the time in the log rows the same in every run; with the real one
    // log.csv could never match its golden file.
    log.SetClock([] { return Time(0); });
    // The user name holds a comma and quotes, so the user's column needs quoting as well as the
    // entry. The empty list means no record folders, which leaves the log in the temporary folder.
    log.SetDestinationProvider([] { return AppLog::Destination{"op, \"1\"", {}}; });

    ScanPointList scan;
    FillScanPoints(scan);
    ASSERT_TRUE(scan.saveObservations(dir.filePath("observations.csv")));
    ASSERT_TRUE(scan.saveMeasurements(dir.filePath("measurements.csv")));
    // The log is handed to this call and to saveMeasuredInPartFrame below, so whatever they report
    // lands in log.csv in the order of the calls. Moving either one can change that golden file.
    ASSERT_TRUE(scan.saveSurfaceMeasurements(dir.filePath("surface.csv"), &log));

    LocPointList balls;
    FillBalls(balls);
    ASSERT_TRUE(balls.save(dir.filePath("balls.csv")));
    // Three different angles and three different shifts leave no axis alike, so a swapped axis or
    // a transform applied the wrong way round changes the file.
    ASSERT_TRUE(balls.saveMeasuredInPartFrame(dir.filePath("balls_part_frame.csv"),
                                              Transform::FromEulerXYZ(10, 20, 30, Vector(1, 2, 3)), &log));
    log.AddLogEntry("entry, with \"quotes\"\r\nand a second line");
    log.AddLogEntries({" leading blank", "", "trailing blank "});

    // The files are read only after the last log entry, so log.csv is complete. The temporary
    // folder has a new name in each run, and a path written into a file would never match, so it
    // is replaced by a fixed word first.
    for (const char* name : {"observations.csv", "measurements.csv", "surface.csv", "balls.csv",
                             "balls_part_frame.csv", "log.csv"})
        ExpectGolden(name, ReadBytes(dir.filePath(name)).replace(dir.path().toUtf8(), "<folder>"));

    // An empty list writes an empty file.
    ASSERT_TRUE(ScanPointList().saveObservations(dir.filePath("empty.csv")));
    // Checked directly because ExpectGolden refuses an empty golden file.
    EXPECT_TRUE(ReadBytes(dir.filePath("empty.csv")).isEmpty());
}

TEST(GoldenFiles, TransformFilesReadBackExactly) {
    // These nine numbers are not a real rotation; they are chosen for their texts. They survive
    // the round trip only if loading takes the matrix as it stands, without forcing it into a
    // proper rotation.
    const double r[3][3] = {
        {1.0 / 3.0, -0.0, 1e-7}, {2.675, 35184372088832.0078125, -4e-7}, {-1e-30, 5e-324, 0.1 + 0.2}};
    const Transform tricky =
        Transform::FromRotationTranslation(r, Vector(1e15, -2.0 / 3.0, 123456789.123456789));
    const Transform located = Transform::FromEulerXYZ(12.5, -33.25, 171.0, Vector(101.1, -0.3, 1e-7));
    QTemporaryDir dir;
    for (const auto& [name, t] :
         {std::pair{"transform_tricky.csv", tricky}, std::pair{"transform_located.csv", located}}) {
        const QString path = dir.filePath(name);
        ASSERT_TRUE(t.SaveToCSVFile(path));
        // The two checks complement each other: the golden file fixes the text, and the reading
        // back below proves that this text loses no bit of the number.
        ExpectGolden(name, ReadBytes(path));
        Transform back;
        ASSERT_TRUE(back.LoadFromCSVFile(path));
        // The comparison is exact, with no tolerance. It treats -0.0 and 0.0 as equal, however, so
        // a lost sign in r[0][1] can show only in the golden text. A NaN could not be used here,
        // since it never equals itself.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                EXPECT_EQ(back.Rotation(i, j), t.Rotation(i, j)) << name << " " << i << j;
        EXPECT_EQ(back.GetTranslation(), t.GetTranslation()) << name;
    }
}

// ---- Reading hostile rows ----

// Each reader's rows that are easy to misread: quotes in odd places, blanks, signs and exponents,
// trailing text, numbers no double holds, non-ASCII digits, short and long rows, both line ends
// and a last line without one.
const char kHostileDrive[] = "name,x,y,z,ix,iy,iz,t,lo,hi\r\n"
                             "P1,1,2,3,1,2,3.25,0.25,-0.01,0.02\r\n"
                             "\"P,2\",1,2,3,1,2,3.25,0.25,-0.01,0.02\r\n"
                             "\"P\"\"3\"\"\",1,2,3,1,2,3.25,0.25,-0.01,0.02\n"
                             "Bar 12\" long,1,2,3,1,2,3.25,0.25,-0.01,0.02\r\n"
                             "P5,\"1.5\",\"2\",3,1,2,3.25,0.25,-0.01,0.02\r\n"
                             "P6, 1 ,\t2,3e0,1,2,3.25,.25,-1e-2,2E-2\r\n"
                             "P7,1.5in,2mm,3,1,2,3.25,0.25x,-0.01,0.02\r\n"
                             "P8,+1,-0,3,1,2,3.25,0.25,-0.01,0.02\r\n"
                             "P9,1e400,2,3,1,2,3.25,0.25,-0.01,0.02\r\n"
                             "P10,1e-400,2,3,1,2,3.25,0.25,-0.01,0.02\r\n"
                             "P11,nan,2,3,1,2,3.25,0.25,-0.01,0.02\r\n"
                             "P12,1,inf,3,1,2,3.25,0.25,-0.01,0.02\r\n"
                             "P13,1,2,-Infinity,1,2,3.25,0.25,-0.01,0.02\r\n"
                             "P14,0x10,2,3,1,2,3.25,0.25,-0.01,0.02\r\n"
                             "P15,1,000,2,3,1,2,3.25,0.25,-0.01,0.02\r\n"
                             "P16,1,2,3,1,2,3,0.25,-0.01,0.02\r\n"
                             "P17,1,2,3,1,2,3.25,0.25,-0.01\r\n"
                             "P18,1,2,3,1,2,3.25,0.25\r\n"
                             "short row\r\n"
                             "\r\n"
                             ",,,,,,,,,\r\n"
                             "\"unterminated,1,2,3,1,2,3.25,0.25,-0.01,0.02\r\n"
                             "\"P19\r\n"
                             " multi\",1,2,3,1,2,3.25,0.25,-0.01,0.02\r\n"
                             "P20,1,2,3,1,2,3.25,0.25,-0.01,0.02,extra,\"more, stuff\"\r\n"
                             "P21\rcr,1,2,3,1,2,3.25,0.25,-0.01,0.02\r\n"
                             "Ünïcødé,1,2,3,1,2,3.25,0.25,-0.01,0.02\r\n"
                             "P22,  -  ,2,3,1,2,3.25,0.25,-0.01,0.02\r\n"
                             "P23,1.,2,.5,1,2,3.25,0.25,-0.01,0.02\r\n"
                             "P24,\xd9\xa1,2,3,1,2,3.25,0.25,-0.01,0.02\r\n"
                             "P25,\xef\xbc\x91,2,3,1,2,3.25,0.25,-0.01,0.02\r\n"
                             "P26,\"1\"x,2,3,1,2,3.25,0.25,-0.01,0.02\r\n"
                             "P27,1,2,3,1,2,3.25,0.25,-0.01,0.02"; // no line end

// A8 to A15 vary the status cell: 1.0, a leading blank, a plus sign, a leading zero, trailing
// text, other numbers and nothing. A12 and A13 carry 4, 5, 6 after it while their nominal is 1, 2,
// 3, so the printed result tells whether the measurement was taken. A3 stops after the measured
// coordinates, where A2 goes on to 20 cells.
const char kHostileObservations[] =
    "// Name,Nominal X,Nominal Y,Nominal Z,Nominal dX,Nominal dY,Nominal dZ,Nominal Thickness,Status\r\n"
    "A1,0,0,0,0,0,1,0.25,0\r\n"
    "A2,0,0,0,0,0,1,0.25,1,1,2,3,0,0,0,0,S,0,0,t\r\n"
    "A3,0,0,0,0,0,1,0.25,1,1,2,3\r\n"
    "A4, 1 , 2 ,3,0,0,1,0.25,0\r\n"
    "A5,1in,2,3,0,0,1,0.25,0\r\n"
    "A6,1e3,-2E-3,+3,0,0,1,0.25x,0\r\n"
    "A7,\"1\",\"2\",\"3\",0,0,1,0.25,0\n"
    "A8,1,2,3,0,0,1,0.25,1.0,1,2,3,0,0,0,0,S,0,0,t\r\n"
    "A9,1,2,3,0,0,1,0.25, 1,1,2,3,0,0,0,0,S,0,0,t\r\n"
    "A10,1,2,3,0,0,1,0.25,+1,1,2,3,0,0,0,0,S,0,0,t\r\n"
    "A11,1,2,3,0,0,1,0.25,01,1,2,3\r\n"
    "A12,1,2,3,0,0,1,0.25,1x,4,5,6,0,0,0,0,S,0,0,t\r\n"
    "A13,1,2,3,0,0,1,0.25,2,4,5,6\r\n"
    "A14,1,2,3,0,0,1,0.25,-1\r\n"
    "A15,1,2,3,0,0,1,0.25,\r\n"
    "A16,nan,2,3,0,0,1,0.25,0\r\n"
    "A17,1,inf,3,0,0,1,0.25,0\r\n"
    "A18,1e400,2,3,0,0,1,0.25,0\r\n"
    "A19,1e-400,2,3,0,0,1,0.25,0\r\n"
    "A20,1.,.5,0x10,0,0,1,0.25,0\r\n"
    "A21,1 000,2,3,0,0,1,0.25,0\r\n"
    "A22,\xef\xbc\x91,2,3,0,0,1,0.25,0\r\n"
    "A23,\"1,5\",2,3,0,0,1,0.25,0\r\n"
    "A24,1,2,3,0,0,1,0.25,1,\"1\",\"2\",\"3\",0,0,0,0,S,0,0,t\r\n"
    "A25,1,2,3,0,0,1,0.25,1,1,2,nan,0,0,0,0,S,0,0,t\r\n"
    "A26,\t1\t,2,3,0,0,1,nan,0\r\n"
    "A27,1,2,3,0,0,1,1e-5000,0\r\n"
    "A28,+.5e+1,-.5E-1,5.e0,0,0,1,0.25,0\r\n"
    "A29,1,2,3,0,0,1,0.25,0,extra,cells,are,fine\r\n"
    "A30,1,2,3,0,0,1,0.25,1,7,8,9,0,0,0,0,S,0,0,t,extra\r\n"
    "A31,1,2\r\n"
    "\r\n"
    "A32,1,2,3,0,0,1,0.25,0";

// The heading here is not marked as a comment, while the later "// comment" row has three good
// numbers. Together they show whether a row is left out for its numbers or for its name.
const char kHostileToolDefinition[] = "Name,X,Y,Z\r\n"
                                      "B1,1.0,2.0,abc\r\n"
                                      "B2,1,2,3,extra\r\n"
                                      "// comment,1,2,3\r\n"
                                      "\"B,3\",1,2,3\r\n"
                                      "B4,1in,2mm,3cm\r\n"
                                      "B5, ,2,3\r\n"
                                      "B6,1,2\r\n"
                                      ",,,\r\n"
                                      "\r\n"
                                      "B7,1e400,2,3\r\n"
                                      "B8,-0,+0,.0\n"
                                      "B9,\"1\",\"2\",\"3\"\r\n"
                                      "B10,\xd9\xa1,2,3\r\n"
                                      "B11,1,2,3";

// A full row such as C3 has 19 cells; C4 is one short and C16 one over. The fifth cell tries the
// status as text, as a fraction, below zero and as 99999999999, which does not fit a 32-bit
// integer. C9, C12 and C15 do the same for the ninth cell with blanks, trailing text and a 2.
const char kHostileBalls[] =
    "// Name,Nominal X,Nominal Y,Nominal Z,Status (0 none, 1 measured, 2 failed),Measured X (inst coord)\r\n"
    "C1,1,2,3,2\r\n"
    "C2,1,2,3,0\r\n"
    "C3,1,2,3,1,4,5,6,1,0.1,0.2,0.3,300,12,-3,SN,68,0.9,2026-03-04 05:06:07\r\n"
    "C4,1,2,3,1,4,5,6,1,0.1,0.2,0.3,300,12,-3,SN,68,0.9\r\n"
    "C5,1,2,3,x\r\n"
    "C6,1,2,3,1.9\r\n"
    "C7,1,2,3\r\n"
    "C8,1,2,3,1,4,5,6,0,nan,0.2,0.3,300,12,-3,SN,68,0.9,t\r\n"
    "C9,1,2,3,1,4,5,6, 1 ,0.1,0.2,0.3,300,12,-3,SN,68,0.9,t\r\n"
    "C10,1,2,3,99999999999\r\n"
    "C11,1,2,3,-1\r\n"
    "C12, 1 ,\"2\",3e0,1,4,5,6,1x,0.1,0.2,0.3,300,12,-3,,,,\r\n"
    "C13,1in,2,3,0\r\n"
    "C14,1,2,3,1,4,5,6,1,0.1,0.2,0.3,1e400,12,-3,SN,68,0.9,t\n"
    "C15,1,2,3,+1,4,5,6,2,0.1,0.2,0.3,300,12,-3,SN,68,0.9,t\r\n"
    "\r\n"
    "C16,1,2,3,1,4,5,6,1,0.1,0.2,0.3,300,12,-3,SN,68,0.9,t,extra";

// The same text in each encoding a reader must take: UTF-8 with and without a mark, UTF-16 in
// both byte orders with a mark, code page 1252 (the non-ASCII characters become its bytes), and
// plain ASCII (every other character a '?').
struct Encoded {
    // Becomes the heading of the encoding's section in the golden file.
    const char* name;
    QByteArray bytes;
};

// The order of the result is the order of the sections in each hostile golden file, so a new
// encoding belongs at the end if the existing sections are to stay where they are.
std::vector<Encoded> Encodings(const char* utf8) {
    const QString text = QString::fromUtf8(utf8);
    const auto encode = [&](QStringConverter::Encoding e) {
        QStringEncoder encoder(e, QStringConverter::Flag::WriteBom);
        // The encoder returns a light object that converts only when it is turned into bytes and
        // that refers back to the encoder. Making the QByteArray here forces the conversion while
        // the encoder still exists.
        return QByteArray(encoder(text));
    };
    QByteArray cp1252, ascii;
    for (QChar c : text) {
        // Code page 1252 gives the characters from U+00A0 to U+00FF the byte of the same number,
        // so the accented letters of the hostile rows can be cast directly. The non-ASCII digits
        // lie above that range and become '?'.
        cp1252 += c.unicode() < 0x100 ? char(c.unicode()) : '?';
        ascii += c.unicode() < 0x80 ? char(c.unicode()) : '?';
    }
    return {{"utf8", QByteArray(utf8)},
            {"utf8 bom", encode(QStringConverter::Utf8)},
            {"utf16le bom", encode(QStringConverter::Utf16LE)},
            {"utf16be bom", encode(QStringConverter::Utf16BE)},
            {"cp1252", cp1252},
            {"ascii", ascii}};
}

// Every double exactly, negative zero included.
QString Num(double v) {
    // Seventeen significant digits are enough to tell any two doubles apart. Both zeros equal 0.0,
    // so the sign bit has to be asked for separately. NaN fails the comparison and is printed by
    // QString::number.
    return v == 0.0 && std::signbit(v) ? QStringLiteral("-0") : QString::number(v, 'g', 17);
}

QString Vec(const Vector& v) {
    return Num(v.x) + " " + Num(v.y) + " " + Num(v.z);
}

// A name as one readable line: control characters escaped.
QString Shown(const QString& name) {
    // The brackets make an empty name and blanks at either end visible. Escaping keeps one point
    // on one line even if a reader keeps the line break in P19's name, which would then show as
    // [P19\x0d\x0a multi].
    QString out;
    for (QChar c : name)
        out += c.unicode() < 0x20 ? QString::asprintf("\\x%02x", c.unicode()) : QString(c);
    return "[" + out + "]";
}

// Writes the rows in each encoding, lets `read` turn the file into text and collects the results
// under one heading per encoding. With all of them in one golden file, an encoding that is read
// differently stands out between sections.
template <class Read> void ExpectReadBack(const char* golden, const char* rows, Read read) {
    QTemporaryDir dir;
    QString out;
    for (const Encoded& e : Encodings(rows)) {
        const QString path = dir.filePath("hostile.csv");
        // The same path is used for every encoding, so `read` must be done with the file when it
        // returns. The file must also be replaced whole: the code page 1252 bytes are shorter than
        // the UTF-16 ones before them.
        WriteFixture(path, e.bytes);
        out += QStringLiteral("== %1\n").arg(e.name);
        out += read(path);
    }
    ExpectGolden(golden, out.toUtf8());
}

// The counts must come by reference. Callers write the load and the counts as two arguments of one
// call, and C++ does not fix which is evaluated first; a copy could be made before the load had
// filled them in, while the reference is read only in here.
QString Counts(bool ok, const RowCounts& c) {
    return QStringLiteral("read %1, kept %2, skipped %3\n").arg(ok).arg(c.kept).arg(c.skipped);
}

// A drive row has nine number cells but twelve numbers are printed for a point, so the golden file
// also covers those the reader does not take straight from a cell. P16 gives the same coordinates
// twice, which leaves no direction between the two places, and P15's "1,000" splits into two cells
// and shifts the rest.
TEST(GoldenFiles, HostileDriveRows) {
    ExpectReadBack("hostile_drive.txt", kHostileDrive, [](const QString& path) {
        ScanPointList list;
        RowCounts counts;
        QString out = Counts(list.loadDriveFile(path, &counts), counts);
        for (int i = 0; i < list.GetSize(); ++i) {
            const ScanPoint& p = *list.GetAt(i);
            out += Shown(p.name) + " " + Vec(p.nominal) + " | " + Vec(p.imlNominal) + " | " +
                   Vec(p.direction) + " | " + Num(p.nominalThickness) + " " + Num(p.tolerance.GetLower()) +
                   " " + Num(p.tolerance.GetUpper()) + "\n";
        }
        return out;
    });
}

// The measured coordinates are printed whatever the status, so values taken from a row that was
// not accepted as measured would show as well.
TEST(GoldenFiles, HostileObservationRows) {
    ExpectReadBack("hostile_observations.txt", kHostileObservations, [](const QString& path) {
        ScanPointList list;
        RowCounts counts;
        QString out = Counts(list.loadObservations(path, &counts), counts);
        for (int i = 0; i < list.GetSize(); ++i) {
            const ScanPoint& p = *list.GetAt(i);
            out += Shown(p.name) + " " + Vec(p.nominal) + " | " + Vec(p.direction) + " | " +
                   Num(p.nominalThickness) + " " + QString::number(p.status) + " | " + Vec(p.measured) + "\n";
        }
        return out;
    });
}

// Row B8 holds -0, +0 and .0. Num keeps the sign of zero, so the golden file records whether the
// reader does too.
TEST(GoldenFiles, HostileToolDefinitionRows) {
    ExpectReadBack("hostile_tool_definition.txt", kHostileToolDefinition, [](const QString& path) {
        LocPointList list;
        RowCounts counts;
        QString out = Counts(list.loadNominals(path, &counts), counts);
        for (int i = 0; i < list.GetSize(); ++i)
            out += Shown(list.GetAt(i)->name) + " " + Vec(list.GetAt(i)->nominal) + "\n";
        return out;
    });
}

// These rows are plain ASCII, so the utf8, cp1252 and ascii sections come from identical bytes and
// must be the same; only the three encodings with a mark put the reader's detection to work.
TEST(GoldenFiles, HostileBallMeasurementRows) {
    ExpectReadBack("hostile_balls.txt", kHostileBalls, [](const QString& path) {
        LocPointList list;
        RowCounts counts;
        QString out = Counts(list.load(path, &counts), counts);
        for (int i = 0; i < list.GetSize(); ++i) {
            const LocPoint& p = *list.GetAt(i);
            out += Shown(p.name) + " " + Vec(p.nominal) + " " + QString::number(p.status) + " | " +
                   Vec(p.measured) + " " + QString::number(p.ignoreInFit) + " | " + Vec(p.delta) + " | " +
                   Vec(p.reading) + "\n";
        }
        return out;
    });
}

} // namespace
