// The truth a test compares the station with: the surfaces along a normal, the release film, the
// thickness, the pose and the balls; and the film as the instrument measures it.
#include "SimDemo.h"
#include "SimTestSupport.h"

#include <QJsonArray>
#include <cmath>
#include <gtest/gtest.h>
#include <map>

namespace {
// sim.Truth along one point's normal.
QJsonObject TruthAlong(SimInstrument& inst, const Vector& point, const Vector& normal) {
    const SimOutcome o =
        Complete(inst, "sim.Truth",
                 {{"points", QJsonArray{QJsonObject{{"point", Json(point)}, {"normal", Json(normal)}}}}});
    EXPECT_TRUE(o.ok) << o.reason.toStdString();
    return o.fields.value("points").toArray().at(0).toObject();
}

} // namespace

TEST(SimTruth, CrossingsAlongANormalAreTheSceneSurfaces) {
    // A tool tilted about Y with a part of a known thickness over its middle.
    SimScene s;
    s.timeScale = 0;
    s.tool.rect = {-20, 20, -20, 20};
    s.tool.sx = 0.3;
    s.partRect = {-10, 10, -10, 10};
    s.thickness.nominal = 0.27;
    s.instrumentToTool = Transform::FromEulerXYZ(0, 90, 0, Vector(0, 0, 50));
    SimInstrument inst(s);
    const Vector onPart = s.tool.PointAt(2, 3), beside = s.tool.PointAt(15, 3), n = s.tool.Normal(2, 3);
    const double thick = 0.27;

    // From the tool point and from a point above the part: the same crossings, nearest either way.
    for (const Vector& from : {onPart, onPart + n * 0.6}) {
        const QJsonObject t = TruthAlong(inst, from, n * 3.0); // any length of normal
        EXPECT_LT(V(t["tool"]).Distance(onPart), 1e-6);
        EXPECT_LT(V(t["inner"]).Distance(onPart + n * thick), 1e-6);
        EXPECT_LT(V(t["seen"]).Distance(onPart + n * (thick + s.filmThickness)), 1e-6);
        EXPECT_DOUBLE_EQ(t["film"].toDouble(), s.filmThickness);
        EXPECT_NEAR(t["thickness"].toDouble(), thick, 1e-6);
    }
    // Beside the part: only the tool, no film.
    QJsonObject t = TruthAlong(inst, beside, n);
    EXPECT_LT(V(t["tool"]).Distance(beside), 1e-6);
    EXPECT_TRUE(t["inner"].isNull());
    EXPECT_TRUE(t["thickness"].isNull());
    EXPECT_EQ(t["film"].toDouble(), 0.0);
    EXPECT_LT(V(t["seen"]).Distance(beside), 1e-6);
    // Part taken off: the instrument sees the tool; the part's truth stays for comparison.
    Complete(inst, "sim.SetPartPresent", {{"present", false}});
    t = TruthAlong(inst, onPart, n);
    EXPECT_LT(V(t["seen"]).Distance(onPart), 1e-6);
    EXPECT_NEAR(t["thickness"].toDouble(), thick, 1e-6);
    // Off the tool nothing is crossed.
    t = TruthAlong(inst, Vector(30, 0, 0), Vector(0, 0, 1));
    EXPECT_TRUE(t["tool"].isNull() && t["inner"].isNull() && t["seen"].isNull() && t["thickness"].isNull());

    const SimOutcome bad =
        Complete(inst, "sim.Truth",
                 {{"points", QJsonArray{QJsonObject{{"point", Json(onPart)}, {"normal", Json(Vector())}}}}});
    EXPECT_FALSE(bad.ok);
    EXPECT_TRUE(bad.reason.contains("points"));
}

TEST(SimTruth, GivesThePoseTheBallsAndTheThicknessThatTheDemoSpotsWerePlantedWith) {
    SimScene scene = SimDemo::BuildScene();
    scene.timeScale = 0;
    SimInstrument inst(scene);
    const SimOutcome truth = Complete(inst, "sim.Truth", {});
    Transform pose;
    QString error;
    ASSERT_TRUE(SimTransformJson::Read(truth.fields["instrumentToTool"], pose, error));
    const Vector probe(10, -20, 30);
    EXPECT_LT((pose * probe).Distance(scene.instrumentToTool * probe), 1e-9);
    const QJsonArray balls = truth.fields["balls"].toArray();
    ASSERT_EQ(balls.size(), static_cast<int>(scene.balls.size()));
    for (int i = 0; i < balls.size(); ++i) {
        const QJsonObject b = balls[i].toObject();
        EXPECT_EQ(b["name"].toString(), scene.balls[i].name);
        EXPECT_LT(V(b["centre"]).Distance(scene.balls[i].centre), 1e-12);
        EXPECT_LT((pose * RangeAzElToXYZ(V(b["reading"]))).Distance(scene.balls[i].centre), 1e-9);
    }

    // Along every drive point's normal the part is as thick as the map says, to within the height
    // field's approximation of a part following a curved tool (SimSurface.h).
    const std::map<QString, double> planted{{"B22", 0.034}, {"D12", -0.021}, {"E32", 0.029}};
    for (const SimDemo::DrivePoint& p : SimDemo::DrivePoints(scene)) {
        const QJsonObject t = TruthAlong(inst, p.tool, p.iml - p.tool);
        const double thickness = t["thickness"].toDouble(), excess = thickness - p.thickness;
        EXPECT_NEAR(thickness, scene.thickness.True(p.tool.x, p.tool.y), 0.00025) << p.name.toStdString();
        // Planted spots lie beyond the band by what was planted, give or take the part's gentle
        // waviness (0.004 and -0.003 in at its two crests); every other point lies inside it.
        const auto spot = planted.find(p.name);
        EXPECT_EQ(excess < p.lower || excess > p.upper, spot != planted.end()) << p.name.toStdString();
        if (spot != planted.end()) {
            EXPECT_NEAR(excess, spot->second, 0.007) << p.name.toStdString();
        }
    }
}

TEST(SimTruth, InnerReadingMinusToolReadingIsThicknessPlusFilm) {
    SimScene scene = SimDemo::BuildScene();
    scene.timeScale = 0;
    SimInstrument inst(scene);
    const Transform toInstrument = !scene.instrumentToTool;
    std::vector<SimDemo::DrivePoint> points;
    for (const SimDemo::DrivePoint& p : SimDemo::DrivePoints(scene))
        if (p.name == "A11" || p.name == "B22" || p.name == "D12" || p.name == "F33" || p.name == "H12")
            points.push_back(p);
    ASSERT_EQ(points.size(), 5u);
    auto measure = [&](const Vector& from, const Vector& n, double& incidence) {
        const SimOutcome o = Complete(inst, "MeasureSVI",
                                      {{"p1", Json(XYZToRangeAzEl(toInstrument * from))},
                                       {"p2", Json(XYZToRangeAzEl(toInstrument * (from + n)))},
                                       {"boxDim", 0.118},
                                       {"stacking", 8},
                                       {"numPts", 50}});
        EXPECT_TRUE(o.ok) << o.reason.toStdString();
        incidence = o.fields["incidence"].toDouble();
        return scene.instrumentToTool * RangeAzElToXYZ(V(o.fields["measurement"].toObject()["reading"]));
    };
    std::vector<Vector> inner(points.size());
    std::vector<double> innerSigma(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        const Vector n = (points[i].iml - points[i].tool) / points[i].thickness;
        double incidence = 0;
        inner[i] = measure(points[i].iml, n, incidence);
        innerSigma[i] =
            inst.ErrorModel().SurfacePointSigma((toInstrument * inner[i]).Length(), incidence, 8, 50);
    }
    Complete(inst, "sim.SetPartPresent", {{"present", false}});
    for (size_t i = 0; i < points.size(); ++i) {
        const SimDemo::DrivePoint& p = points[i];
        const Vector n = (p.iml - p.tool) / p.thickness;
        double incidence = 0;
        const Vector tool = measure(p.tool, n, incidence);
        const double toolSigma =
            inst.ErrorModel().SurfacePointSigma((toInstrument * tool).Length(), incidence, 8, 50);
        const QJsonObject t = TruthAlong(inst, p.tool, n);
        // Two independent points: five times their combined stated repeatability.
        EXPECT_NEAR((inner[i] - tool).Dot(n), t["thickness"].toDouble() + t["film"].toDouble(),
                    5 * std::hypot(innerSigma[i], toolSigma))
            << p.name.toStdString();
        EXPECT_DOUBLE_EQ(t["film"].toDouble(), 0.0028);
    }
}
