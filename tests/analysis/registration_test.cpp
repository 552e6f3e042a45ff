// The registration run recovers a known correction from noisy measurements: the tooling balls come
// back in the model frame within the measuring noise, while the surface points slide along the
// surface as a scan's points do (only their distance along the normal may count).
#include "RigidRegistration.h"
#include "StandinFixture.h"
#include "ZelNumbers.h"

#include <cmath>
#include <random>

namespace {

double Height(double x, double y) {
    return 0.5 + 0.002 * (x - 20) * (x - 20) + 0.003 * (y - 10) * (y - 10);
}
Vector Normal(double x, double y) {
    Vector n(-0.004 * (x - 20), -0.006 * (y - 10), 1);
    n.Normalize();
    return n;
}

QString Row(const QStringList& items) {
    return StringHelper::SetCSVItemsIntoRow(items) + "\r\n";
}
QStringList PointItems(const QString& name, const Vector& v) {
    QStringList items{name};
    v.GetAsStrings(items, true);
    return items;
}

struct Scene {
    QString job, balls, brackets, surface;
    std::vector<NamedPoint> trueBalls; // model frame
};

const std::vector<NamedPoint> kBracketsApart{
    {"T1-A", {0, 0, 0}}, {"T1-B", {40, 0, 1}}, {"T2-A", {0, 20, 0.5}}, {"T2-B", {40, 20, 1.5}}};

// Measurements in a frame that the correction maps onto the model, each with Gaussian noise of
// `sigma` inches per axis.
Scene MakeScene(const Transform& correction, double sigma, unsigned seed,
                const std::vector<NamedPoint>& brackets = kBracketsApart) {
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, sigma);
    std::uniform_real_distribution<double> slide(-0.1, 0.1);
    auto noisy = [&](const Vector& v) { return v + Vector(noise(random), noise(random), noise(random)); };
    const Transform toMeasured = !correction;
    Scene scene;
    for (const NamedPoint& p : brackets) {
        scene.job += Row(QStringList{"T"} + PointItems(p.name, p.position));
        scene.brackets += Row(PointItems(p.name, toMeasured * noisy(p.position)));
    }
    for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < 5; ++j) {
            const double x = 2 + 7.2 * i, y = 1 + 4.5 * j;
            const Vector nominal(x, y, Height(x, y)), normal = Normal(x, y);
            const QString name = QString("S%1-%2").arg(i).arg(j);
            QStringList items = QStringList{"S"} + PointItems(name, nominal);
            normal.GetAsStrings(items, true);
            scene.job += Row(items);
            Vector slid(slide(random), slide(random), 0);
            slid -= normal * slid.Dot(normal); // within the tangent plane
            scene.surface += Row(PointItems(name, toMeasured * noisy(nominal + slid)));
        }
    }
    scene.trueBalls = {
        {"TB1", {-3, -3, 2}}, {"TB2", {43, -3, 2.5}}, {"TB3", {43, 23, 2}}, {"TB4", {-3, 23, 3}}};
    for (const NamedPoint& b : scene.trueBalls) {
        // The job's old nominal is 0.01 inch off: the ball drifted since.
        scene.job += Row(QStringList{"B"} + PointItems(b.name, b.position + Vector(0.01, 0, 0)));
        scene.balls += Row(PointItems(b.name, toMeasured * noisy(b.position)));
    }
    return scene;
}

QString SixDecimals(double value) {
    return QString::number(AdjustDoubleForRounding(value, 6), 'f', 6);
}

double Figure(const QList<QStringList>& rows, const QString& name) {
    for (const QStringList& row : rows)
        if (row.size() >= 2 && row[1] == name)
            return row[0].toDouble();
    ADD_FAILURE() << "no figure " << name.toStdString();
    return NAN;
}

} // namespace

class Registration : public StandinWorkFolder, public ::testing::WithParamInterface<double> {
protected:
    void RunRegistration(const Scene& scene) {
        Write("QP-7_Template.tyjob", scene.job);
        Write(Standin::kBallMeasurements, scene.balls);
        Write(Standin::kBracketMeasurements, scene.brackets);
        Write(Standin::kSurfaceMeasurements, scene.surface);
        const Standin::Outcome outcome = RunPlan(Standin::kRegistrationPlan);
        ASSERT_EQ(outcome.status, Standin::Success) << outcome.message.toStdString();
    }
    // The revalued balls against the true ones: in a tool definition file (its header row first),
    // each within `tolerance`; with no noise at all, each exactly the true centre's six-decimal text.
    void ExpectBallsAtTheTruth(const Scene& scene, double sigma, double tolerance) {
        const QList<QStringList> rows = ReadRows(Standin::kReValuedFile);
        ASSERT_EQ(rows.size(), static_cast<int>(scene.trueBalls.size()) + 1);
        EXPECT_EQ(rows[0], QStringList({"Name", "X", "Y", "Z"}));
        for (size_t i = 0; i < scene.trueBalls.size(); ++i) {
            const QStringList& row = rows[int(i) + 1];
            const NamedPoint& truth = scene.trueBalls[i];
            EXPECT_EQ(row.value(0), truth.name);
            if (sigma == 0) {
                EXPECT_EQ(row.mid(1),
                          QStringList({SixDecimals(truth.position.x), SixDecimals(truth.position.y),
                                       SixDecimals(truth.position.z)}))
                    << truth.name.toStdString();
                continue;
            }
            Vector revalued;
            ASSERT_TRUE(revalued.SetFromStrings(row, 1));
            EXPECT_LT(revalued.Distance(truth.position), tolerance)
                << truth.name.toStdString() << " at " << revalued.x << ", " << revalued.y << ", "
                << revalued.z;
        }
    }
};

TEST_P(Registration, RecoversAKnownCorrectionWithinTheNoise) {
    const double sigma = GetParam();
    const Transform correction = Transform::FromEulerXYZ(0.05, -0.08, 0.12, Vector(0.03, -0.05, 0.02));
    const Scene scene = MakeScene(correction, sigma, 7);
    RunRegistration(scene);
    // A ball's own noise (up to about 4 sigma in length) plus the fit's far smaller error.
    const double tolerance = 5 * sigma;
    ExpectBallsAtTheTruth(scene, sigma, tolerance);

    const QList<QStringList> results = ReadRows(Standin::kResultsFile);
    ASSERT_FALSE(results.isEmpty());
    EXPECT_EQ(results[0][0], "0");
    // Rotation over a 40 inch tool: noise moves the angles by about sigma / 40 radians.
    const double angleTolerance = 5 * sigma / 20 * 180 / M_PI + 1e-6;
    const Vector angles(0.05, -0.08, 0.12);
    EXPECT_NEAR(Figure(results, "Rotation X (deg)"), angles.x, angleTolerance);
    EXPECT_NEAR(Figure(results, "Rotation Y (deg)"), angles.y, angleTolerance);
    EXPECT_NEAR(Figure(results, "Rotation Z (deg)"), angles.z, angleTolerance);
    EXPECT_LE(Figure(results, "Surface RMS (in)"), 2 * sigma + 1e-6);
    EXPECT_EQ(Figure(results, "Surface points"), 30);
    EXPECT_NEAR(Figure(results, "Largest tooling ball change (in)"), 0.01, tolerance + 1e-6);
}

INSTANTIATE_TEST_SUITE_P(NoiseLevels, Registration, ::testing::Values(0.0, 0.0005, 0.002));

using SurfaceRegistration = Registration;

// Brackets along one line (a few hundredths of an inch off it, so that their own fit still
// starts) hold a rotation about that line only by those hundredths: the noise of a bracket
// measurement turns it by most of a degree. The correction turns about that very line, which
// only the surface rows, nine inches to either side of it, can tell.
TEST_F(SurfaceRegistration, RecoversARotationAboutTheBracketLineFromTheSurfaceAlone) {
    const double sigma = 0.0005;
    const double turn = 0.3; // degrees about the line y = 10, z = 3
    const std::vector<NamedPoint> onALine{
        {"T1-A", {0, 10, 3}}, {"T1-B", {14, 10.03, 3}}, {"T2-A", {28, 9.97, 3.02}}, {"T2-B", {42, 10, 3}}};
    const Vector onTheLine(0, 10, 3);
    const Transform correction = Transform::FromEulerXYZ(0, 0, 0, onTheLine) *
                                 Transform::FromEulerXYZ(turn, 0, 0, Vector(0.01, 0, 0)) *
                                 Transform::FromEulerXYZ(0, 0, 0, Vector() - onTheLine);
    const Scene scene = MakeScene(correction, sigma, 11, onALine);
    RunRegistration(scene);
    // The balls lie 13 inches from the line: a rotation of the brackets' noise (about 0.7 degrees)
    // would move them some 0.15 in, the surface's about 0.0002 in.
    ExpectBallsAtTheTruth(scene, sigma, 5 * sigma);
    const QList<QStringList> results = ReadRows(Standin::kResultsFile);
    // The surface points' noise over their nine-inch lever, in degrees.
    EXPECT_NEAR(Figure(results, "Rotation X (deg)"), turn, 5 * sigma / 9 * 180 / M_PI);
    EXPECT_NEAR(Figure(results, "Rotation Y (deg)"), 0, 5 * sigma / 20 * 180 / M_PI);
    EXPECT_NEAR(Figure(results, "Rotation Z (deg)"), 0, 5 * sigma / 20 * 180 / M_PI);
}

TEST(RotationAngles, InvertTheFixedAxisRotation) {
    const Transform t = Transform::FromEulerXYZ(12.5, -40, 170, Vector(1, 2, 3));
    const Vector angles = RotationAnglesXYZ(t);
    EXPECT_NEAR(angles.x, 12.5, 1e-12);
    EXPECT_NEAR(angles.y, -40, 1e-12);
    EXPECT_NEAR(angles.z, 170, 1e-12);
}
