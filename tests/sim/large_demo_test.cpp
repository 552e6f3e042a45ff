// The demo's large part: ply drops step the nominal thickness between plateaus, and a drive file
// of any size and its scene agree with each other and with what the simulator measures.
#include "CsvRows.h"
#include "SimDemoLarge.h"
#include "SimTestSupport.h"
#include "zel/ZelText.h"

#include <QDir>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace {

constexpr double kPly = 0.0075; // the large part's ply thickness

// How far the simulator's inner surface may lie from the thickness map along a tool normal at
// (x, y) (SimSurface.h): the tool's curvature over the thickness, and the change of the thickness
// over the sideways step of the normal, to second order (its steepest bend within the step).
double HeightFieldBound(const SimScene& s, double x, double y) {
    constexpr double h = 1e-3;
    const double t = s.thickness.True(x, y);
    const Vector n = s.tool.Normal(x, y);
    const double step = t * std::hypot(n.x, n.y);
    const auto f = [&](double u, double v) { return s.tool.Height(u, v); };
    const double fxx = (f(x + h, y) - 2 * f(x, y) + f(x - h, y)) / (h * h);
    const double fyy = (f(x, y + h) - 2 * f(x, y) + f(x, y - h)) / (h * h);
    const double fxy = (f(x + h, y + h) - f(x + h, y - h) - f(x - h, y + h) + f(x - h, y - h)) / (4 * h * h);
    const double curvature = std::max(std::fabs(fxx) + std::fabs(fxy), std::fabs(fxy) + std::fabs(fyy));
    // The thickness along the sideways direction of the normal.
    const double ux = step > 0 ? n.x / std::hypot(n.x, n.y) : 1.0,
                 uy = step > 0 ? n.y / std::hypot(n.x, n.y) : 0.0;
    const auto T = [&](double along) { return s.thickness.True(x + ux * along, y + uy * along); };
    const double slope = std::fabs(T(h) - T(-h)) / (2 * h);
    double bend = 0;
    for (int i = 0; i <= 8; ++i) {
        const double at = step * i / 8;
        bend = std::max(bend, std::fabs(T(at + h) - 2 * T(at) + T(at - h)) / (h * h));
    }
    return 2.0 * (t * t * curvature / 2 + slope * step + bend * step * step / 2) + 2e-6;
}

} // namespace

TEST(SimPlyDrops, TheNominalThicknessStepsBetweenPlateausOverASmoothRamp) {
    SimThicknessMap map;
    map.nominal = 0.2;
    SimPlyDrop line;
    line.px = 5.0, line.nx = 0.6, line.ny = 0.8, line.delta = 2 * kPly, line.ramp = 1.0;
    SimPlyDrop pad;
    pad.region = true, pad.rect = {-10, -4, -3, 3}, pad.delta = -kPly, pad.ramp = 0.8;
    map.plyDrops = {line, pad};
    // Off the ramps the thickness is a plateau exactly; across the line's ramp it rises steadily.
    EXPECT_DOUBLE_EQ(map.Nominal(5.0 - 0.6 * 0.51, -0.8 * 0.51), 0.2);
    EXPECT_DOUBLE_EQ(map.Nominal(5.0 + 0.6 * 0.51, 0.8 * 0.51), 0.2 + 2 * kPly);
    EXPECT_DOUBLE_EQ(map.Nominal(5.0, 0.0), 0.2 + kPly); // the middle of the ramp
    double previous = map.Nominal(5.0 - 0.6, -0.8);
    for (double d = -0.5; d <= 0.5; d += 0.01) {
        const double t = map.Nominal(5.0 + 0.6 * d, 0.8 * d);
        EXPECT_GE(t, previous) << d;
        // No jump: neighbouring steps differ by no more than the ramp's steepest slope allows.
        EXPECT_LT(t - previous, 1.9 * 2 * kPly * 0.01 + 1e-12) << d;
        previous = t;
    }
    // Inside the region one ply fewer, outside none, its edges ramped as well.
    EXPECT_DOUBLE_EQ(map.Nominal(-7.0, 0.0), 0.2 - kPly);
    EXPECT_DOUBLE_EQ(map.Nominal(-7.0, 3.5), 0.2);
    EXPECT_DOUBLE_EQ(map.Nominal(-11.0, 0.0), 0.2);
    EXPECT_GT(map.Nominal(-4.0, 0.0), 0.2 - kPly);
    EXPECT_LT(map.Nominal(-4.0, 0.0), 0.2);

    // The ply drops go through the scene file.
    QJsonObject json = map.ToJson();
    SimThicknessMap loaded;
    QString error;
    ASSERT_TRUE(loaded.FromJson(json, error)) << error.toStdString();
    for (const double x : {-10.2, -4.1, 4.9, 5.3})
        EXPECT_DOUBLE_EQ(loaded.Nominal(x, 0.7), map.Nominal(x, 0.7)) << x;
    // Without ply drops the file keeps its text: no key for them.
    EXPECT_FALSE(SimThicknessMap().ToJson().contains("plyDrops"));
}

// A drive file of N points and the scene written with it, for a few sizes: every point on the
// scene's tool, its IML point the nominal thickness along the tool's normal, the simulator's inner
// surface there as thick as the scene says within the height field's stated approximation, the
// nominal thickness whole plies off the ramps with several plateaus and one a sub-group, the three
// planted points and no other out of tolerance, and incidences in every region of the usual settings.
TEST(SimLargeDemo, ASizedDriveFileAndItsSceneAgreeWithTheSimulator) {
    for (const int count : {1, 10, 400}) {
        SCOPED_TRACE(count);
        QTemporaryDir dir;
        QString error;
        ASSERT_TRUE(SimDemo::WriteSized(dir.path(), count, error, dir.filePath("root"), 8123))
            << error.toStdString();
        SimScene scene;
        ASSERT_TRUE(SimScene::LoadFromFile(dir.filePath(SimDemo::kLargeSceneFileName), scene, error))
            << error.toStdString();
        ASSERT_EQ(scene.thickness.plyDrops.size(), 4u);
        scene.timeScale = 0;
        SimInstrument inst(scene);

        const QList<QStringList> drive =
            CsvRows(dir.filePath("root/Part_Templates/QD-200/QD-200_VGLR_R01.csv"));
        ASSERT_EQ(drive.size(), count + 1);
        EXPECT_EQ(drive[0][0], "Name");
        std::map<QString, double> planted;
        for (const SimDemo::PlantedSpot& spot : SimDemo::LargePlantedSpots(scene, count))
            planted[spot.name] = spot.delta;
        EXPECT_EQ(planted.size(), std::min(count, 3)) << "three different points";

        QJsonArray along;
        std::vector<Vector> tools, imls;
        for (int i = 1; i < drive.size(); ++i) {
            ASSERT_EQ(drive[i].size(), 10);
            Vector tool, iml;
            ASSERT_TRUE(tool.SetFromStrings(drive[i], 1));
            ASSERT_TRUE(iml.SetFromStrings(drive[i], 4));
            tools.push_back(tool);
            imls.push_back(iml);
            along.append(QJsonObject{{"point", Json(tool)}, {"normal", Json(iml - tool)}});
        }
        const SimOutcome truth = Complete(inst, "sim.Truth", {{"points", along}});
        ASSERT_TRUE(truth.ok) << truth.reason.toStdString();
        const QJsonArray points = truth.fields["points"].toArray();

        std::set<QString> names;
        std::set<long> plateaus;
        std::map<QString, std::set<long>> groupPlateaus; // by sub-group: the name without its last character
        double lowest = 90, highest = 0;
        int midRange = 0;
        for (int i = 0; i < count; ++i) {
            const QStringList& row = drive[i + 1];
            const std::string name = row[0].toStdString();
            EXPECT_TRUE(names.insert(row[0].toUpper()).second) << name << " twice";
            const Vector& tool = tools[size_t(i)];
            const Vector& iml = imls[size_t(i)];
            const double nominal = row[7].toDouble();
            const QJsonObject t = points[i].toObject();
            EXPECT_LT(V(t["tool"]).Distance(tool), 1e-5) << name;
            EXPECT_NEAR(iml.Distance(tool), nominal, 2e-6) << name;
            EXPECT_NEAR((iml - tool).AngleBetween(scene.tool.Normal(tool.x, tool.y)), 0.0, 0.001) << name;
            EXPECT_NEAR(t["thickness"].toDouble(), scene.thickness.True(tool.x, tool.y),
                        HeightFieldBound(scene, tool.x, tool.y))
                << name;
            // The nominal follows the ply drops: off their ramps a whole number of plies above the
            // part's base laminate (with its gentle taper).
            const SimThicknessMap& map = scene.thickness;
            bool onRamp = false;
            for (const SimPlyDrop& d : map.plyDrops) {
                const double share = d.Share(tool.x, tool.y);
                onRamp = onRamp || (share > 0 && share < 1);
            }
            const double plies = (nominal - map.nominal - map.gx * tool.x - map.gy * tool.y) / kPly;
            if (!onRamp) {
                EXPECT_NEAR(plies, std::round(plies), 2e-6 / kPly) << name;
                plateaus.insert(std::lround(plies));
                groupPlateaus[row[0].chopped(1)].insert(std::lround(plies));
            }
            // The planted points, and no other, lie beyond the band (by what was planted, give or
            // take the part's waviness).
            const double excess = t["thickness"].toDouble() - nominal;
            const bool outside = excess < row[8].toDouble() || excess > row[9].toDouble();
            const auto spot = planted.find(row[0]);
            EXPECT_EQ(outside, spot != planted.end()) << name << " excess " << excess;
            if (spot != planted.end()) {
                EXPECT_NEAR(excess, spot->second, 0.007) << name;
            }
            SimDemo::DrivePoint p;
            p.tool = tool;
            p.iml = iml;
            const double incidence = SimDemo::PlannedIncidence(scene, p);
            lowest = std::min(lowest, incidence);
            highest = std::max(highest, incidence);
            midRange += incidence > 20 && incidence <= 45;
        }
        // A sub-group's mean is judged against one nominal: its points lie on one plateau.
        for (const auto& [group, inGroup] : groupPlateaus)
            EXPECT_EQ(inGroup.size(), 1u) << group.toStdString();
        if (count >= 400) {
            // Plateaus of 0, 1, 2, 3 plies and more: the drive file's nominals step.
            EXPECT_GE(plateaus.size(), 4u);
            // Every region of the usual settings (20, 45, 60 degrees) has points; none is near the limit.
            EXPECT_LT(lowest, 20.0);
            EXPECT_GT(midRange, count / 3);
            EXPECT_GT(highest, 45.0);
            EXPECT_LT(highest, 52.0);
        }
    }
}

TEST(SimLargeDemo, ASizeBeyondItsLimitsIsRefusedWithAMessage) {
    QTemporaryDir dir;
    QString error;
    for (const int count : {0, -5, SimDemo::kMaxSizedPoints + 1}) {
        error.clear();
        EXPECT_FALSE(SimDemo::WriteSized(dir.path(), count, error)) << count;
        EXPECT_TRUE(error.contains("drive points")) << error.toStdString();
    }
    EXPECT_TRUE(QDir(dir.path()).isEmpty()) << "nothing written";
}
