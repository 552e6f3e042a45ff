// The uncertainty against the truth: demo jobs measured end to end through the core's loops and
// the driver against the in-process simulator (its noise on, a seed of its own per job): both
// locates, the IML scan, the part taken off, the tool scan, the thickness and its uncertainty. The
// fraction of points whose thickness lies within U of the simulator's true thickness must be that
// of a calibrated U (about 95 %), and must fall when the instrument is twice as noisy as the
// model the station keeps: U follows the model, not a constant.

#include "RadarInstrument.h"
#include "SimDemo.h"
#include "SimServer.h"
#include "job/JobPaths.h"
#include "locate/LocateFit.h"
#include "log/LogSink.h"
#include "measure/BallObserver.h"
#include "measure/LocateBallPass.h"
#include "measure/ScanPass.h"
#include "points/ScanPointList.h"
#include "results/ThicknessAnalysis.h"
#include "settings/QueltSettings.h"
#include "uncertainty/ErrorModel.h"
#include "uncertainty/ThicknessUncertainty.h"
#include "zel/ZelRuntime.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

class NoLog : public LogSink {
public:
    void AddLogEntry(const QString&) override {}
    void AddLogEntries(const QStringList&) override {}
};

struct Tally {
    int within = 0, points = 0, jobs = 0;
    int scaled = 0; // jobs whose locates' residuals scaled the model
    double Fraction() const { return points ? double(within) / points : 0.0; }
};

void EnsureApplication() {
    static int argc = 1;
    static char name[] = "test_uncertainty_calibration";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

// The true thickness along each point's nominal normal through its nominal.
std::vector<double> TrueThickness(SimServer& sim, const ThicknessAnalysis& analysis) {
    QJsonArray along;
    for (const ThicknessItem* item : analysis.items)
        along.append(
            QJsonObject{{"point", QJsonArray{item->nominal.x, item->nominal.y, item->nominal.z}},
                        {"normal", QJsonArray{item->direction.x, item->direction.y, item->direction.z}}});
    const SimOutcome truth = sim.Instrument().Execute("sim.Truth", {{"points", along}});
    std::vector<double> result;
    for (const QJsonValue& v : truth.fields.value("points").toArray())
        result.push_back(v.toObject().value("thickness").toDouble(std::nan("")));
    return result;
}

// One demo job on a simulator of its own seed, its instrument `noise` times as noisy as stated;
// the station keeps the stated model. Adds its points to `tally`.
void RunJob(quint64 seed, double noise, Tally& tally) {
    SimScene scene = SimDemo::BuildScene();
    scene.seed = seed;
    scene.timeScale = 0;
    scene.rangeSigma *= noise;
    scene.spotSigma *= noise;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path() + "/root/";
    SimServer sim(scene);
    QString error;
    ASSERT_TRUE(sim.Listen(QHostAddress::LocalHost, 0, error)) << error.toStdString();
    ASSERT_TRUE(SimDemo::Write(dir.path() + "/demo", error, root, sim.Port())) << error.toStdString();
    CRadar radar;
    ASSERT_EQ(radar.Connect("127.0.0.1", sim.Port()), 1) << radar.LastError().toStdString();
    RadarInstrument instrument(&radar);
    const JobPaths paths(JobFields{root, root, SimDemo::kPart, "S1", SimDemo::kTool});
    const QueltSettings settings;
    NoLog log;

    // A phase as the station runs it: the locate from the tool definition's nominals (judged by the
    // settings), then the scan of the drive file's points from
    // the fitted transform.
    const auto phase = [&](bool imlPhase, LocateFit& locate, ScanPointList& points,
                           const ScanPointList* iml) {
        ASSERT_TRUE(locate.points.loadNominals(paths.toolingBallDefinitionFile()));
        locate.locateTransform = scene.instrumentToTool; // aims only: the fit is the balls' own
        const BallRun balls{.instrument = instrument,
                            .qualityThreshold = settings.locateQualityThreshold,
                            .radius = settings.locateToolingBallDiameter / 2.0,
                            .log = &log};
        ASSERT_TRUE(MeasureLocateBalls(locate, balls));
        ASSERT_EQ(locate.Evaluate(settings, false, &log).outcome, LocateVerdict::Outcome::Accepted);
        ASSERT_TRUE(points.loadDriveFile(paths.ScanDriveFile()));
        ScanPass pass(points);
        pass.Run({.instrument = instrument,
                  .settings = settings,
                  .instrumentToPart = locate.locateTransform,
                  .imlPhase = imlPhase,
                  .log = &log,
                  .imlPoints = iml});
    };
    LocateFit imlLocate, toolLocate;
    ScanPointList iml, tool;
    phase(true, imlLocate, iml, nullptr);
    if (::testing::Test::HasFatalFailure())
        return;
    ASSERT_TRUE(sim.Instrument().Execute("sim.SetPartPresent", {{"present", false}}).ok);
    phase(false, toolLocate, tool, &iml);
    if (::testing::Test::HasFatalFailure())
        return;
    ASSERT_TRUE(sim.Instrument().Execute("sim.SetPartPresent", {{"present", true}}).ok);

    ThicknessAnalysis analysis;
    analysis.computeThickness(iml, tool, settings.filmThickness);
    ThicknessUncertainty uncertainty;
    ASSERT_TRUE(uncertainty.Compute(analysis, iml, tool, imlLocate.points, toolLocate.points, settings,
                                    ErrorModel(), error))
        << error.toStdString();
    tally.scaled += uncertainty.residualCheck.scale > 1.0 ? 1 : 0;
    const std::vector<double> truth = TrueThickness(sim, analysis);
    ASSERT_EQ(truth.size(), size_t(analysis.items.GetSize()));
    for (int i = 0; i < analysis.items.GetSize(); ++i) {
        const ThicknessItem& item = *analysis.items.GetAt(i);
        if (!item.BothValid())
            continue;
        ASSERT_FALSE(std::isnan(truth[size_t(i)])) << item.name.toStdString();
        const double U = uncertainty.points[size_t(i)].U;
        ASSERT_GT(U, 0.0);
        tally.within += std::fabs(item.measuredThickness - truth[size_t(i)]) <= U ? 1 : 0;
        ++tally.points;
    }
    ++tally.jobs;
    radar.Disconnect();
}

class UncertaintyCalibration : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureApplication();
        TimeScale::Set(0);
        StopNow = false;
    }
    // 24 jobs, seeds 1001 to 1024.
    static Tally Run(double noise) {
        Tally tally;
        for (quint64 seed = 1001; seed <= 1024; ++seed) {
            RunJob(seed, noise, tally);
            if (HasFatalFailure())
                break;
        }
        std::printf("noise x%.0f: %d of %d points in %d jobs within U of the truth: %.1f %% (the locates' "
                    "residuals scaled the model in %d jobs)\n",
                    noise, tally.within, tally.points, tally.jobs, 100.0 * tally.Fraction(), tally.scaled);
        return tally;
    }
};

TEST_F(UncertaintyCalibration, WithTheStatedNoiseUCoversTheTruthAsACalibratedUncertaintyShould) {
    const Tally tally = Run(1.0);
    ASSERT_EQ(tally.jobs, 24);
    ASSERT_GT(tally.points, 24 * 50);
    EXPECT_GE(tally.Fraction(), 0.90);
    EXPECT_LE(tally.Fraction(), 0.99);
}

TEST_F(UncertaintyCalibration, WithTwiceTheNoiseTheOldModelNoLongerCoversTheTruth) {
    const Tally tally = Run(2.0);
    ASSERT_EQ(tally.jobs, 24);
    ASSERT_GT(tally.points, 24 * 40);
    EXPECT_LT(tally.Fraction(), 0.85);
}

} // namespace
