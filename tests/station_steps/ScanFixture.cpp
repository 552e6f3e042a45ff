/*
 * Builds small plans by hand around the demo part and supplies the truth to judge them by. A test
 * starts the instrument, calls PrepareJob for the job and an empty plan, then appends steps with
 * the Add methods; the indexes passed between them are positions in context->steps, so the order
 * of the calls decides their values. The `drive` list filled in SetUp ties point names to
 * positions for faults and row lookups. PointSigma and TrueSeen ask the running simulator what a
 * reading should be and how far it may scatter.
 */
#include "ScanFixture.h"

#include "radlink/Radar.h"
#include "scan/ScanPlanning.h"
#include "settings/QueltSettings.h"
#include "process/ProcDrift.h"
#include "process/ProcLocate.h"
#include "process/ProcResults.h"
#include "process/ProcScan.h"

#include <QTimerEvent>

void ScanFixture::SetUp() {
    StepsFixture::SetUp();
    drive = SimDemo::DrivePoints(SimDemo::BuildScene());
}

void ScanFixture::PrepareJob() {
    QString error;
    ASSERT_TRUE(SimDemo::Write(dir.path() + "/demo", error, root, InstrumentPort())) << error.toStdString();
    context->ResetProcess(false);
    // ResetProcess leaves a plan of steps behind. Emptying it makes the first step a test adds
    // number 0, the next number 1, and so on.
    context->steps.DeleteAll();
    context->partNumber = SimDemo::kPart;
    context->serialNumber = "S1";
    context->toolNumber = SimDemo::kTool;
    context->userName = "Ann";
    context->instrumentToPart = SimDemo::BuildScene().instrumentToTool;
    runner.messages.clear(); // the missing settings file's message at start-up
}

ProcScan* ScanFixture::AddScan(bool imlPhase, int imlIndex) {
    auto* scan = new ProcScan(*context);
    scan->name = imlPhase ? "Scan IML Surface" : "Scan Tool Surface";
    scan->imlPhase = imlPhase;
    scan->imlScanIndex = imlIndex;
    QStringList errors;
    EXPECT_TRUE(scan->LoadData(errors)) << errors.join('\n').toStdString();
    context->steps.Add(scan);
    return scan;
}

// Needs the running simulator for the readings and PrepareJob before it, because the accepted
// transform is taken from context->instrumentToPart. A ball of the tool definition that the
// simulator does not have fails the test in TrueReading.
ProcLocate* ScanFixture::AddLocatedBalls(bool imlPhase) {
    auto* locate = new ProcLocate(*context);
    locate->name = "Measure Tooling Balls";
    locate->imlPhase = imlPhase;
    QStringList errors;
    EXPECT_TRUE(locate->LoadData(errors)) << errors.join('\n').toStdString();
    for (int i = 0; i < locate->points.GetSize(); ++i) {
        LocPoint& ball = *locate->points.GetAt(i);
        ball.reading = TrueReading(ball.name);
        // The reading is range, azimuth and elevation; `measured` is the same point as XYZ in
        // inches, still in the instrument's frame. Deriving one from the other keeps the two
        // consistent.
        ball.measured = CRadar::TYMeasToXYZInches(ball.reading);
        ball.status = LocPoint::kMeasured;
        ball.measuredOnce = true;
    }
    locate->haveFit = true;
    locate->locateTransform = context->instrumentToPart;
    locate->status = 1;
    context->steps.Add(locate);
    return locate;
}

// Both indexes must name steps already in the plan or about to take that place: with a locate
// added first and a scan second they are 0 and 1.
ProcDrift* ScanFixture::AddDrift(bool imlPhase, int locateIndex, int scanIndex) {
    auto* drift = new ProcDrift(*context);
    drift->name = "Check Tooling Balls for Drift";
    drift->imlPhase = imlPhase;
    drift->locateIndex = locateIndex;
    drift->scanIndex = scanIndex;
    context->steps.Add(drift);
    return drift;
}

ProcResults* ScanFixture::AddResults(int imlIndex, int toolIndex) {
    auto* results = new ProcResults(*context);
    results->name = "Analyze Measurements to Compute Thickness";
    results->imlScanIndex = imlIndex;
    results->toolScanIndex = toolIndex;
    context->steps.Add(results);
    return results;
}

void ScanFixture::MoveInstrument(double inches) {
    InjectFault({{"kind", "drift"},
                 {"after", 0},
                 {"transform", QJsonObject{{"translation", QJsonArray{inches, 0, 0}}}}});
}

// Returns a scene of its own and leaves the fixture's `scene` alone. To take effect it has to be
// assigned to `scene` before StartInstrument, which builds the simulator from that member.
SimScene ScanFixture::CleanScene() {
    SimScene scene = SimDemo::BuildScene();
    scene.thickness.spots.clear();
    scene.timeScale = 0;
    return scene;
}

const SimDemo::DrivePoint& ScanFixture::Drive(const QString& name) const {
    for (const SimDemo::DrivePoint& p : drive)
        if (p.name == name)
            return p;
    ADD_FAILURE() << "no drive point " << name.toStdString();
    // The failure above does not stop the test, and a reference must still be returned, so the
    // first point serves as filler. This relies on SetUp having filled `drive`.
    return drive.front();
}

// An unknown name gives -1 without failing the test, unlike Drive, so the caller has to check
// before using it as an index.
int ScanFixture::Row(const QString& name) const {
    for (size_t i = 0; i < drive.size(); ++i)
        if (drive[i].name == name)
            return static_cast<int>(i);
    return -1;
}

QJsonObject ScanFixture::PointFault(const QString& kind, const QStringList& names, bool iml,
                                    int times) const {
    QJsonArray points;
    for (const QString& name : names) {
        // The same name lies at two places, on the part's inner surface and on the tool, so `iml`
        // must match the phase of the scan that is to meet the fault.
        const Vector v = iml ? Drive(name).iml : Drive(name).tool;
        points.append(QJsonArray{v.x, v.y, v.z});
    }
    return {{"kind", kind}, {"points", points}, {"pointRadius", 0.3}, {"times", times}};
}

int ScanFixture::CountEntries(const QString& prefix) const {
    int count = 0;
    for (const QString& entry : LogEntries())
        if (entry.startsWith(prefix))
            ++count;
    return count;
}

// The point must have been scanned already, since its range comes from reading.x. Incidence and
// region are planned afresh from the current transform and settings, so changing either after the
// scan changes the result.
double ScanFixture::PointSigma(const ProcScan& scan, int i) const {
    const ScanPoint& p = *scan.points.GetAt(i);
    const ScanPointPlan plan =
        PlanScanPoint(p, scan.imlPhase, !context->instrumentToPart, *context->settings);
    return sim->Instrument().ErrorModel().SurfacePointSigma(p.reading.x, plan.incidenceDeg,
                                                            plan.region.stacking, plan.region.numPoints);
}

Vector ScanFixture::TrueSeen(const Vector& point, const Vector& normal) const {
    const QJsonArray at{point.x, point.y, point.z}, along{normal.x, normal.y, normal.z};
    const SimOutcome truth = sim->Instrument().Execute(
        "sim.Truth", {{"points", QJsonArray{QJsonObject{{"point", at}, {"normal", along}}}}});
    // Only one point was asked for, hence element 0. A missing field reads as an empty array and
    // ends as (0, 0, 0) rather than as a test failure.
    const QJsonArray seen = truth.fields.value("points").toArray().at(0).toObject().value("seen").toArray();
    return Vector(seen.at(0).toDouble(), seen.at(1).toDouble(), seen.at(2).toDouble());
}
