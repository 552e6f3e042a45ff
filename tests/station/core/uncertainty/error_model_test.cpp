// The station's error model against the instrument's stated one (the simulator's), its settings
// file, and the decision rule.

#include "SimErrorModel.h"
#include "SimScene.h"
#include "uncertainty/Decision.h"
#include "uncertainty/ErrorModel.h"
#include "uncertainty/ErrorModelFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The defaults are the stated model: every row of the stated table, and a model changed in both.
TEST(ErrorModel, GivesTheInstrumentsStatedRepeatabilityForEverySurfacePointAndBall) {
    struct Case {
        double range, incidence;
        int stacking, spots;
    };
    // Rows mostly vary one input at a time from 100 in, 0 deg, 8 x 50, so a failing row points at
    // the term that differs.
    const Case cases[] = {{100, 0, 8, 50},    {100, 0, 4, 25},  {100, 0, 1, 25}, {100, 0, 8, 9},
                          {100, 30, 8, 50},   {100, 55, 8, 50}, {50, 0, 8, 50},  {150, 45, 4, 50},
                          {100, 0, 8, 20000}, {120, 53, 8, 50}};
    // The same five parameters are changed in the scene and in the model, so a formula that used a
    // fixed default in place of its field would disagree with the simulator.
    SimScene changed;
    changed.rangeSigma = 0.002;
    changed.spotSigma = 0.0004;
    changed.referenceRange = 80;
    changed.ballShots = 400;
    changed.ballCapDeg = 45;
    ErrorModel changedModel;
    changedModel.rangeSigma = 0.002;
    changedModel.spotSigma = 0.0004;
    changedModel.referenceRange = 80;
    changedModel.ballShots = 400;
    changedModel.ballCapDeg = 45;
    const SimScene stated;
    const std::pair<const SimScene*, ErrorModel> models[] = {{&stated, ErrorModel()},
                                                             {&changed, changedModel}};
    for (const auto& [scene, model] : models) {
        const SimErrorModel truth(*scene, 1);
        for (const Case& c : cases)
            EXPECT_NEAR(model.SurfacePointSigma(c.range, c.incidence, c.stacking, c.spots),
                        truth.SurfacePointSigma(c.range, c.incidence, c.stacking, c.spots), 1e-12)
                << c.range << " in, " << c.incidence << " deg, " << c.stacking << " x " << c.spots;
        for (double range : {50.0, 107.0, 134.0}) {
            EXPECT_NEAR(model.BallCentreSigma(range).across, truth.BallCentreSigma(range, 1.0).across, 1e-12);
            EXPECT_NEAR(model.BallCentreSigma(range).along, truth.BallCentreSigma(range, 1.0).along, 1e-12);
        }
    }
    // The comparisons above only show that the two models agree; this fixed figure also catches
    // both drifting together.
    EXPECT_NEAR(ErrorModel().SurfacePointSigma(100, 0, 8, 50), 0.000154, 5e-7)
        << "the stated table's first row";
}

// Each test gets a new fixture, and so its own empty temporary folder and settings path, with no
// file there until the test writes or loads one.
class ErrorModelFileTest : public ::testing::Test {
protected:
    // Opening with WriteOnly truncates, so each call replaces the whole file, and the file is
    // closed on return, before it is loaded. A failed assertion leaves only this helper, not the
    // calling test.
    void Write(const QByteArray& text) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QTemporaryDir dir;
    // Must stay below dir, because members are initialised in declaration order and this one uses
    // it.
    QString path = dir.filePath(ErrorModelFileName());
};

TEST_F(ErrorModelFileTest, AMissingFileIsWrittenWithTheDefaultsAndReadsBackAsThem) {
    const ErrorModelSettings first = LoadErrorModel(path);
    EXPECT_TRUE(first.problems.isEmpty()) << first.problems.join('\n').toStdString();
    ASSERT_TRUE(QFileInfo::exists(path));
    // The lambda finishes first, so the old text is read and closed before Write truncates the
    // file. A key missing from the written text would make its replace do nothing, and the checks
    // on the edited values would then fail.
    Write([&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll()
            .replace("filmSigma=0", "filmSigma=0.0003")
            .replace("ballShots=1000", "ballShots=500");
    }());
    const ErrorModelSettings edited = LoadErrorModel(path);
    EXPECT_TRUE(edited.problems.isEmpty()) << edited.problems.join('\n').toStdString();
    EXPECT_EQ(edited.model.filmSigma, 0.0003);
    EXPECT_EQ(edited.model.ballShots, 500);
    // Exact equality, so the defaults must survive being written as text and read back without
    // loss.
    EXPECT_EQ(edited.model.rangeSigma, ErrorModel().rangeSigma);
    EXPECT_EQ(edited.model.ballCapDeg, ErrorModel().ballCapDeg);
}

TEST_F(ErrorModelFileTest, ABadValueIsNamedWithItsRangeAndKeepsItsDefault) {
    struct Case {
        const char* line;
        const char* problem;
    };
    // Zero is refused for rangeSigma but lies within the range of spotSigma and filmSigma. Text
    // that merely begins with a number, such as a value followed by a unit, is refused as a whole,
    // and nan does not count as a number.
    const Case cases[] = {
        {"[surface]\nrangeSigma=fast\n",
         "surface/rangeSigma: \"fast\" is not a number from 1e-07 to 0.1; 0.0012 is used."},
        {"[surface]\nrangeSigma=0\n",
         "surface/rangeSigma: \"0\" is not a number from 1e-07 to 0.1; 0.0012 is used."},
        {"[surface]\nspotSigma=-0.001\n",
         "surface/spotSigma: \"-0.001\" is not a number from 0 to 0.1; 0.001 is used."},
        {"[surface]\nreferenceRange=nan\n",
         "surface/referenceRange: \"nan\" is not a number from 1 to 10000; 100 is used."},
        {"[balls]\nballShots=10.5\n",
         "balls/ballShots: \"10.5\" is not a whole number from 1 to 1e+07; 1000 is used."},
        {"[balls]\nballCapDeg=90\n", "balls/ballCapDeg: \"90\" is not a number from 1 to 89; 60 is used."},
        {"[film]\nfilmSigma=0.0003 in\n",
         "film/filmSigma: \"0.0003 in\" is not a number from 0 to 0.1; 0 is used."},
    };
    for (const Case& c : cases) {
        Write(c.line);
        const ErrorModelSettings read = LoadErrorModel(path);
        // The whole list is compared, so the bad value gives exactly one problem, and the keys
        // absent from these one-key files give none.
        EXPECT_EQ(read.problems, QStringList{QString::fromUtf8(c.problem)}) << c.line;
        const ErrorModel defaults;
        EXPECT_EQ(read.model.rangeSigma, defaults.rangeSigma);
        EXPECT_EQ(read.model.spotSigma, defaults.spotSigma);
        EXPECT_EQ(read.model.referenceRange, defaults.referenceRange);
        EXPECT_EQ(read.model.ballShots, defaults.ballShots);
        EXPECT_EQ(read.model.ballCapDeg, defaults.ballCapDeg);
        EXPECT_EQ(read.model.filmSigma, defaults.filmSigma);
    }
}

TEST_F(ErrorModelFileTest, ReadingAFileThatIsNotThereNamesItAndWritesNothing) {
    // Unlike LoadErrorModel, which creates a missing file, ReadErrorModel reports it and leaves
    // the folder as it was.
    const ErrorModelSettings read = ReadErrorModel(path);
    EXPECT_EQ(read.problems, QStringList{"There is no error model file " + path + "."});
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(DecisionRule, ConformsOnlyInsideTheBandByMoreThanUAndFailsOnlyOutsideByMoreThanU) {
    struct Case {
        double excess, U;
        Decision decision;
    };
    // Band -0.010 to +0.015.
    const Case cases[] = {
        {0.0, 0.002, Decision::Conforms},           {0.0148, 0.002, Decision::NotDecidable},
        {0.0129, 0.002, Decision::Conforms},        {0.0131, 0.002, Decision::NotDecidable},
        {0.0169, 0.002, Decision::NotDecidable},    {0.0171, 0.002, Decision::DoesNotConform},
        {-0.0079, 0.002, Decision::Conforms},       {-0.0081, 0.002, Decision::NotDecidable},
        {-0.0121, 0.002, Decision::DoesNotConform}, {0.0149, 0.0, Decision::Conforms},
        {0.0151, 0.0, Decision::DoesNotConform},    {0.0, 0.02, Decision::NotDecidable},
    };
    // With U 0.002 an excess conforms between -0.008 and 0.013, fails below -0.012 or above 0.017,
    // and is undecidable between. With U 0 only the limits themselves count. With U 0.02 the band
    // is too narrow for anything to conform, so even 0.0 is undecidable.
    const Tolerance band(-0.010, 0.015);
    for (const Case& c : cases)
        EXPECT_EQ(Decide(c.excess, band, c.U), c.decision) << c.excess << " U " << c.U;

    Tolerance upperOnly;
    // Only the upper side is set, so a value far below it has no lower limit to violate.
    upperOnly.SetUpper(0.015);
    EXPECT_EQ(Decide(-5.0, upperOnly, 0.002), Decision::Conforms) << "an inactive side never limits";
    EXPECT_EQ(DecisionText(Decision::Conforms), "conforms");
    EXPECT_EQ(DecisionText(Decision::DoesNotConform), "does not conform");
    EXPECT_EQ(DecisionText(Decision::NotDecidable), "not decidable");
    // None stands for no decision and gives empty text.
    EXPECT_EQ(DecisionText(Decision::None), "");
}

} // namespace
