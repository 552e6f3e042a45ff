// The uncertainty of each thickness and group of a small job, seen from above by an instrument
// 100 in over a flat tool: what each source gives, how a group averages, the decisions, the
// companion file, and that the job's files give the same figures as the points in memory.

#include "ResultsTestData.h"
#include "SimErrorModel.h"
#include "SimScene.h"
#include "job/JobPaths.h"
#include "points/LocPointList.h"
#include "results/ArchivedScans.h"
#include "results/ThicknessAnalysis.h"
#include "scan/ScanPlanning.h"
#include "settings/QueltSettings.h"
#include "uncertainty/ErrorModel.h"
#include "uncertainty/ThicknessUncertainty.h"
#include "zel/ZelCsvWriter.h"
#include "zel/ZelText.h"

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Checks the thickness uncertainty on a scene whose geometry can be worked out by hand: two ball
// lists and two scan lists hold noise-free points, so what comes out stems from the error model
// and not from scatter. Each test first runs the thickness analysis on the two scan lists, then
// hands that analysis, the same lists and the balls to the uncertainty, whose results are read by
// the analysis's indices. The figures are then compared with the simulator's error model, with
// sums done in the test, with the companion file's text, or with a second run on data read back
// from files.
const Vector kInstrument(0, 0, 100); // part frame

// SetUp runs afresh before each test, so a test may alter the balls, points or model without
// touching the next. The points are added in a fixed order, and tests rely on it: index 0 is A11
// and index 2 is A13 in both scan lists and in the analysis.
class ThicknessUncertaintyTest : public ::testing::Test {
protected:
    void SetUp() override {
        pose = Transform::FromEulerXYZ(0, 0, 0, kInstrument);
        const Vector nominals[] = {{-30, -20, 0}, {30, -20, 0}, {30, 20, 0},
                                   {-30, 20, 0},  {0, -25, 1},  {0, 25, 1}};
        for (LocPointList* balls : {&imlBalls, &toolBalls}) {
            // Restarts for each list, so a ball has the same name, TB1 to TB6, in both locates.
            int i = 0;
            for (const Vector& n : nominals) {
                auto* ball = new LocPoint;
                ball->name = QString("TB%1").arg(++i);
                ball->nominal = n;
                ball->status = LocPoint::kMeasured;
                // The exact nominal seen from the instrument: with no rotation, (30, 20, 0)
                // becomes (30, 20, -100). A fit therefore finds the pose again with residuals of
                // no more than rounding.
                ball->measured = (!pose) * n;
                balls->Add(ball);
            }
        }
        // A1 near the middle, B1 off to the side (about 22 degrees), C1 with its tool point missing.
        Add("A11", 0, 0, 0.0);
        Add("A12", 1, 0, 0.001);
        Add("A13", 2, 0, 0.0199);
        Add("B11", 40, 0, 0.03);
        Add("B12", 41, 1, 0.0);
        Add("C11", -10, 5, 0.0, false);
        // Set here so that the tests can expect this very figure, whatever the model's default is.
        model.filmSigma = 0.0003;
    }
    // A pair at (x, y) whose thickness is `excess` over nominal; readings as the instrument gives them.
    void Add(const char* name, double x, double y, double excess, bool toolMeasured = true) {
        ScanPoint* i = FlatPoint(name, x, y);
        ScanPoint* t = FlatPoint(name, x, y);
        // The film is added because the analysis is given a film thickness to allow for; what
        // remains over nominal is the excess. The tool point lies at offset 0.
        Measured(i, i->nominalThickness + kFilm + excess);
        if (toolMeasured)
            Measured(t, 0.0);
        // Must follow the Measured calls, since the reading is worked out from the measured
        // position. A tool point left unmeasured has no status and gets no reading.
        for (ScanPoint* p : {i, t})
            if (p->status)
                p->reading = XYZToRangeAzEl((!pose) * p->measured);
        iml.Add(i);
        tool.Add(t);
    }
    // The analysis has to be filled first, as the uncertainty is computed from it. Results come
    // back through the references because ASSERT_TRUE needs a function returning void.
    void Compute(ThicknessAnalysis& analysis, ThicknessUncertainty& u, const ScanPointList& i,
                 const ScanPointList& t, const LocPointList& ib, const LocPointList& tb) {
        analysis.computeThickness(i, t, settings.filmThickness);
        QString error;
        ASSERT_TRUE(u.Compute(analysis, i, t, ib, tb, settings, model, error)) << error.toStdString();
    }
    // The index found also serves for u.points and for both scan lists. An unknown name fails the
    // test without stopping it, and 0 is returned so that the caller still has an index to use.
    int Item(const ThicknessAnalysis& a, const QString& name) const {
        for (int i = 0; i < a.items.GetSize(); ++i)
            if (a.items.GetAt(i)->name == name)
                return i;
        ADD_FAILURE() << name.toStdString();
        return 0;
    }

    Transform pose;
    LocPointList imlBalls, toolBalls;
    ScanPointList iml, tool;
    QueltSettings settings;
    ErrorModel model;
};

TEST_F(ThicknessUncertaintyTest, EachPointsUncertaintyIsItsReadingsLocatesAndFilmInQuadrature) {
    ThicknessAnalysis analysis;
    ThicknessUncertainty u;
    Compute(analysis, u, iml, tool, imlBalls, toolBalls);
    // The expected readings come from the simulator's error model, not from the station's
    // ErrorModel under test, so the two have to agree to 1e-9.
    const SimErrorModel stated(SimScene(), 1);
    for (const char* name : {"A11", "B11"}) {
        const int i = Item(analysis, name);
        const ThicknessUncertaintyParts& p = u.points[size_t(i)];
        const ScanPoint& imlPoint = *iml.GetAt(i);
        const ScanPoint& toolPoint = *tool.GetAt(i);
        // From above, the incidence at a point is the angle off the vertical of the line to it.
        const auto expected = [&](const ScanPoint& point, const Vector& aim) {
            // The incidence follows from the aimed nominal, while the distance below is taken to
            // the measured point. For an aim at (40, 0, 0) the sight is (40, 0, -100), and
            // atan2(40, 100) gives 21.8 degrees.
            const Vector sight = aim - kInstrument;
            const double incidence = std::atan2(std::hypot(sight.x, sight.y), -sight.z) * 180 / M_PI;
            // The incidence also decides the scan region, and its stacking and number of points
            // enter the expected sigma.
            const ScanRegionChoice region = ChooseScanRegion(incidence, settings);
            return stated.SurfacePointSigma((point.measured - kInstrument).Length(), incidence,
                                            region.stacking, region.numPoints);
        };
        // The two sides aim at different nominals: the IML scan at imlNominal, the tool scan at
        // nominal.
        EXPECT_NEAR(p.imlReading, expected(imlPoint, imlPoint.imlNominal), 1e-9) << name;
        EXPECT_NEAR(p.toolReading, expected(toolPoint, toolPoint.nominal), 1e-9) << name;
        EXPECT_GT(p.imlLocate, 0.0);
        EXPECT_GT(p.toolLocate, 0.0);
        EXPECT_LT(p.imlLocate, p.imlReading) << "six balls about the point locate it closer than one reading";
        EXPECT_EQ(p.film, 0.0003);
        // Compared as variances, hence the tiny tolerance: the film alone contributes 0.0003
        // squared, 9e-8, so 1e-15 is about one part in a hundred million of it.
        EXPECT_NEAR(p.u * p.u,
                    p.imlReading * p.imlReading + p.toolReading * p.toolReading + p.imlLocate * p.imlLocate +
                        p.toolLocate * p.toolLocate + p.film * p.film,
                    1e-15);
        EXPECT_EQ(p.U, 2 * p.u);
    }
    EXPECT_GT(u.points[size_t(Item(analysis, "B11"))].imlReading,
              u.points[size_t(Item(analysis, "A11"))].imlReading)
        << "farther and at a steeper incidence";
    // Without a tool point there is no thickness to judge. The U of 0 here means no value, not a
    // perfect measurement, and goes with Decision::None.
    EXPECT_EQ(u.points[size_t(Item(analysis, "C11"))].decision, Decision::None);
    EXPECT_EQ(u.points[size_t(Item(analysis, "C11"))].U, 0.0);
}

TEST_F(ThicknessUncertaintyTest, AGroupAveragesItsReadingsDownButNotItsLocatesOrFilm) {
    ThicknessAnalysis analysis;
    ThicknessUncertainty u;
    Compute(analysis, u, iml, tool, imlBalls, toolBalls);
    // Guards the index: the figures below are for A1 only if it is the first group.
    ASSERT_EQ(analysis.groups.GetAt(0)->name, "A1");
    const ThicknessUncertaintyParts& group = u.groups[0];
    double readings = 0.0, imlLocate = 0.0;
    for (const char* name : {"A11", "A12", "A13"}) {
        const ThicknessUncertaintyParts& p = u.points[size_t(Item(analysis, name))];
        // Independent errors add as squares, and the mean divides their root by 3: three equal
        // readings r give sqrt(3 r²) / 3, about 0.58 r. The IML and tool readings go into one sum
        // because a group's imlReading holds both.
        readings += p.imlReading * p.imlReading + p.toolReading * p.toolReading;
        // The locate shifts neighbouring points together, so its parts are averaged plainly, not
        // as squares.
        imlLocate += p.imlLocate / 3;
    }
    EXPECT_NEAR(group.imlReading, std::sqrt(readings) / 3, 1e-12);
    EXPECT_NEAR(group.imlLocate, imlLocate, 0.02 * imlLocate) << "three points an inch apart move together";
    EXPECT_EQ(group.film, 0.0003);
    EXPECT_LT(group.u, u.points[0].u);
    // If every part averaged down as the readings do, the group's u would come to about this
    // bound, 0.58 of one point's.
    EXPECT_GT(group.u, u.points[0].u / std::sqrt(3.0)) << "the locates and the film do not average down";
}

TEST_F(ThicknessUncertaintyTest, DecisionsAndTheCompanionFileFollowTheBandAndU) {
    ThicknessAnalysis analysis;
    ThicknessUncertainty u;
    Compute(analysis, u, iml, tool, imlBalls, toolBalls);
    // Band -0.010 to +0.020.
    EXPECT_EQ(u.points[size_t(Item(analysis, "A11"))].decision, Decision::Conforms);
    // The film alone makes U at least 2 × 0.0003 = 0.0006, more than the 0.0001 left to the upper
    // limit.
    EXPECT_EQ(u.points[size_t(Item(analysis, "A13"))].decision, Decision::NotDecidable) << "0.0001 inside";
    EXPECT_EQ(u.points[size_t(Item(analysis, "B11"))].decision, Decision::DoesNotConform);
    // Only A13 counts: C11 has no decision, which is not the same as not decidable. Neither group
    // is near enough to a limit: A1 averages about 0.007 and B1 0.015.
    EXPECT_EQ(u.PointsNotDecidable(), 1);
    EXPECT_EQ(u.NotDecidableLine(), "1 points and 0 groups not decidable within their uncertainty.");

    const QStringList lines = QString::fromUtf8(u.CompanionFile(analysis).Bytes()).split("\r\n");
    // The comma after the name keeps "A1" from finding the row of A11. An absent name gives an
    // empty list.
    const auto row = [&](const QString& name) {
        for (const QString& line : lines)
            if (line.startsWith(name + ","))
                return line.split(',');
        return QStringList();
    };
    const ThicknessUncertaintyParts& a13 = u.points[size_t(Item(analysis, "A13"))];
    EXPECT_EQ(row("A13"),
              (QStringList{"A13", QString::asprintf("%f", analysis.items.GetAt(2)->measuredThickness),
                           QString::asprintf("%f", a13.u), QString::asprintf("%f", a13.U),
                           QString::asprintf("%f", a13.imlReading), QString::asprintf("%f", a13.toolReading),
                           QString::asprintf("%f", a13.imlLocate), QString::asprintf("%f", a13.toolLocate),
                           "0.000300", "not decidable"}));
    // A point without a thickness keeps all ten columns but leaves them blank, so its U of 0 in
    // memory is not written as a figure.
    EXPECT_EQ(row("C11"), (QStringList{"C11", "", "", "", "", "", "", "", "", ""}));
    EXPECT_EQ(row("B1").size(), 10);
    EXPECT_EQ(row("B1").last(), "conforms") << "B11 is out, but B1 averages 0.015 in a band up to 0.020";
    EXPECT_TRUE(lines.contains("// Group,Average Thickness,Number of Points,u,U,u Readings,u IML Locate,"
                               "u Tool Locate,u Film,Decision"));
}

// The same job from its files (six decimals, the nominals from the drive file) and from the points
// in memory (full precision): the same uncertainties, byte for byte.
TEST_F(ThicknessUncertaintyTest, TheJobsFilesGiveTheSameUncertaintiesAsThePointsInMemory) {
    // Shifts of a few billionths, at most 2.64e-8 in a reading, are below the six decimals the
    // files keep. Points in memory and points read back thus differ slightly, and the test would
    // catch a result that depends on those digits.
    for (ScanPointList* list : {&iml, &tool})
        for (int i = 0; i < list->GetSize(); ++i) {
            ScanPoint& p = *list->GetAt(i);
            p.measured = p.measured + Vector(3.3e-9 * i, -7.1e-9, 1.7e-9 * i);
            p.reading.x += 4.4e-9 * (i + 1);
        }
    for (int i = 0; i < imlBalls.GetSize(); ++i)
        imlBalls.GetAt(i)->measured = imlBalls.GetAt(i)->measured + Vector(2.2e-9 * i, 0, -5.5e-9);
    QTemporaryDir dir;
    const QString drive = dir.filePath("QD-100_VGLR_R01.csv"),
                  imlFile = dir.filePath("QUELT_QD-100_S1_P0_12-18-26.csv"),
                  toolFile = dir.filePath("QUELT_QD-100_S1_T0_12-18-26.csv"),
                  imlBallFile = dir.filePath("iml balls.csv"), toolBallFile = dir.filePath("tool balls.csv");
    ASSERT_TRUE(WriteDriveFile(drive, iml));
    ASSERT_TRUE(iml.saveObservations(imlFile));
    ASSERT_TRUE(tool.saveObservations(toolFile));
    ASSERT_TRUE(imlBalls.save(imlBallFile));
    ASSERT_TRUE(toolBalls.save(toolBallFile));

    // Separate lists, so that the second run sees only what the files carried.
    ScanPointList imlRead, toolRead;
    LocPointList imlBallsRead, toolBallsRead;
    QString error;
    ASSERT_TRUE(ArchivedScans::Load(imlFile, toolFile, drive, imlRead, toolRead, error))
        << error.toStdString();
    ASSERT_TRUE(imlBallsRead.load(imlBallFile));
    ASSERT_TRUE(toolBallsRead.load(toolBallFile));

    ThicknessAnalysis inMemory, fromFiles;
    ThicknessUncertainty a, b;
    Compute(inMemory, a, iml, tool, imlBalls, toolBalls);
    Compute(fromFiles, b, imlRead, toolRead, imlBallsRead, toolBallsRead);
    // The thickness column is the report's own (the step's points against the files' six decimals).
    const auto withoutThickness = [](const CsvWriter& file) {
        QStringList rows = QString::fromUtf8(file.Bytes()).split("\r\n");
        for (QString& row : rows) {
            // The thickness is the second cell in point and group rows alike. Lines of one or two
            // cells, such as the blank last one, stay as they are.
            QStringList cells = row.split(',');
            if (cells.size() > 2)
                cells.removeAt(1);
            row = cells.join(',');
        }
        return rows;
    };
    EXPECT_EQ(withoutThickness(a.CompanionFile(inMemory)), withoutThickness(b.CompanionFile(fromFiles)));
    // Stricter than the text comparison above: the doubles themselves must be equal, not just
    // their six printed decimals.
    EXPECT_EQ(a.points[0].U, b.points[0].U) << a.CompanionFile(inMemory).ToString().toStdString() << "\n"
                                            << b.CompanionFile(fromFiles).ToString().toStdString();
}

TEST_F(ThicknessUncertaintyTest, TheCompanionIsNeverTakenForAThicknessReport) {
    QTemporaryDir dir;
    const JobPaths paths(JobFields{dir.path(), dir.path(), "QD-100", "S1", "T100"});
    const QString date = JobPaths::DateText(QDate(2026, 12, 18));
    // Empty files are enough, since the search goes by name. Both exist together, so a pattern
    // that is too wide would have the companion to pick up.
    for (const QString& name : {paths.thicknessReportName(date), paths.uncertaintyReportName(date)}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(paths.uncertaintyReportName(date), "QUELT_QD-100_S1_UNCERTAINTY0_12-18-26.csv");
    EXPECT_EQ(GetFilesInDirectory(dir.path() + "/" + paths.thicknessReportName(JobPaths::kAnyDate)),
              QStringList{paths.thicknessReportName(date)});
    // Neither report may turn up when the job's scans, ball measurements or phase records are
    // searched for, whatever the date.
    for (const QString& pattern : {paths.scanObservationName(true, JobPaths::kAnyDate),
                                   paths.scanObservationName(false, JobPaths::kAnyDate),
                                   paths.toolingBallMeasurementName(JobPhase::Iml, JobPaths::kAnyDate),
                                   paths.phaseRecordName(JobPhase::Tool, JobPaths::kAnyDate)})
        EXPECT_TRUE(GetFilesInDirectory(dir.path() + "/" + pattern).isEmpty()) << pattern.toStdString();
}

TEST_F(ThicknessUncertaintyTest, ALocateThatCannotBeFittedAgainIsNamed) {
    // Leaves two measured tool balls, one fewer than a fit needs. The IML balls stay complete, so
    // the error has to name the tool locate.
    for (int i = 2; i < toolBalls.GetSize(); ++i)
        toolBalls.GetAt(i)->status = LocPoint::kNone;
    ThicknessAnalysis analysis;
    // Called directly because the fixture's Compute asserts success, and here failure is expected.
    analysis.computeThickness(iml, tool, settings.filmThickness);
    ThicknessUncertainty u;
    QString error;
    EXPECT_FALSE(u.Compute(analysis, iml, tool, imlBalls, toolBalls, settings, model, error));
    EXPECT_EQ(error,
              "The tool locate cannot be fitted again from its tooling balls (fewer than three measured "
              "and used, or all in one line).");
    // A failed computation leaves no partial results behind for a caller to read.
    EXPECT_TRUE(u.points.empty());
}

} // namespace
