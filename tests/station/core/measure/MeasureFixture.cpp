/*
 * Starts a simulated instrument for each test, connects the driver to it and loads the demo drive
 * file, then supplies the runs, faults and expected values the loop tests need. SetUp is a chain:
 * the scene feeds the server, the server's port goes into the demo files and the connection, and
 * the instrument wraps the connected driver. Expected values come from the scene or the simulator
 * itself, not from the loops under test, so a test can judge a measurement against the truth.
 */
#include "MeasureFixture.h"

#include "job/JobPaths.h"
#include "scan/ScanPlanning.h"
#include "zel/ZelRuntime.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <cmath>

namespace {
// The loops let the event loop run while the driver waits for the instrument.
void EnsureApplication() {
    // QCoreApplication keeps using argc and argv after its constructor returns, so they are
    // static. The application is created once and serves every later test in the process.
    static int argc = 1;
    static char name[] = "test_measure";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}
} // namespace

int MemoryLog::Count(const QString& prefix) const {
    int count = 0;
    for (const QString& entry : entries)
        count += entry.startsWith(prefix) ? 1 : 0;
    return count;
}

int RecordingObserver::Count(const QString& prefix) const {
    int count = 0;
    for (const QString& event : events)
        count += event.startsWith(prefix) ? 1 : 0;
    return count;
}

void MeasureFixture::SetUp() {
    EnsureApplication();
    TimeScale::Set(0);
    // The stop flag is global; one left set by a cancelled test would otherwise reach the next.
    StopNow = false;
    ASSERT_TRUE(dir.isValid());
    root = dir.path() + "/root/";
    scene = SimDemo::BuildScene();
    scene.thickness.spots.clear(); // a surface without real outliers
    scene.timeScale = 0;
    drive = SimDemo::DrivePoints(scene);
    sim = std::make_unique<SimServer>(scene);
    QString error;
    // Port 0 lets the system pick a free port, so sim->Port() is only useful after this line; the
    // demo files and the connection below both need it.
    ASSERT_TRUE(sim->Listen(QHostAddress::LocalHost, 0, error)) << error.toStdString();
    ASSERT_TRUE(SimDemo::Write(dir.path() + "/demo", error, root, sim->Port())) << error.toStdString();
    radar = std::make_unique<CRadar>();
    ASSERT_EQ(radar->Connect("127.0.0.1", sim->Port()), 1) << radar->LastError().toStdString();
    // The instrument works through the raw radar pointer; it is declared after radar in the class
    // and so is destroyed first.
    instrument = std::make_unique<RadarInstrument>(radar.get());
    const JobPaths paths(JobFields{root, root, SimDemo::kPart, "S1", SimDemo::kTool});
    ASSERT_TRUE(points.loadDriveFile(paths.ScanDriveFile()));
    ASSERT_EQ(points.GetSize(), static_cast<int>(drive.size()));
}

void MeasureFixture::TearDown() {
    // TearDown also runs after an ASSERT has ended SetUp early, when radar may still be null.
    if (radar)
        radar->Disconnect();
    StopNow = false;
}

void MeasureFixture::InjectFault(const QJsonObject& fault) {
    // A failed ASSERT returns from this helper only; the calling test goes on with the failure
    // recorded.
    const SimOutcome outcome = sim->Instrument().Execute("sim.InjectFault", {{"fault", fault}});
    ASSERT_TRUE(outcome.ok) << outcome.reason.toStdString();
}

QJsonObject MeasureFixture::PointFault(const QString& kind, const QStringList& names, int times) const {
    QJsonArray at;
    for (const QString& name : names) {
        // An unknown name records a failure and yields row 0, which puts the fault at the first
        // drive point.
        const Vector v = drive.at(static_cast<size_t>(Row(name))).iml;
        at.append(QJsonArray{v.x, v.y, v.z});
    }
    return {{"kind", kind}, {"points", at}, {"pointRadius", 0.3}, {"times", times}};
}

// Moves add up: to stand 0.004 and then 3.0 inches away, a test passes 0.004 and then 2.996.
void MeasureFixture::MoveInstrument(double inches) {
    InjectFault({{"kind", "drift"},
                 {"after", 0},
                 {"transform", QJsonObject{{"translation", QJsonArray{inches, 0, 0}}}}});
}

ScanRun MeasureFixture::ImlRun(ScanObserver* observer, ProgressPresenter* progress) {
    // The journal is not set here; a test that wants one assigns it to the returned run.
    return {.instrument = *instrument,
            .settings = settings,
            .instrumentToPart = scene.instrumentToTool,
            .imlPhase = true,
            .log = &log,
            .observer = observer,
            .progress = progress};
}

BallRun MeasureFixture::Balls(double qualityThreshold, BallObserver* observer) {
    return {.instrument = *instrument,
            .qualityThreshold = qualityThreshold,
            .radius = settings.locateToolingBallDiameter / 2.0,
            .log = &log,
            .observer = observer};
}

void MeasureFixture::LoadBalls(LocPointList& balls) const {
    // These fields must match those in SetUp, or the path leads away from the files written under
    // root.
    const JobPaths paths(JobFields{root, root, SimDemo::kPart, "S1", SimDemo::kTool});
    ASSERT_TRUE(balls.loadNominals(paths.toolingBallDefinitionFile()));
    ASSERT_EQ(balls.GetSize(), static_cast<int>(scene.balls.size()));
}

void MeasureFixture::LoadDriftReferences(LocPointList& balls) const {
    LoadBalls(balls);
    for (int i = 0; i < balls.GetSize(); ++i) {
        LocPoint& ball = *balls.GetAt(i);
        // With the true centre as reference, the drift a check finds is the instrument's movement
        // plus the noise of one measurement, not of two.
        ball.previousMeasured = TrueCentre(ball.name);
        ball.status = LocPoint::kNone;
    }
}

double MeasureFixture::TrueImlError(const ScanPoint& p) const {
    const QJsonArray at{p.imlNominal.x, p.imlNominal.y, p.imlNominal.z};
    const QJsonArray along{p.direction.x, p.direction.y, p.direction.z};
    const SimOutcome truth = sim->Instrument().Execute(
        "sim.Truth", {{"points", QJsonArray{QJsonObject{{"point", at}, {"normal", along}}}}});
    const QJsonArray s = truth.fields.value("points").toArray().at(0).toObject().value("seen").toArray();
    const Vector seen(s.at(0).toDouble(), s.at(1).toDouble(), s.at(2).toDouble());
    // Only the part of the offset along the direction counts: a surface seen 0.012 out with a film
    // setting of 0.010 gives an error of 0.002.
    return (seen - p.imlNominal).Dot(p.direction) - settings.filmThickness;
}

double MeasureFixture::PointSigma(const ScanPoint& p) const {
    // The point is planned again as for the IML scan, since the sigma depends on the planned
    // incidence, stacking and number of points. It also uses the point's reading, so ask only
    // after the point has been measured.
    const ScanPointPlan plan = PlanScanPoint(p, true, !scene.instrumentToTool, settings);
    return sim->Instrument().ErrorModel().SurfacePointSigma(p.reading.x, plan.incidenceDeg,
                                                            plan.region.stacking, plan.region.numPoints);
}

Vector MeasureFixture::TrueCentre(const QString& ball) const {
    for (const SimBall& b : scene.balls)
        if (b.name == ball)
            return (!scene.instrumentToTool) * b.centre;
    ADD_FAILURE() << "no ball " << ball.toStdString();
    return Vector();
}

double MeasureFixture::BallBound(const QString& ball) const {
    for (const SimBall& b : scene.balls)
        if (b.name == ball) {
            const SimErrorModel::BallSigma s =
                sim->Instrument().ErrorModel().BallCentreSigma(TrueCentre(ball).Length(), b.noiseFactor);
            // Two axes lie across the beam and one along it: across 0.001 and along 0.002 give 5 *
            // sqrt(0.000006), about 0.0122.
            return 5 * std::sqrt(2 * s.across * s.across + s.along * s.along);
        }
    ADD_FAILURE() << "no ball " << ball.toStdString();
    return 0;
}

int MeasureFixture::Row(const QString& name) const {
    for (size_t i = 0; i < drive.size(); ++i)
        if (drive[i].name == name)
            return static_cast<int>(i);
    // ASSERT cannot be used in a function that returns a value, so the failure is recorded and a
    // usable index is returned.
    ADD_FAILURE() << "no drive point " << name.toStdString();
    return 0;
}
