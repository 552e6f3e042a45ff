// The measuring errors against the model stated in sim/PROTOCOL.md: repeatability of a surface point
// and of a ball centre, quality, and what they mean for the drift check of the demo tool.
#include "SimDemo.h"
#include "SimTestSupport.h"

#include <QJsonArray>
#include <cmath>
#include <gtest/gtest.h>
#include <iostream>

namespace {
double QualityOf(const SimOutcome& o) {
    return o.fields.value("measurement").toObject().value("quality").toDouble();
}

struct Spread {
    double mean = 0, sigma = 0;
};
Spread SpreadOf(const std::vector<double>& values) {
    Spread s;
    for (double v : values)
        s.mean += v / values.size();
    for (double v : values)
        s.sigma += (v - s.mean) * (v - s.mean) / (values.size() - 1);
    s.sigma = std::sqrt(s.sigma);
    return s;
}

// A bare tool plane through the origin tilted about Y by `incidenceDeg`, seen from `range` straight
// above: the beam meets it at that incidence.
SimScene PlaneScene(double range, double incidenceDeg) {
    SimScene s;
    s.seed = 11;
    s.timeScale = 0;
    s.tool.rect = {-20, 20, -20, 20};
    s.tool.sx = std::tan(incidenceDeg * M_PI / 180.0);
    s.partPresent = false;
    s.instrumentToTool = Transform::FromEulerXYZ(0, 90, 0, Vector(0, 0, range));
    s.balls = {{"B1", Vector(15, 15, 1.0), 0.25, 1.0, 0.0}, {"B2", Vector(-15, 15, 1.0), 0.25, 2.0, 0.0}};
    return s;
}

// A relative spread estimated from n samples is off by 1/sqrt(2(n-1)) (one standard deviation);
// the bounds below allow four of those.
constexpr int kSamples = 400;
const double kSpreadTolerance = 4.0 / std::sqrt(2.0 * (kSamples - 1));
} // namespace

TEST(SimErrorModel, SurfacePointRepeatabilityFollowsTheStatedModel) {
    // Rows of the table in sim/PROTOCOL.md: figure = sigma along the normal, inches.
    const struct {
        double range, incidence;
        int stacking, points;
        double figure;
    } rows[] = {
        {100, 0, 8, 50, 0.000154}, {100, 0, 4, 25, 0.000233},  {100, 0, 1, 25, 0.000312},
        {100, 0, 8, 9, 0.000362},  {100, 30, 8, 50, 0.000177}, {100, 55, 8, 50, 0.000268},
        {50, 0, 8, 50, 0.000077},  {150, 45, 4, 50, 0.000350}, {100, 0, 8, 20000, 0.0000077},
    };
    for (const auto& row : rows) {
        SimInstrument inst(PlaneScene(row.range, row.incidence));
        const Transform toInstrument = !inst.Scene().instrumentToTool;
        const Vector n = inst.Scene().tool.Normal(0, 0);
        const QJsonObject params{{"p1", Json(XYZToRangeAzEl(toInstrument * Vector(0, 0, 0)))},
                                 {"p2", Json(XYZToRangeAzEl(toInstrument * n))},
                                 {"boxDim", 0.118},
                                 {"stacking", row.stacking},
                                 {"numPts", row.points}};
        std::vector<double> errors;
        for (int i = 0; i < kSamples; ++i) {
            const SimOutcome o = Complete(inst, "MeasureSVI", params);
            ASSERT_TRUE(o.ok) << o.reason.toStdString();
            errors.push_back((inst.Scene().instrumentToTool * RangeAzElToXYZ(ReadingOf(o))).Dot(n));
        }
        const Spread spread = SpreadOf(errors);
        const double stated =
            inst.ErrorModel().SurfacePointSigma(row.range, row.incidence, row.stacking, row.points);
        const std::string where = QString("range %1, incidence %2, stacking %3, points %4")
                                      .arg(row.range)
                                      .arg(row.incidence)
                                      .arg(row.stacking)
                                      .arg(row.points)
                                      .toStdString();
        EXPECT_NEAR(stated, row.figure, 0.006 * row.figure) << where; // the figure is rounded
        EXPECT_NEAR(spread.sigma, stated, kSpreadTolerance * stated) << where;
        EXPECT_NEAR(spread.mean, 0.0, 4.0 * stated / std::sqrt(double(kSamples))) << where; // no bias
    }
}

TEST(SimErrorModel, BallCentreRepeatabilityIsThatOfTheSphereFit) {
    // Per coordinate across and along the beam; figures of sim/PROTOCOL.md at 100 in for noise
    // factor 1, in proportion to range and noise factor.
    const double across100 = 0.000168, along100 = 0.0000847;
    for (double range : {50.0, 100.0, 150.0})
        for (int ball : {0, 1}) {
            SimInstrument inst(PlaneScene(range, 0));
            const SimBall& b = inst.Scene().balls[ball];
            const Vector truth = (!inst.Scene().instrumentToTool) * b.centre;
            Vector along = truth, across1 = along.Cross(Vector(0, 0, 1)), across2;
            along.Normalize();
            across1.Normalize();
            across2 = along.Cross(across1);
            std::vector<double> a, c1, c2;
            for (int i = 0; i < kSamples; ++i) {
                const SimOutcome o = Complete(inst, "MeasureToolingBallThere",
                                              {{"reading", Json(XYZToRangeAzEl(truth))}, {"radius", 0.25}});
                ASSERT_TRUE(o.ok) << o.reason.toStdString();
                const Vector error = RangeAzElToXYZ(ReadingOf(o)) - truth;
                a.push_back(error.Dot(along));
                c1.push_back(error.Dot(across1));
                c2.push_back(error.Dot(across2));
            }
            const double scale = truth.Length() / 100.0 * b.noiseFactor;
            const SimErrorModel::BallSigma stated =
                inst.ErrorModel().BallCentreSigma(truth.Length(), b.noiseFactor);
            const std::string where =
                QString("range %1, noise factor %2").arg(truth.Length()).arg(b.noiseFactor).toStdString();
            EXPECT_NEAR(stated.across, across100 * scale, 0.006 * across100 * scale) << where;
            EXPECT_NEAR(stated.along, along100 * scale, 0.006 * along100 * scale) << where;
            // The asymptotic figures hold for the fit of a real spread of shots to within a few percent.
            const double fitTolerance = kSpreadTolerance + 0.05;
            EXPECT_NEAR(SpreadOf(a).sigma, stated.along, fitTolerance * stated.along) << where;
            EXPECT_NEAR(SpreadOf(c1).sigma, stated.across, fitTolerance * stated.across) << where;
            EXPECT_NEAR(SpreadOf(c2).sigma, stated.across, fitTolerance * stated.across) << where;
            for (const std::vector<double>* v : {&a, &c1, &c2})
                EXPECT_NEAR(SpreadOf(*v).mean, 0.0, 4.0 * stated.across / std::sqrt(double(kSamples)))
                    << where;
        }
}

TEST(SimErrorModel, QualityFallsWithIncidenceAndWithMissingReturns) {
    SimScene s = PlaneScene(100, 0);
    s.qualitySigma = 0;
    const double full = s.qualityMax;
    // At the tool's edge half of the box finds nothing to return from.
    const struct {
        double x, incidence, expected;
    } cases[] = {{0, 0, full},
                 {0, 55.2, 70.0}, // the demo's quality falls below the default threshold of 70 here
                 {20, 0, full * (0.7 + 0.3 * 0.5)}};
    for (const auto& c : cases) {
        s.tool.sx = std::tan(c.incidence * M_PI / 180.0);
        s.instrumentToTool = Transform::FromEulerXYZ(0, 90, 0, Vector(c.x, 0, 100 + s.tool.sx * c.x));
        SimInstrument inst(s);
        const Transform toInstrument = !s.instrumentToTool;
        const Vector p = s.tool.PointAt(c.x - 1e-9, 0), n = s.tool.Normal(c.x, 0);
        const SimOutcome o = Complete(inst, "MeasureSVI",
                                      {{"p1", Json(XYZToRangeAzEl(toInstrument * p))},
                                       {"p2", Json(XYZToRangeAzEl(toInstrument * (p + n)))},
                                       {"boxDim", 0.118},
                                       {"stacking", 8},
                                       {"numPts", 50}});
        ASSERT_TRUE(o.ok) << o.reason.toStdString();
        EXPECT_NEAR(QualityOf(o), c.expected, 0.05 * (full - 70.0))
            << "x " << c.x << ", incidence " << c.incidence;
    }
}

TEST(SimErrorModel, DriftCheckOfTheUnmovedDemoToolPassesAtLeast99TimesIn100) {
    SimScene scene = SimDemo::BuildScene();
    scene.timeScale = 0;
    SimInstrument inst(scene);
    const int balls = static_cast<int>(scene.balls.size());
    // Default settings: Drift Failure Limit 0.0015 in, Drift Warning Limit 0.001 in, and more than
    // 15 % of the balls (plus a half) above the warning limit fails.
    const double failureLimit = 0.0015, warningLimit = 0.001, allowedAboveWarning = 0.15 * balls + 0.5;
    constexpr int kRounds = 1000;
    int failedRounds = 0;
    std::vector<double> sumSquares(balls, 0.0);
    int noisyBallFailures = 0;
    for (int round = 0; round < kRounds; ++round) {
        double maxDrift = 0;
        int aboveWarning = 0;
        for (int i = 0; i < balls; ++i) {
            const QJsonObject there{
                {"reading", Json(XYZToRangeAzEl((!scene.instrumentToTool) * scene.balls[i].centre))},
                {"radius", 0.25}};
            const SimOutcome first = Complete(inst, "MeasureToolingBallThere", there);
            const SimOutcome second = Complete(inst, "MeasureToolingBallThere", there);
            ASSERT_TRUE(first.ok && second.ok);
            const double drift = RangeAzElToXYZ(ReadingOf(first)).Distance(RangeAzElToXYZ(ReadingOf(second)));
            maxDrift = std::max(maxDrift, drift);
            aboveWarning += drift > warningLimit;
            sumSquares[i] += drift * drift;
            if (scene.balls[i].noiseFactor > 1 && drift > failureLimit)
                ++noisyBallFailures;
        }
        failedRounds += maxDrift > failureLimit || aboveWarning > allowedAboveWarning;
    }
    std::cout << "drift check false alarms on the demo tool: " << failedRounds << " of " << kRounds << "\n";
    EXPECT_LE(failedRounds, kRounds / 100);
    // TB5 stays the noisy one, yet on its own it stays inside the failure limit.
    for (int i = 0; i < balls; ++i) {
        if (i != 4) {
            EXPECT_LT(sumSquares[i], sumSquares[4]) << scene.balls[i].name.toStdString();
        }
    }
    EXPECT_EQ(scene.balls[4].name, "TB5");
    EXPECT_LE(noisyBallFailures, kRounds / 100);
}
