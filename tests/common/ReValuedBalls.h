#pragma once
// Whether a revaluation of the demo tool put its balls where the simulator truly has them, closer
// than the simulator's stated error model allows a measurement to miss (sim/PROTOCOL.md), and much
// closer than the tool's old definition had them, so that installing the old nominals unchanged
// (or any other file that moved no ball) fails.
//
// A revalued ball is its own measured centre carried by the registration; the station's locate
// transform drops out, because balls, targets and surface are all measured through it. Its error
// is the ball's measurement error plus the registration's error at the ball. The registration
// rests on four bracket targets measured as balls are (and on the surface, which only helps); at
// a ball between the brackets its error is no larger than one target's. Taking each centre's error
// as the root sum of its coordinates' variances (BallCentreSigma: across the beam twice, along it
// once), five times the root sum of the ball's and the worst target's is never reached by chance.

#include "SimDemo.h"
#include "SimErrorModel.h"
#include "points/LocPointList.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

// The bound for the ball `ball` of the demo scene `scene` (with its brackets).
inline double ReValuedBallBound(const SimScene& scene, const SimBall& ball) {
    const SimErrorModel model(scene, 0);
    const Vector instrument = scene.instrumentToTool * Vector();
    const auto spread = [&](const SimBall& b) {
        const SimErrorModel::BallSigma s =
            model.BallCentreSigma((b.centre - instrument).Length(), b.noiseFactor);
        return std::sqrt(2 * s.across * s.across + s.along * s.along);
    };
    double target = 0;
    for (const SimBall& t : SimDemo::Brackets(scene))
        target = std::max(target, spread(t));
    return 5 * std::hypot(spread(ball), target);
}

// Every ball of `installed` within its bound of the truth, and every ball of the old definition
// `old` more than three bounds away (so the check can tell a revaluation from none).
inline void ExpectRevaluedToTheTruth(const SimScene& scene, const LocPointList& old,
                                     const LocPointList& installed) {
    ASSERT_EQ(installed.GetSize(), old.GetSize());
    for (int i = 0; i < installed.GetSize(); ++i) {
        const LocPoint& ball = *installed.GetAt(i);
        EXPECT_EQ(ball.name, old.GetAt(i)->name);
        const auto truth = std::find_if(scene.balls.begin(), scene.balls.end(),
                                        [&](const SimBall& b) { return b.name == ball.name; });
        ASSERT_NE(truth, scene.balls.end()) << ball.name.toStdString();
        const double bound = ReValuedBallBound(scene, *truth);
        EXPECT_GT(old.GetAt(i)->nominal.Distance(truth->centre), 3 * bound) << ball.name.toStdString();
        EXPECT_LT(ball.nominal.Distance(truth->centre), bound)
            << ball.name.toStdString() << " installed " << ball.nominal.Distance(truth->centre)
            << " in from its true centre, old nominal " << old.GetAt(i)->nominal.Distance(truth->centre);
    }
}
