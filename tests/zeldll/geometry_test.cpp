/*
 * Checks the geometry types against values worked out by hand or against a known pose: transforms
 * and their CSV form, rays, farthest points, range and angle readings, angles between vectors, and
 * the best fit of measured to nominal points. Angles are in degrees throughout, and a product
 * applies its right-hand side first. Refused input matters as much as results: a failed load has
 * to leave its target alone, and a failed fit has to report identity and zero error.
 */
#include "ZelGeometry.h"
#include "ZelNumbers.h"
#include "ZelText.h"

#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <random>

namespace {
void ExpectNear(const Vector& a, const Vector& b, double tol) {
    EXPECT_NEAR(a.x, b.x, tol) << "x";
    EXPECT_NEAR(a.y, b.y, tol) << "y";
    EXPECT_NEAR(a.z, b.z, tol) << "z";
}
} // namespace

TEST(Transform, ComposesInvertsAndRoundTripsThroughItsFileExactly) {
    const Transform t = Transform::FromEulerXYZ(12.5, -33.25, 171.0, Vector(101.1, -0.3, 1e-7));
    const Vector p(3.14159, 2.71828, -1.41421);
    ExpectNear((!t) * (t * p), p, 1e-12);
    EXPECT_TRUE((t * !t).IsIdentity(1e-12));

    QTemporaryDir dir;
    const QString path = dir.filePath("transform.csv");
    ASSERT_TRUE(t.SaveToCSVFile(path));
    Transform back;
    ASSERT_TRUE(back.LoadFromCSVFile(path));
    // Exact equality, not a tolerance: the file must carry enough digits to restore each double
    // bit for bit. Six fixed decimals would already turn the 1e-7 translation into zero.
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(back.Rotation(i, j), t.Rotation(i, j));
        EXPECT_EQ(back.GetTranslation()[i], t.GetTranslation()[i]);
    }
}

TEST(Transform, RefusesShortOrNonNumericFilesAndStaysUnchanged) {
    QTemporaryDir dir;
    const struct {
        const char* name;
        QStringList lines;
    } cases[] = {{"two rows", {"1,0,0,0", "0,1,0,0"}},
                 {"text cell", {"1,0,0,0", "0,1,x,0", "0,0,1,0"}},
                 {"nan cell", {"1,0,0,nan", "0,1,0,0", "0,0,1,0"}},
                 {"three cells", {"1,0,0", "0,1,0", "0,0,1"}}};
    for (const auto& c : cases) {
        TextFileContainer file;
        for (const QString& line : c.lines)
            file.AddLine(line);
        const QString path = dir.filePath("t.csv");
        ASSERT_TRUE(file.SaveToFile(path));
        // Starts from a pose that is not identity, so a load that reset the target or stored the
        // good leading rows before meeting the bad one could show. The zero tolerance below
        // demands an unchanged translation.
        Transform t = Transform::FromEulerXYZ(0, 0, 90, Vector(1, 2, 3));
        EXPECT_FALSE(t.LoadFromCSVFile(path)) << c.name;
        ExpectNear(t.GetTranslation(), Vector(1, 2, 3), 0);
    }
    Transform t;
    EXPECT_FALSE(t.LoadFromCSVFile(dir.filePath("missing.csv")));
}

TEST(Ray, SignedDistanceAndEndPointFollowTheTransform) {
    Ray ray(Vector(1, 1, 1), Vector(0, 0, 2));
    // The direction (0, 0, 2) must be normalised first: the offset (4, -4, 3) along (0, 0, 1)
    // gives 3, while the raw direction would give 6. Points behind the start count as negative.
    EXPECT_DOUBLE_EQ(ray.DistanceAlongRayToPoint(Vector(5, -3, 4)), 3.0);
    EXPECT_DOUBLE_EQ(ray.DistanceAlongRayToPoint(Vector(0, 0, -1)), -2.0);
    ExpectNear(ray.GetEndPoint(), Vector(1, 1, 1 + Ray::kDefaultLength), 1e-15);
    ray.Multiply(Transform::FromEulerXYZ(90, 0, 0, Vector(10, 0, 0)));
    // A quarter turn about X takes (x, y, z) to (x, -z, y), so (1, 1, 1) becomes (1, -1, 1) and
    // the shift adds 10 to x. The direction turns the same way but must ignore the shift.
    ExpectNear(ray.GetPoint(), Vector(11, -1, 1), 1e-12);
    ExpectNear(ray.GetNormal(), Vector(0, -1, 0), 1e-12);
}

TEST(VectorArray, FindsTheTwoFarthestPoints) {
    VectorArray a;
    int i = -1, j = -1;
    EXPECT_FALSE(a.Find2FarthestPoints(i, j));
    a.push_back(Vector(0, 0, 0));
    EXPECT_FALSE(a.Find2FarthestPoints(i, j));
    a.push_back(Vector(1, 0, 0));
    a.push_back(Vector(-5, 2, 0));
    a.push_back(Vector(4, 0, 1));
    ASSERT_TRUE(a.Find2FarthestPoints(i, j));
    // The squared distance between points 2 and 3 is 81 + 4 + 1 = 86; the next largest, between 1
    // and 2, is 40. The lower index comes first.
    EXPECT_EQ(i, 2);
    EXPECT_EQ(j, 3);
}

TEST(RangeAzEl, ConversionsRoundTripAndFollowTheAxisConvention) {
    const struct {
        Vector xyz, reading;
    } cases[] = {{{10, 0, 0}, {10, 0, 0}},    {{0, 10, 0}, {10, 90, 0}},
                 {{0, 0, 10}, {10, 0, 90}},   {{-10, 0, 0}, {10, 180, 0}},
                 {{0, -10, 0}, {10, -90, 0}}, {{3, 4, -12}, {13, 53.130102354, -67.380135052}}};
    // Azimuth runs from +X towards +Y and elevation rises from the XY plane. For (3, 4, -12) the
    // range is 13, the azimuth atan2(4, 3) and the elevation atan2(-12, 5). The way back starts
    // from the computed reading, not the rounded table value, so its tolerance can be tighter.
    for (const auto& c : cases) {
        const Vector r = XYZToRangeAzEl(c.xyz);
        EXPECT_LT(r.Distance(c.reading), 1e-8) << c.xyz.x << "," << c.xyz.y << "," << c.xyz.z;
        EXPECT_LT(RangeAzElToXYZ(r).Distance(c.xyz), 1e-9);
    }
    // Nothing to point at: the origin and points that are not finite give a zero reading.
    EXPECT_EQ(XYZToRangeAzEl(Vector(0, 0, 0)), Vector(0, 0, 0));
    EXPECT_EQ(XYZToRangeAzEl(Vector(std::nan(""), 1, 1)), Vector(0, 0, 0));
    EXPECT_EQ(XYZToRangeAzEl(Vector(HUGE_VAL, 1, 1)), Vector(0, 0, 0));
}

TEST(Vector, AngleBetweenKeepsPrecisionNearZero) {
    // The cosine of this angle differs from 1 by about 5e-19, which a double cannot hold, so an
    // arccosine of the dot product would return 0 here.
    EXPECT_NEAR(Vector(1, 0, 0).AngleBetween(Vector(1, 1e-9, 0)), 1e-9 * 180 / M_PI, 1e-15);
    EXPECT_DOUBLE_EQ(Vector(1, 0, 0).AngleBetween(Vector(-1, 0, 0)), 180.0);
    EXPECT_DOUBLE_EQ(Vector(0, 0, 0).AngleBetween(Vector(1, 0, 0)), 0.0);
}

TEST(PointBestFit, RecoversAKnownPoseFromNoisyPoints) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> spread(-60.0, 60.0);
    std::normal_distribution<double> noise(0.0, 0.001);
    const Transform truth = Transform::FromEulerXYZ(-20.0, 5.5, 140.0, Vector(-150.0, 22.0, 9.5));
    const Transform measuredFromNominal = !truth; // the instrument sees the nominal points through this
    // Three pairs are the fewest that can fix a pose. The seeded generator runs on across the
    // sizes, so each fit gets fresh points but every run of the test starts the same sequence.
    for (int n : {3, 4, 17, 400}) {
        PointBestFitMatrix fit;
        for (int k = 0; k < n; ++k) {
            const Vector nominal(spread(rng), spread(rng), spread(rng));
            const Vector measured =
                measuredFromNominal * nominal + Vector(noise(rng), noise(rng), noise(rng));
            fit.AddPoint(QString("P%1").arg(k), nominal, measured);
        }
        ASSERT_TRUE(fit.Solve()) << n;
        double rms = 0, max = 0;
        fit.GetStatistics(rms, max);
        EXPECT_LT(rms, 0.005) << n;
        EXPECT_GE(max, rms);
        // A point that took no part in the fit: carrying it into the instrument's frame and back
        // through the result checks the pose itself, not just the residuals.
        const Vector probe(30, -40, 50);
        ExpectNear(fit.GetTransform() * (measuredFromNominal * probe), probe, 0.01);
    }
}

TEST(PointBestFit, RefusesDegenerateInput) {
    // Two points or a straight line leave the turn about that line open, and coincident nominal
    // points leave the whole rotation open. The last case has enough spread but one coordinate
    // that is not finite.
    const struct {
        const char* name;
        std::vector<std::pair<Vector, Vector>> pairs;
    } cases[] = {
        {"two points", {{Vector(0, 0, 0), Vector(0, 0, 0)}, {Vector(1, 0, 0), Vector(1, 0, 0)}}},
        {"collinear",
         {{Vector(0, 0, 0), Vector(0, 0, 0)},
          {Vector(1, 1, 1), Vector(1, 1, 1)},
          {Vector(2, 2, 2), Vector(2, 2, 2)}}},
        {"one spot",
         {{Vector(5, 5, 5), Vector(0, 0, 0)},
          {Vector(5, 5, 5), Vector(1, 0, 0)},
          {Vector(5, 5, 5), Vector(0, 1, 0)}}},
        {"nan",
         {{Vector(0, 0, 0), Vector(0, 0, 0)},
          {Vector(1, 0, 0), Vector(NAN, 0, 0)},
          {Vector(0, 1, 0), Vector(0, 1, 0)}}},
    };
    for (const auto& c : cases) {
        PointBestFitMatrix fit;
        for (const auto& [nominal, measured] : c.pairs)
            fit.AddPoint("p", nominal, measured);
        EXPECT_EQ(fit.Solve(), 0) << c.name;
        EXPECT_TRUE(fit.GetTransform().IsIdentity()) << c.name;
        // Preset to -1 so that the zero checked below must have been written by GetStatistics.
        double rms = -1, max = -1;
        fit.GetStatistics(rms, max);
        EXPECT_EQ(rms, 0.0) << c.name;
    }
}

TEST(PointBestFit, ZeroWeightPairTakesNoPartAndResultIsNeverAReflection) {
    PointBestFitMatrix fit;
    // Three coplanar points whose mirror image fits better than any rotation if reflections slipped in.
    fit.AddPoint("a", Vector(0, 0, 0), Vector(0, 0, 0));
    fit.AddPoint("b", Vector(1, 0, 0), Vector(1, 0, 0));
    fit.AddPoint("c", Vector(0, 1, 0), Vector(0, -1, 0));
    fit.AddPoint("far off", Vector(0, 0, 0), Vector(100, 100, 100), Vector(0, 0, 0));
    ASSERT_TRUE(fit.Solve());
    const Transform& t = fit.GetTransform();
    const Vector ex = t.RotateDirection(Vector(1, 0, 0)), ey = t.RotateDirection(Vector(0, 1, 0)),
                 ez = t.RotateDirection(Vector(0, 0, 1));
    // The triple product of the turned axes is the determinant: +1 for a rotation, -1 for a
    // reflection.
    EXPECT_NEAR(ex.Cross(ey).Dot(ez), 1.0, 1e-12); // determinant +1
    double rms = 0, max = 0;
    fit.GetStatistics(rms, max);
    EXPECT_LT(max, 10.0); // the zero-weight pair would add a residual of ~170
}
