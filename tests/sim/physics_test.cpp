// The simulated physics against answers known by construction: a flat tool, a part of known
// thickness, balls at known places.
#include "SimTestSupport.h"
#include "SimWorld.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>
#include <gtest/gtest.h>

namespace {
// Flat tool at z = 0 over 40 x 40 in, a part of 0.25 in over its middle, instrument 50 in above the
// origin looking down (its +X axis is the tool's -Z), one ball.
SimScene FlatScene() {
    SimScene s;
    s.seed = 5;
    s.timeScale = 0;
    s.tool.rect = {-20, 20, -20, 20};
    s.partPresent = true;
    s.partRect = {-10, 10, -10, 10};
    s.thickness.nominal = 0.25;
    s.instrumentToTool = Transform::FromEulerXYZ(0, 90, 0, Vector(0, 0, 50));
    s.balls = {{"B1", Vector(15, 15, 1.0), 0.25, 1.0, 0.0}};
    return s;
}
} // namespace

TEST(SimWorld, RaysFindTheSurfaceInViewAndTheBalls) {
    SimScene s = FlatScene();
    SimWorld world(s);
    SimHit h = world.CastRay(Vector(0, 0, 50), Vector(0, 0, -1), 0, 100, true);
    ASSERT_TRUE(h.hit);
    EXPECT_NEAR(h.distance, 50 - 0.25 - s.filmThickness, 1e-7); // on the release film over the part
    EXPECT_TRUE(h.onPart);
    h = world.CastRay(Vector(15, 0, 50), Vector(0, 0, -1), 0, 100, true);
    ASSERT_TRUE(h.hit);
    EXPECT_NEAR(h.distance, 50.0, 1e-7); // beside the part: the tool
    EXPECT_FALSE(h.onPart);
    h = world.CastRay(Vector(15, 15, 50), Vector(0, 0, -1), 0, 100, true);
    ASSERT_TRUE(h.hit);
    EXPECT_EQ(h.ball, 0);
    EXPECT_NEAR(h.distance, 50 - 1.25, 1e-9);
    EXPECT_FALSE(world.CastRay(Vector(30, 0, 50), Vector(0, 0, -1), 0, 100, true).hit); // off the tool
    s.partPresent = false;
    h = world.CastRay(Vector(0, 0, 50), Vector(0, 0, -1), 0, 100, false);
    ASSERT_TRUE(h.hit);
    EXPECT_NEAR(h.distance, 50.0, 1e-7);
}

TEST(SimWorld, InnerSurfaceAndFilmLieAlongTheNormalOfATiltedTool) {
    SimScene s = FlatScene();
    s.tool.sx = 0.3; // tilted about Y
    SimWorld world(s);
    const Vector toolPoint = s.tool.PointAt(2, 3);
    const Vector n = s.tool.Normal(2, 3);
    Vector inner, seen, tool;
    ASSERT_TRUE(world.CrossSegment(toolPoint - n, toolPoint + n, inner, SimLayer::Inner));
    EXPECT_NEAR((inner - toolPoint).Dot(n), 0.25, 1e-6);
    ASSERT_TRUE(world.CrossSegment(toolPoint - n, toolPoint + n, seen));
    EXPECT_NEAR((seen - toolPoint).Dot(n), 0.25 + s.filmThickness, 1e-6);
    // Without the part the instrument sees the bare tool, and the part's surfaces keep their place.
    s.partPresent = false;
    ASSERT_TRUE(world.CrossSegment(toolPoint - n, toolPoint + n, seen));
    EXPECT_NEAR((seen - toolPoint).Dot(n), 0.0, 1e-6);
    ASSERT_TRUE(world.CrossSegment(toolPoint - n, toolPoint + n, inner, SimLayer::Inner));
    EXPECT_NEAR((inner - toolPoint).Dot(n), 0.25, 1e-6);
    // Beside the part there is no inner surface, only the tool.
    const Vector beside = s.tool.PointAt(15, 3);
    EXPECT_FALSE(world.CrossSegment(beside - n, beside + n, inner, SimLayer::Inner));
    ASSERT_TRUE(world.CrossSegment(beside - n, beside + n, tool, SimLayer::Tool));
    EXPECT_LT(tool.Distance(beside), 1e-6);
}

TEST(SimInstrument, SviFindsThePartWhenOnAndTheToolWhenOff) {
    SimScene s = FlatScene();
    s.rangeSigma = 0.0004;
    SimInstrument inst(s);
    const Transform toInst = !s.instrumentToTool;
    const Vector p1 = XYZToRangeAzEl(toInst * Vector(1, 2, 0)), p2 = XYZToRangeAzEl(toInst * Vector(1, 2, 1));
    const QJsonObject params{
        {"p1", Json(p1)}, {"p2", Json(p2)}, {"boxDim", 0.118}, {"stacking", 4}, {"numPts", 25}};
    SimOutcome on = inst.Execute("MeasureSVI", params);
    ASSERT_TRUE(on.ok) << on.reason.toStdString();
    // The film's outer face, 0.25 in of part and the film above the tool; the bound is five times the
    // stated repeatability of one point (50 in, head-on, stacking 4, 25 points: 0.00012 in).
    const Vector partPoint = s.instrumentToTool * RangeAzElToXYZ(ReadingOf(on));
    EXPECT_NEAR(partPoint.z, 0.25 + s.filmThickness, 0.001);
    EXPECT_NEAR(partPoint.x, 1.0, 0.001);
    EXPECT_NEAR(partPoint.y, 2.0, 0.001);
    EXPECT_GT(on.fields.value("measurement").toObject().value("quality").toDouble(), 90.0); // head-on

    inst.Execute("sim.SetPartPresent", {{"present", false}});
    SimOutcome off = inst.Execute("MeasureSVI", params);
    ASSERT_TRUE(off.ok) << off.reason.toStdString();
    EXPECT_NEAR((s.instrumentToTool * RangeAzElToXYZ(ReadingOf(off))).z, 0.0, 0.001);

    // The line ends 2 in above the tool: with a box of 0.1 nothing lies in range.
    const Vector high1 = XYZToRangeAzEl(toInst * Vector(1, 2, 2)),
                 high2 = XYZToRangeAzEl(toInst * Vector(1, 2, 3));
    SimOutcome none = inst.Execute(
        "MeasureSVI",
        {{"p1", Json(high1)}, {"p2", Json(high2)}, {"boxDim", 0.1}, {"stacking", 1}, {"numPts", 4}});
    EXPECT_FALSE(none.ok);
    EXPECT_TRUE(none.reason.contains("no surface in range"));
}

TEST(SimInstrument, QualityFallsWithIncidence) {
    SimScene s = FlatScene();
    s.qualitySigma = 0;
    s.partPresent = false;
    auto qualityAt = [&](double tiltDeg) {
        s.tool.sx = std::tan(tiltDeg * M_PI / 180.0);
        SimInstrument inst(s);
        const Transform toInst = !s.instrumentToTool;
        const Vector n = s.tool.Normal(0, 0);
        const SimOutcome o =
            inst.Execute("MeasureSVI", {{"p1", Json(XYZToRangeAzEl(toInst * Vector(0, 0, 0)))},
                                        {"p2", Json(XYZToRangeAzEl(toInst * n))},
                                        {"boxDim", 0.05},
                                        {"stacking", 1},
                                        {"numPts", 9}});
        EXPECT_TRUE(o.ok) << tiltDeg << ": " << o.reason.toStdString();
        return o.fields.value("measurement").toObject().value("quality").toDouble();
    };
    const double q0 = qualityAt(0), q30 = qualityAt(30), q60 = qualityAt(60);
    EXPECT_GT(q0, q30);
    EXPECT_GT(q30, q60);
    EXPECT_NEAR(q60, s.qualityMax * std::pow(0.5, s.qualityExponent), 1.0);
}

TEST(SimInstrument, BallsAreFoundHereOnlyUnderTheBeamAndThereOnlyNearTheExpectedCentre) {
    SimScene s = FlatScene();
    SimInstrument inst(s);
    const Vector truth = XYZToRangeAzEl((!s.instrumentToTool) * s.balls[0].centre);
    EXPECT_FALSE(inst.Execute("MeasureToolingBallHere", {{"radius", 0.25}}).ok); // aimed at the middle
    SimOutcome there = inst.Execute("MeasureToolingBallThere",
                                    {{"reading", Json(truth + Vector(0, 0.5, 0))}, {"radius", 0.25}});
    ASSERT_TRUE(there.ok) << there.reason.toStdString();
    EXPECT_LT(RangeAzElToXYZ(ReadingOf(there)).Distance(RangeAzElToXYZ(truth)), 0.005);
    inst.Delivered(there); // the beam is now on the ball
    SimOutcome here = inst.Execute("MeasureToolingBallHere", {{"radius", 0.25}});
    ASSERT_TRUE(here.ok) << here.reason.toStdString();
    // A sphere fitted with a radius 0.01 in too large puts the centre further along the beam by
    // 0.01 <cos>/<cos^2> over the 60-degree cap (1.286 times as much), within a few hundred-thousandths.
    SimOutcome wrongRadius = inst.Execute("MeasureToolingBallHere", {{"radius", 0.26}});
    ASSERT_TRUE(wrongRadius.ok);
    EXPECT_NEAR(ReadingOf(wrongRadius).x - truth.x, 0.01 * 1.2857, 0.0003);
    // 3 in away from any ball: nothing there.
    SimOutcome far = inst.Execute("MeasureToolingBallThere",
                                  {{"reading", Json(truth + Vector(0, 4, 0))}, {"radius", 0.25}});
    EXPECT_FALSE(far.ok);
}

TEST(SimInstrument, FaultsChangeWhatTheInstrumentDoes) {
    SimScene s = FlatScene();
    SimInstrument inst(s);
    const Vector truth = XYZToRangeAzEl((!s.instrumentToTool) * s.balls[0].centre);
    const QJsonObject there{{"reading", Json(truth)}, {"radius", 0.25}};
    auto inject = [&](const char* json) {
        SimOutcome o = inst.Execute("sim.InjectFault", {{"fault", QJsonDocument::fromJson(json).object()}});
        ASSERT_TRUE(o.ok) << json << ": " << o.reason.toStdString();
    };
    inject(R"({"kind":"measureFail","balls":["b1"],"times":1})");
    EXPECT_FALSE(Complete(inst, "MeasureToolingBallThere", there).ok);
    EXPECT_TRUE(Complete(inst, "MeasureToolingBallThere", there).ok); // once only

    inject(R"({"kind":"lowQuality","balls":["B1"],"quality":12})");
    EXPECT_DOUBLE_EQ(Complete(inst, "MeasureToolingBallThere", there)
                         .fields["measurement"]
                         .toObject()["quality"]
                         .toDouble(),
                     12);
    inst.Execute("sim.ClearFaults", {});

    inject(R"({"kind":"opCheckFail","op":"OpCheckSelfTest","mode":"values"})");
    SimOutcome self = Complete(inst, "OpCheckSelfTest", {});
    EXPECT_TRUE(self.ok);
    EXPECT_EQ(self.fields["PassedOverall"].toInt(), 0);
    inject(R"({"kind":"opCheckFail","op":"OpCheckLinearization"})");
    SimOutcome lin = Complete(inst, "OpCheckLinearization", {});
    EXPECT_FALSE(lin.ok);
    EXPECT_GT(lin.fields["linearity"].toDouble(), 10.0); // the record still comes with the failure
    ASSERT_TRUE(Complete(inst, "OpCheckFlipTest", {}).ok);
    inject(R"({"kind":"opCheckFail","op":"OpCheckFlipTest"})");
    SimOutcome flip = Complete(inst, "OpCheckFlipTest", {});
    EXPECT_FALSE(flip.ok);
    EXPECT_TRUE(flip.fields.contains("front"));

    inject(R"({"kind":"dropConnection","after":1})");
    EXPECT_FALSE(inst.Execute("GetPosition", {}).drop);
    EXPECT_TRUE(inst.Execute("GetPosition", {}).drop);
    EXPECT_FALSE(inst.Execute("GetPosition", {}).drop);

    SimOutcome bad =
        inst.Execute("sim.InjectFault", {{"fault", QJsonObject{{"kind", "drift"}, {"after", -2}}}});
    EXPECT_FALSE(bad.ok);

    // Moving the instrument 1 in along the tool's X moves what it sees 1 in the other way.
    ASSERT_TRUE(
        inst.Execute("sim.MoveInstrument", {{"transform", QJsonObject{{"translation", QJsonArray{1, 0, 0}}}}})
            .ok);
    const QJsonArray moved =
        inst.Execute("sim.Truth", {}).fields["balls"].toArray()[0].toObject()["reading"].toArray();
    const Vector seen = RangeAzElToXYZ(Vector(moved[0].toDouble(), moved[1].toDouble(), moved[2].toDouble()));
    EXPECT_LT(seen.Distance((!s.instrumentToTool) * (s.balls[0].centre - Vector(1, 0, 0))), 1e-9);
}

TEST(SimInstrument, ParametersAreCheckedAndNamed) {
    SimInstrument inst(FlatScene());
    const struct {
        const char* op;
        const char* params;
        const char* expected;
    } cases[] = {
        {"SetPosition", R"({"reading":[10,0,95]})", "elevation"},
        {"SetPosition", R"({"reading":[10,0]})", "reading"},
        {"SetPosition", R"({"reading":"x"})", "reading"},
        {"MeasureToolingBallHere", R"({"radius":"big"})", "radius"},
        {"MeasureToolingBallHere", R"({"radius":0})", "radius"},
        {"MeasureSVI", R"({"p1":[10,0,0],"p2":[10,0,0],"boxDim":1,"stacking":1,"numPts":1})", "same point"},
        {"MeasureSVI", R"({"p1":[10,0,0],"p2":[11,0,0],"boxDim":1,"stacking":0,"numPts":1})", "stacking"},
        {"MeasureSVI", R"({"p1":[10,0,0],"p2":[11,0,0],"boxDim":1,"stacking":1.5,"numPts":1})", "stacking"},
        {"SetRedLaserIntensity", R"({"value":101})", "0 to 100"},
        {"SetFocusLimits", R"({"min":5,"max":1})", "focus limits"},
        {"OpCheckLOSeparation", R"({"region":4})", "region"},
        {"Initialize", R"({"hardwareClass":3})", "hardware class 3"},
        {"Nonsense", R"({})", "unknown operation"},
    };
    for (const auto& c : cases) {
        const SimOutcome o = inst.Execute(c.op, QJsonDocument::fromJson(c.params).object());
        EXPECT_FALSE(o.ok) << c.op << c.params;
        EXPECT_TRUE(o.reason.contains(c.expected)) << c.op << c.params << " gave: " << o.reason.toStdString();
    }
    for (int cls : {0, 1, 2})
        EXPECT_TRUE(inst.Execute("Initialize", {{"hardwareClass", cls}}).ok);
}

TEST(SimInstrument, CameraFrameShowsTheBallUnderTheCrosshair) {
    SimScene s = FlatScene();
    SimInstrument inst(s);
    const Vector truth = XYZToRangeAzEl((!s.instrumentToTool) * s.balls[0].centre);
    SimOutcome aim = inst.Execute("SetPosition", {{"reading", Json(truth)}});
    inst.Delivered(aim);
    const QImage frame = inst.RenderFrame(160, 120);
    ASSERT_EQ(frame.size(), QSize(160, 120));
    // The ball, just off the crosshair's centre dot, is far brighter than the tool around it.
    EXPECT_GT(qGray(frame.pixel(80 - 6, 60 - 6)), qGray(frame.pixel(1, 1)) + 60);
}
