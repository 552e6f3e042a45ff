/*
 * Exercises the files of ScanPointList: the drive file with its nominals and tolerances, the
 * observations file that is read back, and two files of measured positions. Drive rows are tested
 * one by one from a table, and skipped rows come back as RowProblem entries, which
 * DriveFileProblemLines turns into text. For the other files MeasuredPoint supplies points whose
 * fields differ from the defaults, so a reload shows which fields return. Lists are also copied,
 * and saved to paths that cannot be written.
 */
#include "TestFiles.h"
#include "log/AppLog.h"
#include "points/DriveFileProblems.h"
#include "points/ScanPointList.h"
#include "zel/ZelText.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A null reason does not mean that the row is kept: header rows and blank lines have kept false
// and no reason either.
struct DriveRow {
    const char* what;
    const char* row;
    bool kept;
    const char* reason; // what the report of a skipped row says; null when the row is not reported
};

// One row after a valid first row: the first always loads, the row under test may or may not.
// Header rows and blank lines are skipped without a word; every other skipped row is reported.
const DriveRow kDriveRows[] = {
    {"valid", "P2,1,2,3,1,2,3.25,0.25,-0.01,0.02", true, nullptr},
    {"extra cells ignored", "P2,1,2,3,1,2,3.25,0.25,-0.01,0.02,note,more", true, nullptr},
    {"leading number read", "P2,1in,2,3,1,2,3.25,0.25,-0.01,0.02x", true, nullptr},
    {"short row", "P2,1,2,3,1,2,3.25", false, "7 fields where 10 are needed"},
    {"no tolerance band (8 cells)", "P2,1,2,3,1,2,3.25,0.25", false, "8 fields where 10 are needed"},
    {"half a tolerance band (9 cells)", "P2,1,2,3,1,2,3.25,0.25,-0.01", false,
     "9 fields where 10 are needed"},
    {"header row", "Name,X,Y,Z,IX,IY,IZ,T,L1,L2", false, nullptr},
    {"header row with numbers", " NAME ,1,2,3,1,2,3.25,0.25,-0.01,0.02", false, nullptr},
    {"non-numeric coordinate", "P2,1,abc,3,1,2,3.25,0.25,-0.01,0.02", false,
     "tool Y is not a finite number: 'abc'"},
    {"non-numeric limit", "P2,1,2,3,1,2,3.25,0.25,-0.01,", false, "upper limit is not a finite number: ''"},
    {"nan cell", "P2,1,2,3,1,2,3.25,nan,-0.01,0.02", false,
     "nominal thickness is not a finite number: 'nan'"},
    {"inf cell", "P2,1,2,inf,1,2,3.25,0.25,-0.01,0.02", false, "tool Z is not a finite number: 'inf'"},
    {"huge coordinates", "P2,1e308,2,3,-1e308,2,3.25,0.25,-0.01,0.02", false, "no normal"},
    {"coinciding tool and IML points", "P2,1,2,3,1,2,3,0.25,-0.01,0.02", false, "no normal"},
    {"empty name", " ,1,2,3,1,2,3.25,0.25,-0.01,0.02", false, "no name"},
    {"control character in the name",
     "P\x01"
     "2,1,2,3,1,2,3.25,0.25,-0.01,0.02",
     false, "control character"},
    {"negative nominal thickness", "P2,1,2,3,1,2,3.25,-5,-0.01,0.02", false, "negative nominal thickness"},
    {"lower limit above the upper", "P2,1,2,3,1,2,3.25,0.25,0.02,-0.01", false,
     "lower limit above the upper limit"},
    {"blank line", "", false, nullptr},
    {"blank cells", " , ,,", false, nullptr},
};

// Holds no state of its own; it only carries the DriveRow parameter, so that each table row runs
// and fails as a separate test.
class DriveFileRow : public ::testing::TestWithParam<DriveRow> {};

TEST_P(DriveFileRow, KeptOrSkipped) {
    QTemporaryDir dir;
    const QString path = dir.filePath("drive.csv");
    WriteFixture(path, QByteArray("P1,0,0,0,0,0,1,0.25,-0.01,0.02\r\n") + GetParam().row +
                           "\r\nP3,0,0,0,1,0,0,0.5,-0.1,0.1\r\n");
    ScanPointList list;
    ScanPointList::ReadCounts counts;
    std::vector<RowProblem> problems;
    ASSERT_TRUE(list.loadDriveFile(path, &counts, &problems));
    if (GetParam().reason) {
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0].line, 2);
        EXPECT_TRUE(problems[0].reason.contains(GetParam().reason)) << qPrintable(problems[0].reason);
    } else {
        EXPECT_TRUE(problems.empty());
    }
    // The file has three lines, so a skipped row means 2 kept and 1 skipped. Header rows and blank
    // lines count as skipped as well, though no problem is recorded for them.
    const int expected = GetParam().kept ? 3 : 2;
    ASSERT_EQ(list.GetSize(), expected);
    EXPECT_EQ(counts.kept, expected);
    EXPECT_EQ(counts.skipped, 3 - expected);
    EXPECT_EQ(list.GetAt(0)->name, "P1");
    EXPECT_EQ(list.GetAt(expected - 1)->name, "P3") << "rows after a skipped row still load";
    if (GetParam().kept) {
        const ScanPoint& p = *list.GetAt(1);
        EXPECT_EQ(p.name, "P2");
        EXPECT_EQ(p.nominal, Vector(1, 2, 3));
        EXPECT_EQ(p.imlNominal, Vector(1, 2, 3.25));
        // The direction is not in the file; it is the unit vector from the tool point to the IML
        // point. From (1, 2, 3) to (1, 2, 3.25) the difference is (0, 0, 0.25), which gives (0, 0,
        // 1). Coinciding points have no such vector and are refused.
        EXPECT_NEAR(p.direction.Distance(Vector(0, 0, 1)), 0.0, 1e-15);
        EXPECT_DOUBLE_EQ(p.nominalThickness, 0.25);
        EXPECT_TRUE(p.tolerance.IsLowerActive() && p.tolerance.IsUpperActive());
        EXPECT_DOUBLE_EQ(p.tolerance.GetLower(), -0.01);
        EXPECT_DOUBLE_EQ(p.tolerance.GetUpper(), 0.02);
        EXPECT_FALSE(p.status || p.outlier || p.remeasured);
    }
}

// GoogleTest wants parameter names made of letters, digits and underscores, so "short row" becomes
// short_row. Labels in the table must stay distinct after this replacement, since duplicate names
// are rejected. The cast is needed because isalnum is undefined for negative char values.
INSTANTIATE_TEST_SUITE_P(Rows, DriveFileRow, ::testing::ValuesIn(kDriveRows), [](const auto& info) {
    std::string n;
    for (const char* c = info.param.what; *c; ++c)
        n += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return n;
});

TEST(DriveFile, HeaderOnlyLoadsEmptyAndUnreadableLeavesListAlone) {
    QTemporaryDir dir;
    const QString header = dir.filePath("header.csv");
    WriteFixture(header, "name,x,y,z,ix,iy,iz,t,lo,hi\r\n");
    ScanPointList list;
    ASSERT_TRUE(list.loadDriveFile(dir.filePath("none.csv")) == false);
    // A point is put in so that the failed load has something to lose; the size stays 1. The file
    // with only a header is readable, so loading it succeeds and replaces that point with nothing.
    list.Add(new ScanPoint);
    EXPECT_FALSE(list.loadDriveFile(dir.filePath("none.csv")));
    EXPECT_EQ(list.GetSize(), 1);
    EXPECT_TRUE(list.loadDriveFile(header));
    EXPECT_EQ(list.GetSize(), 0);
}

// What the operator and `queltctl drive check` are told: each skipped row by its line, a huge cell
// cut short, and each name more than one point carries (without case or blanks), once.
TEST(DriveFile, ProblemsNameTheLineTheReasonAndTheDuplicatedNames) {
    QTemporaryDir dir;
    const QString path = dir.filePath("drive.csv");
    WriteFixture(path,
                 "name,x,y,z,ix,iy,iz,t,lo,hi\r\nA1,0,0,0,0,0,1,0.25,-0.01,0.02\r\n\r\nB1,0,0,0,0,0,1," +
                     QByteArray(200000, '7').prepend("x") +
                     ",-0.01,0.02\r\n a1 ,1,0,0,1,0,1,0.25,-0.01,0.02\r\n"
                     "A1,2,0,0,2,0,1,0.25,-0.01,0.02\r\nB2,3,0,0,3,0,1,0.25,-0.01,0.02\r\n");
    ScanPointList list;
    std::vector<RowProblem> problems;
    ASSERT_TRUE(list.loadDriveFile(path, nullptr, &problems));
    EXPECT_EQ(list.GetSize(), 4);
    // Three points share the name once case and blanks are set aside, yet it is listed once, in
    // the spelling of its first repeat.
    EXPECT_EQ(list.duplicatedNames(), QStringList{" a1 "});
    const QStringList lines = DriveFileProblemLines(path, problems, list.duplicatedNames());
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "Drive file " + path + ":");
    // The cell is cut after 24 characters, the x and 23 sevens, and three dots mark the cut.
    EXPECT_EQ(lines[1],
              "Line 4 skipped: nominal thickness is not a finite number: 'x" + QString(23, '7') + "...'");
    EXPECT_EQ(lines[2], "Point name used more than once:  a1 ");
    // With nothing to report even the heading with the path is left out, so an empty result means
    // no problems.
    EXPECT_TRUE(DriveFileProblemLines(path, {}, {}).isEmpty());
}

// Sets values that differ from those of a new ScanPoint, so a field that is lost or not restored
// shows up. The measured Z lies 0.303 above the nominal along the direction, against a nominal
// thickness of 0.3, which agrees with the error of 0.003. The caller must pass the new point on to
// an owner.
ScanPoint* MeasuredPoint(const QString& name, const Vector& nominal) {
    auto* p = new ScanPoint;
    p->name = name;
    p->nominal = nominal;
    p->imlNominal = nominal + Vector(0, 0, 0.3);
    p->direction = Vector(0, 0, 1);
    p->nominalThickness = 0.3;
    p->tolerance = Tolerance(-0.01, 0.01);
    p->status = true;
    p->outlier = true;
    p->measuredInstrument = Vector(100, 200, 300);
    p->measured = nominal + Vector(0.001, -0.002, 0.303);
    p->error = 0.003;
    p->reading = Vector(300.5, 12.25, -3.5);
    p->serialNumber = "RV9-0042";
    p->temperatureF = 68.5;
    p->quality = 0.93;
    p->time = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7));
    return p;
}

TEST(Observations, RoundTripKeepsOnlyTheFieldsThatAreReadBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath("obs.csv");
    ScanPointList list;
    // The comma and the quotation marks both need CSV escaping; the name must come back unchanged.
    list.Add(MeasuredPoint("A,1 \"x\"", Vector(1.125, -2.5, 3)));
    auto* unmeasured = new ScanPoint;
    unmeasured->name = "A2";
    unmeasured->nominal = Vector(4, 5, 6);
    unmeasured->direction = Vector(0, 1, 0);
    unmeasured->nominalThickness = 0.125;
    list.Add(unmeasured);
    ASSERT_TRUE(list.saveObservations(path));

    const QStringList lines = ReadLines(path);
    ASSERT_EQ(lines.size(), 3);
    // The title and the measured row have 20 cells. An unmeasured row stops at the status: name,
    // three nominal coordinates, three direction components, thickness and status make 9.
    const int expectedCells[] = {20, 20, 9};
    for (int i = 0; i < 3; ++i) {
        QStringList cells;
        EXPECT_EQ(StringHelper::GetCSVItems(lines[i], cells), expectedCells[i]) << lines[i].toStdString();
    }
    EXPECT_TRUE(lines[0].startsWith("// Name,Nominal X,"));

    ScanPointList back;
    // This point must be gone after the load, which replaces the contents: two points remain, not
    // three.
    back.Add(new ScanPoint);
    ASSERT_TRUE(back.loadObservations(path));
    ASSERT_EQ(back.GetSize(), 2);
    for (int i = 0; i < 2; ++i) {
        const ScanPoint& a = *list.GetAt(i);
        const ScanPoint& b = *back.GetAt(i);
        EXPECT_EQ(b.name, a.name);
        EXPECT_EQ(b.nominal, a.nominal);
        EXPECT_EQ(b.direction, a.direction);
        EXPECT_DOUBLE_EQ(b.nominalThickness, a.nominalThickness);
        EXPECT_EQ(b.status, a.status);
        EXPECT_NEAR(b.measured.Distance(a.measured), 0.0, 1e-6);
        // Not read back: these stay at a new point's values.
        EXPECT_EQ(b.imlNominal, Vector());
        EXPECT_FALSE(b.tolerance.IsLowerActive());
        EXPECT_FALSE(b.outlier);
        EXPECT_EQ(b.error, 0.0);
        EXPECT_EQ(b.reading, Vector());
        EXPECT_TRUE(b.serialNumber.isEmpty());
        EXPECT_EQ(b.quality, 0.0);
        EXPECT_EQ(b.temperatureF, 0.0);
        EXPECT_FALSE(b.time.isValid());
    }
}

TEST(Observations, ReaderDropsBadLinesAndEmptiesListWhenUnreadable) {
    QTemporaryDir dir;
    const QString path = dir.filePath("obs.csv");
    // The ninth cell holds the status and decides how long the row must be: with 0 nine cells are
    // enough, with 1 all 20 are needed. The measured position sits in cells 10 to 12. The letters
    // S and t further on in A5 do no harm, as those cells are not read back.
    WriteFixture(path, "A1,0,0,0,0,0,1,0.25,1,1,2,3\r\n"                   // measured but only 12 cells
                       "A2,0,0,0,0,0,1,0.25,0\r\n"                         // unmeasured, 9 cells: kept
                       "A3,0,0,0,0,0,1,0.25\r\n"                           // 8 cells
                       "A4,0,0,nan,0,0,1,0.25,0\r\n"                       // non-finite nominal
                       "A5,0,0,0,0,0,1,0.25,1,1,2,3,0,0,0,0,S,0,0,t\r\n"); // measured, 20 cells: kept
    ScanPointList list;
    ScanPointList::ReadCounts counts;
    ASSERT_TRUE(list.loadObservations(path, &counts));
    ASSERT_EQ(list.GetSize(), 2);
    EXPECT_EQ(list.GetAt(0)->name, "A2");
    EXPECT_EQ(list.GetAt(1)->name, "A5");
    EXPECT_EQ(list.GetAt(1)->measured, Vector(1, 2, 3));
    EXPECT_EQ(counts.skipped, 3);

    // Unlike loadDriveFile, which leaves the list alone, loadObservations empties it when the file
    // cannot be read.
    EXPECT_FALSE(list.loadObservations(dir.filePath("missing.csv")));
    EXPECT_EQ(list.GetSize(), 0);
}

TEST(ScanMeasurements, UnmeasuredPointGivesEmptyLineAndSurfaceFileSkipsIt) {
    QTemporaryDir dir;
    ScanPointList list;
    list.Add(MeasuredPoint("B1", Vector(1, 1, 1)));
    auto* unmeasured = new ScanPoint;
    unmeasured->name = "B2";
    list.Add(unmeasured);
    list.Add(MeasuredPoint("B3", Vector(3, 3, 3)));

    ASSERT_TRUE(list.saveMeasurements(dir.filePath("meas.csv")));
    const QStringList lines = ReadLines(dir.filePath("meas.csv"));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "B1,1.001000,0.998000,1.303000");
    // saveMeasurements writes one line for each point, so a line's place matches the point's place
    // in the list. The unmeasured B2 therefore leaves an empty line instead of moving B3 up.
    EXPECT_EQ(lines[1], "");
    EXPECT_TRUE(lines[2].startsWith("B3,"));

    AppLog log(dir.path());
    QStringList logged;
    log.SetListener([&](const QString& row) { logged << row; });
    const QString surface = dir.filePath("Surface_Measurements.csv");
    ASSERT_TRUE(list.saveSurfaceMeasurements(surface, &log));
    const QStringList surfaceLines = ReadLines(surface);
    // The surface file closes the gap: the same texts for B1 and B3, without the empty line.
    ASSERT_EQ(surfaceLines, QStringList({lines[0], lines[2]}));
    // First the path entry, then the file's lines as one multi-line entry.
    ASSERT_EQ(logged.size(), 3);
    QStringList items;
    StringHelper::GetCSVItems(logged[0], items);
    EXPECT_EQ(items.value(2), "Writing surface points to: " + surface);
    StringHelper::GetCSVItems(logged[1], items);
    EXPECT_FALSE(items[0].isEmpty());
    EXPECT_EQ(items.value(2), surfaceLines[0]);
    StringHelper::GetCSVItems(logged[2], items);
    // A multi-line entry reaches the listener as one row per line. Only its first row fills the
    // leading cells; later rows leave the first two blank and keep the text in the third.
    EXPECT_TRUE(items[0].isEmpty() && items[1].isEmpty());
    EXPECT_EQ(items.value(2), surfaceLines[1]);
}

TEST(ScanPointList, SaveIntoMissingFolderFails) {
    QTemporaryDir dir;
    // A plain file stands where the path needs a folder, so opening fails whatever the user's
    // permissions are.
    WriteFixture(dir.filePath("file"), "x");
    ScanPointList list;
    list.Add(MeasuredPoint("C1", Vector()));
    EXPECT_FALSE(list.saveObservations(dir.filePath("file/obs.csv")));
    EXPECT_FALSE(list.saveMeasurements(QString()));
}

TEST(ScanPointList, CopyFromCopiesEveryFieldAndKeepsTheClass) {
    struct Derived : ScanPoint {
        ScanPoint* CreateSameClass() const override { return new Derived; }
    };
    ScanPointList a, b;
    auto* d = new Derived;
    // The unique_ptr frees the temporary point as soon as its fields are copied into the derived
    // one.
    d->copyFrom(*std::unique_ptr<ScanPoint>(MeasuredPoint("D1", Vector(1, 2, 3))));
    a.Add(d);
    b.Add(new ScanPoint);
    b.copyFrom(a);
    ASSERT_EQ(b.GetSize(), 1);
    EXPECT_NE(dynamic_cast<Derived*>(b.GetAt(0)), nullptr);
    // Comparing the rows covers the fields that toCsvRow writes; outlier and measuredInstrument
    // are checked directly as well.
    QString rowA, rowB;
    a.GetAt(0)->toCsvRow(rowA);
    b.GetAt(0)->toCsvRow(rowB);
    EXPECT_EQ(rowA, rowB);
    EXPECT_TRUE(b.GetAt(0)->outlier);
    EXPECT_EQ(b.GetAt(0)->measuredInstrument, Vector(100, 200, 300));
}

} // namespace
