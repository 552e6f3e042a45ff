// The faults the measuring steps are tested with, on the demo scene, as the instrument answers them.
#include "SimDemo.h"
#include "SimTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {
class SimFaults : public ::testing::Test {
protected:
    void SetUp() override {
        scene = SimDemo::BuildScene();
        scene.timeScale = 0;
        inst = std::make_unique<SimInstrument>(scene);
        for (const SimDemo::DrivePoint& p : SimDemo::DrivePoints(scene))
            if (p.name == "C22" || p.name == "A11")
                (p.name == "C22" ? c22 : a11) = p;
    }
    void Inject(const char* json) {
        const SimOutcome o = Complete("sim.InjectFault", {{"fault", QJsonDocument::fromJson(json).object()}});
        ASSERT_TRUE(o.ok) << json << ": " << o.reason.toStdString();
    }
    SimOutcome Complete(const char* op, const QJsonObject& params) { return ::Complete(*inst, op, params); }
    Transform InstrumentToTool() {
        Transform t;
        SimTransformJson::Read(Complete("sim.Truth", {}).fields.value("instrumentToTool"), t, error);
        return t;
    }
    // True centre of ball `i` in the tool frame, as it is now.
    Vector TrueCentre(int i) {
        return V(Complete("sim.Truth", {}).fields["balls"].toArray()[i].toObject()["centre"]);
    }
    // Measured centre of ball `i` in the tool frame (the pose is the true one).
    Vector MeasureBall(int i) {
        const Transform pose = InstrumentToTool();
        const SimOutcome o =
            Complete("MeasureToolingBallThere",
                     {{"reading", Json(XYZToRangeAzEl((!pose) * scene.balls[i].centre))}, {"radius", 0.25}});
        EXPECT_TRUE(o.ok) << o.reason.toStdString();
        return pose * RangeAzElToXYZ(ReadingOf(o));
    }
    // The IML surface point measured along the drive point's normal, in the tool frame.
    Vector MeasureSurface(const SimDemo::DrivePoint& p) {
        const Vector n = (p.iml - p.tool) / p.thickness;
        const Transform toInstrument = !scene.instrumentToTool;
        const SimOutcome o = Complete("MeasureSVI", {{"p1", Json(XYZToRangeAzEl(toInstrument * p.iml))},
                                                     {"p2", Json(XYZToRangeAzEl(toInstrument * (p.iml + n)))},
                                                     {"boxDim", 0.118},
                                                     {"stacking", 8},
                                                     {"numPts", 50}});
        EXPECT_TRUE(o.ok) << o.reason.toStdString();
        return scene.instrumentToTool * RangeAzElToXYZ(ReadingOf(o));
    }
    // Five times the stated repeatability of the surface point of `p` measured as above.
    double SurfaceBound(const SimDemo::DrivePoint& p) {
        const double range = ((!scene.instrumentToTool) * p.iml).Length();
        return 5 * inst->ErrorModel().SurfacePointSigma(range, SimDemo::PlannedIncidence(scene, p), 8, 50);
    }
    double BallBound(int i) {
        const double range = ((!scene.instrumentToTool) * scene.balls[i].centre).Length();
        return 5 * inst->ErrorModel().BallCentreSigma(range, scene.balls[i].noiseFactor).across;
    }

    SimScene scene;
    std::unique_ptr<SimInstrument> inst;
    SimDemo::DrivePoint c22, a11;
    QString error;
};
} // namespace

TEST_F(SimFaults, TransientBiasMakesReadingsWrongAndTheNextOneTrue) {
    // Ball TB3 twice 0.02 in further along the beam, then true again; the other balls never.
    Inject(R"({"kind":"bias","balls":["TB3"],"offset":0.02,"times":2})");
    const Vector eye = InstrumentToTool().GetTranslation();
    Vector beam = scene.balls[2].centre - eye;
    beam.Normalize();
    EXPECT_LT(MeasureBall(0).Distance(scene.balls[0].centre), BallBound(0));
    for (int reading = 1; reading <= 2; ++reading)
        EXPECT_LT(MeasureBall(2).Distance(scene.balls[2].centre + beam * 0.02), BallBound(2)) << reading;
    EXPECT_LT(MeasureBall(2).Distance(scene.balls[2].centre), BallBound(2));

    // At a surface point (once by default): that point reads wrong once, then true; A11 is not touched.
    const QString atPoint = QString(R"({"kind":"bias","points":[[%1,%2,%3]],"offset":-0.03})")
                                .arg(c22.iml.x, 0, 'f', 6)
                                .arg(c22.iml.y, 0, 'f', 6)
                                .arg(c22.iml.z, 0, 'f', 6);
    Inject(atPoint.toUtf8().constData());
    const Vector n = (c22.iml - c22.tool) / c22.thickness;
    const double trueAlong =
        scene.thickness.True(c22.tool.x, c22.tool.y) - c22.thickness + scene.filmThickness;
    EXPECT_NEAR((MeasureSurface(a11) - a11.iml).Dot((a11.iml - a11.tool) / a11.thickness),
                scene.thickness.True(a11.tool.x, a11.tool.y) - a11.thickness + scene.filmThickness,
                SurfaceBound(a11));
    // -0.03 in along the beam: nearer the instrument, which is up the normal by 0.03 cos(incidence).
    Vector towardPoint = c22.iml - eye;
    towardPoint.Normalize();
    const double along = -0.03 * towardPoint.Dot(n);
    EXPECT_NEAR((MeasureSurface(c22) - c22.iml).Dot(n), trueAlong + along, SurfaceBound(c22));
    EXPECT_NEAR((MeasureSurface(c22) - c22.iml).Dot(n), trueAlong, SurfaceBound(c22));

    // Anywhere: the next reading, whatever it measures.
    Inject(R"({"kind":"bias","offset":0.05})");
    Vector towardBall = scene.balls[7].centre - eye;
    towardBall.Normalize();
    EXPECT_LT(MeasureBall(7).Distance(scene.balls[7].centre + towardBall * 0.05), BallBound(7));
    EXPECT_LT(MeasureBall(7).Distance(scene.balls[7].centre), BallBound(7));
}

TEST_F(SimFaults, ABallMovesFromAGivenMeasurementOfItOn) {
    Inject(R"({"kind":"ballMoved","ball":"TB6","offset":[0.003,-0.002,0.001],"after":1})");
    const Vector moved = scene.balls[5].centre + Vector(0.003, -0.002, 0.001);
    EXPECT_LT(MeasureBall(0).Distance(scene.balls[0].centre), BallBound(0)); // other balls do not count
    EXPECT_LT(TrueCentre(5).Distance(scene.balls[5].centre), 1e-12);
    EXPECT_LT(MeasureBall(5).Distance(scene.balls[5].centre), BallBound(5));
    EXPECT_LT(TrueCentre(5).Distance(moved), 1e-12); // the truth follows the ball
    EXPECT_LT(MeasureBall(5).Distance(moved), BallBound(5));
    EXPECT_LT(MeasureBall(5).Distance(moved), BallBound(5));
    EXPECT_LT(MeasureBall(0).Distance(scene.balls[0].centre), BallBound(0));

    const SimOutcome unknown = Complete(
        "sim.InjectFault", {{"kind", "ballMoved"}, {"ball", "TB99"}, {"offset", Json(Vector(1, 0, 0))}});
    EXPECT_FALSE(unknown.ok);
    EXPECT_TRUE(unknown.reason.contains("TB99")) << unknown.reason.toStdString();
}

TEST_F(SimFaults, FlipTestDifferenceComesOutExactlyAsGiven) {
    const Vector ball = XYZToRangeAzEl((!scene.instrumentToTool) * scene.balls[1].centre);
    ASSERT_TRUE(Complete("SetPosition", {{"reading", Json(ball)}}).ok);
    Inject(R"({"kind":"flipOutOfTolerance","difference":[0.001,-0.00125,0.00125],"times":1})");
    SimOutcome flip = Complete("OpCheckFlipTest", {});
    ASSERT_TRUE(flip.ok) << flip.reason.toStdString();
    Vector difference, front, back;
    ASSERT_TRUE(ZelJson::ReadVector(flip.fields["difference"], difference));
    EXPECT_EQ(difference, Vector(0.001, -0.00125, 0.00125)); // to the last digit, to hit a limit
    front = V(flip.fields["front"].toObject()["reading"]);
    back = V(flip.fields["back"].toObject()["reading"]);
    EXPECT_LT((front - back - difference).Length(), 1e-9);
    // Spent: the next flip test is a healthy instrument's.
    flip = Complete("OpCheckFlipTest", {});
    ASSERT_TRUE(ZelJson::ReadVector(flip.fields["difference"], difference));
    EXPECT_LT(std::fabs(difference.x), 0.001);
    EXPECT_LT(std::fabs(difference.y), 0.00125);
    // Without a difference the fault keeps its coarse disagreement.
    Inject(R"({"kind":"flipOutOfTolerance","times":1})");
    ASSERT_TRUE(ZelJson::ReadVector(Complete("OpCheckFlipTest", {}).fields["difference"], difference));
    EXPECT_GT(std::fabs(difference.x), 0.003);
}

TEST_F(SimFaults, DriftFaultsCountDownEachOnItsOwn) {
    Inject(R"({"kind":"drift","after":2,"transform":{"translation":[0.01,0,0]}})");
    Inject(R"({"kind":"drift","after":3,"transform":{"translation":[0,0.02,0]}})");
    const Vector start = InstrumentToTool().GetTranslation();
    const struct {
        Vector moved;
    } afterMeasurement[] = {{{0, 0, 0}}, {{0.01, 0, 0}}, {{0.01, 0.02, 0}}, {{0.01, 0.02, 0}}};
    for (size_t m = 0; m < std::size(afterMeasurement); ++m) {
        MeasureSurface(a11);
        EXPECT_LT(InstrumentToTool().GetTranslation().Distance(start + afterMeasurement[m].moved), 1e-12)
            << "after measurement " << m + 1;
    }
    EXPECT_EQ(Complete("sim.Scene", {}).fields["scene"].toObject()["faults"].toArray().size(), 0);
}
