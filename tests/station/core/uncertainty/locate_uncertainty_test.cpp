// The locate's pose uncertainty against many noisy locates of a known pose: the spread of where a
// located point lands along its normal, and of the fit's residuals, is what the model predicts.

#include "points/LocPointList.h"
#include "uncertainty/ErrorModel.h"
#include "uncertainty/LocateUncertainty.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>

namespace {

// Eight balls around a tool 80 by 40 in, the instrument about 110 in off, turned.
class LocateUncertaintyTest : public ::testing::Test {
protected:
    void SetUp() override {
        truePose = Transform::FromEulerXYZ(12, -8, 30, Vector(20, -110, 35)); // instrument to part
        const Vector nominals[] = {{-40, -20, 0}, {40, -20, 1}, {40, 20, 0}, {-40, 20, 2},
                                   {0, -22, 3},   {0, 22, 0.5}, {-20, 0, 4}, {25, 5, 1.5}};
        int i = 0;
        for (const Vector& n : nominals) {
            auto* ball = new LocPoint;
            ball->name = QString("TB%1").arg(++i);
            ball->nominal = n;
            ball->status = LocPoint::kMeasured;
            exact.Add(ball);
        }
    }

    // The balls measured with the model's noise (across and along the beam), the nominals as
    // given plus `nominalError` (the same for every call with the same value).
    void Measure(LocPointList& balls, double noiseFactor, double nominalError = 0.0) {
        balls.clear();
        std::mt19937_64 nominalRng(99);
        std::normal_distribution<double> nominalNormal(0.0, 1.0); // its own: a distribution keeps draws
        const Transform toInstrument = !truePose;
        for (int i = 0; i < exact.GetSize(); ++i) {
            auto* ball = new LocPoint;
            ball->copyFrom(*exact.GetAt(i));
            const Vector centre = toInstrument * ball->nominal;
            Vector beam = centre;
            beam.Normalize();
            Vector a(-beam.y, beam.x, 0);
            a.Normalize();
            const Vector b(beam.y * a.z - beam.z * a.y, beam.z * a.x - beam.x * a.z,
                           beam.x * a.y - beam.y * a.x);
            const ErrorModel::BallSigma s = model.BallCentreSigma(centre.Length());
            ball->measured = centre + (a * normal(rng) * s.across + b * normal(rng) * s.across +
                                       beam * normal(rng) * s.along) *
                                          noiseFactor;
            ball->nominal = ball->nominal + Vector(nominalNormal(nominalRng), nominalNormal(nominalRng),
                                                   nominalNormal(nominalRng)) *
                                                nominalError;
            balls.Add(ball);
        }
    }

    ErrorModel model;
    Transform truePose;
    LocPointList exact;
    std::mt19937_64 rng{20261218};
    std::normal_distribution<double> normal{0.0, 1.0};
};

TEST_F(LocateUncertaintyTest, TheSpreadOfALocatedPointAlongItsNormalIsWhatTheFitsGeometryPredicts) {
    struct Case {
        Vector point, normal;
    };
    // At the balls' middle, at a far corner with a slanted normal, and well outside the balls.
    const Case cases[] = {
        {{0, 0, 1}, {0, 0, 1}}, {{38, 18, 0}, {0.3, -0.2, 0.93}}, {{90, -35, 4}, {0, 1, 0}}};
    constexpr int kTrials = 3000;
    LocPointList balls;
    Measure(balls, 1.0);
    const LocateUncertainty predicted = LocateUncertainty::Compute(balls, model);
    ASSERT_TRUE(predicted.solved);
    std::vector<double> sumSquares(std::size(cases), 0.0);
    double residuals = 0.0, expectedResiduals = 0.0;
    for (int trial = 0; trial < kTrials; ++trial) {
        Measure(balls, 1.0);
        const LocateUncertainty fit = LocateUncertainty::Compute(balls, model);
        ASSERT_TRUE(fit.solved);
        for (size_t c = 0; c < std::size(cases); ++c) {
            Vector n = cases[c].normal;
            n.Normalize();
            const Vector seen = (!truePose) * cases[c].point;
            const double shift = (fit.instrumentToPart * seen - cases[c].point).Dot(n);
            sumSquares[c] += shift * shift;
        }
        for (const LocateUncertainty::BallResidual& r : fit.residuals) {
            residuals += r.delta.Dot(r.delta);
            expectedResiduals += r.expected;
        }
    }
    for (size_t c = 0; c < std::size(cases); ++c) {
        Vector n = cases[c].normal;
        n.Normalize();
        const double model = predicted.Variance(predicted.At(cases[c].point, n));
        const double found = sumSquares[c] / kTrials;
        // 3000 trials estimate a variance within about 2.6 % (one sigma).
        EXPECT_NEAR(found / model, 1.0, 0.10)
            << "case " << c << ": found " << std::sqrt(found) << ", predicted " << std::sqrt(model);
    }
    EXPECT_NEAR(residuals / expectedResiduals, 1.0, 0.05);
    // Well outside the balls the rotation's lever arm makes it worse than at their middle.
    EXPECT_GT(predicted.Variance(predicted.At({90, -35, 4}, {0, 1, 0})),
              2 * predicted.Variance(predicted.At({0, 0, 1}, {0, 0, 1})));
}

// The nominals' own errors are the same in both locates and leave the thickness alone: they must
// not inflate it. Noise beyond the model must.
TEST_F(LocateUncertaintyTest, TheResidualCheckSeesNoiseBeyondTheModelButNotTheNominalsOwnErrors) {
    struct Case {
        double imlNoise, toolNoise, nominalError;
        bool scaled;
    };
    const Case cases[] = {{1, 1, 0.0, false}, {1, 1, 0.003, false}, {3, 3, 0.0, true}, {1, 4, 0.003, true}};
    for (const Case& c : cases) {
        LocPointList imlBalls, toolBalls;
        Measure(imlBalls, c.imlNoise, c.nominalError);
        Measure(toolBalls, c.toolNoise, c.nominalError);
        LocateUncertainty iml = LocateUncertainty::Compute(imlBalls, model);
        LocateUncertainty tool = LocateUncertainty::Compute(toolBalls, model);
        const double before = iml.Variance(iml.At({0, 0, 0}, {0, 0, 1}));
        if (c.nominalError > 0) {
            EXPECT_GT(iml.rms, 5 * std::sqrt(iml.residuals.front().expected))
                << "the nominals dominate each fit";
        }
        const LocateResidualCheck check = CheckLocatesAgainstResiduals(iml, tool);
        EXPECT_EQ(check.balls, 8);
        EXPECT_EQ(check.degrees, 18);
        EXPECT_EQ(check.scale > 1.0, c.scaled) << c.imlNoise << " " << c.toolNoise << " " << c.nominalError
                                               << ": ratio " << check.ratio << ", limit " << check.limit;
        EXPECT_DOUBLE_EQ(iml.Variance(iml.At({0, 0, 0}, {0, 0, 1})), before * check.scale);
        EXPECT_EQ(tool.varianceScale, check.scale);
        EXPECT_TRUE(check.Line().endsWith(c.scaled ? QString::asprintf("scaled by %.2f.", check.scale)
                                                   : QString("the error model holds.")))
            << check.Line().toStdString();
    }
}

TEST_F(LocateUncertaintyTest, BallsThatCannotBeFittedGiveNoLocate) {
    LocPointList balls;
    Measure(balls, 1.0);
    for (int i = 2; i < balls.GetSize(); ++i)
        balls.GetAt(i)->ignoreInFit = true;
    EXPECT_FALSE(LocateUncertainty::Compute(balls, model).solved) << "two balls used";
    balls.GetAt(2)->ignoreInFit = false;
    EXPECT_TRUE(LocateUncertainty::Compute(balls, model).solved);
    balls.GetAt(2)->status = LocPoint::kFailed;
    EXPECT_FALSE(LocateUncertainty::Compute(balls, model).solved) << "a failed ball is not used";
}

} // namespace
