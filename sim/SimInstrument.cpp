#include "SimInstrument.h"

#include <QDateTime>
#include <QJsonArray>
#include <algorithm>
#include <cmath>

namespace {
constexpr double kDeg = M_PI / 180.0;

bool ParamNumber(const QJsonObject& p, const char* key, double& v, QString& error) {
    const QJsonValue value = p.value(key);
    if (!value.isDouble() || !std::isfinite(value.toDouble())) {
        error = QString("parameter \"%1\" must be a number").arg(key);
        return false;
    }
    v = value.toDouble();
    return true;
}

bool ParamInt(const QJsonObject& p, const char* key, int& v, QString& error) {
    double d = 0;
    if (!ParamNumber(p, key, d, error))
        return false;
    if (d != std::floor(d) || std::fabs(d) > 2e9) {
        error = QString("parameter \"%1\" must be a whole number").arg(key);
        return false;
    }
    v = static_cast<int>(d);
    return true;
}

bool ParamBool(const QJsonObject& p, const char* key, bool& v, QString& error) {
    const QJsonValue value = p.value(key);
    if (value.isBool())
        v = value.toBool();
    else if (value.isDouble() && (value.toDouble() == 0 || value.toDouble() == 1))
        v = value.toDouble() != 0;
    else {
        error = QString("parameter \"%1\" must be true, false, 0 or 1").arg(key);
        return false;
    }
    return true;
}

bool ParamReading(const QJsonObject& p, const char* key, Vector& r, QString& error) {
    const QJsonArray a = p.value(key).toArray();
    if (!p.value(key).isArray() || a.size() != 3) {
        error = QString("parameter \"%1\" must be [range, azimuth, elevation]").arg(key);
        return false;
    }
    for (int i = 0; i < 3; ++i)
        if (!a[i].isDouble() || !std::isfinite(a[i].toDouble())) {
            error = QString("parameter \"%1\" must be [range, azimuth, elevation]").arg(key);
            return false;
        }
    r = Vector(a[0].toDouble(), a[1].toDouble(), a[2].toDouble());
    if (r.x < 0 || r.x > 1e5 || r.z < -90 || r.z > 90) {
        error =
            QString("parameter \"%1\" needs a range of 0 to 100000 in and an elevation of -90 to 90 degrees")
                .arg(key);
        return false;
    }
    r.y = std::remainder(r.y, 360.0);
    if (r.y <= -180.0)
        r.y += 360.0;
    return true;
}

QJsonArray ReadingJson(const Vector& r) {
    return QJsonArray{r.x, r.y, r.z};
}

#define REQUIRE(cond)                                                                                        \
    do {                                                                                                     \
        if (!(cond))                                                                                         \
            return SimOutcome::Fail(error);                                                                  \
    } while (0)
} // namespace

SimInstrument::SimInstrument(const SimScene& s) : scene(s), world(scene), rng(s.seed) {
    // Start aimed at the middle of the tool, as a technician would leave it.
    const Vector centre = scene.tool.PointAt(0.5 * (scene.tool.rect.x0 + scene.tool.rect.x1),
                                             0.5 * (scene.tool.rect.y0 + scene.tool.rect.y1));
    aim = SimReading::FromXYZ(ToInstrument(centre));
    for (const SimFault& f : scene.faults)
        if (f.kind == SimFault::Kind::Drift && f.after == 0)
            ApplyDrift(f.transform);
    scene.faults.erase(
        std::remove_if(scene.faults.begin(), scene.faults.end(),
                       [](const SimFault& f) { return f.kind == SimFault::Kind::Drift && f.after == 0; }),
        scene.faults.end());
}

const std::map<QString, SimInstrument::Handler>& SimInstrument::Handlers() {
    static const std::map<QString, Handler> handlers = {
        {"Initialize", &SimInstrument::Initialize},
        {"SetPosition", &SimInstrument::SetPosition},
        {"GetPosition", &SimInstrument::GetPosition},
        {"WaitBusy", &SimInstrument::WaitBusy},
        {"Home", &SimInstrument::Home},
        {"SetRedLaserIntensity", &SimInstrument::SetRedLaserIntensity},
        {"MeasureToolingBallHere", &SimInstrument::MeasureToolingBallHere},
        {"MeasureToolingBallThere", &SimInstrument::MeasureToolingBallThere},
        {"MeasureSVI", &SimInstrument::MeasureSVI},
        {"AutoFocus", &SimInstrument::AutoFocus},
        {"SetFocusLimits", &SimInstrument::SetFocusLimits},
        {"GetFocusLimits", &SimInstrument::GetFocusLimits},
        {"SetCameraAutoFocus", &SimInstrument::SetCameraAutoFocus},
        {"SetCameraFocusDistance", &SimInstrument::SetCameraFocusDistance},
        {"OpCheckLinearization", &SimInstrument::OpCheckLinearization},
        {"OpCheckSelfTest", &SimInstrument::OpCheckSelfTest},
        {"OpCheckFlipTest", &SimInstrument::OpCheckFlipTest},
        {"OpCheckStareTest", &SimInstrument::OpCheckStareTest},
        {"OpCheckFullComp", &SimInstrument::OpCheckFullComp},
        {"OpCheckLOSeparation", &SimInstrument::OpCheckLOSeparation},
        {"sim.SetPartPresent", &SimInstrument::SimSetPartPresent},
        {"sim.InjectFault", &SimInstrument::SimInjectFault},
        {"sim.ClearFaults", &SimInstrument::SimClearFaults},
        {"sim.MoveInstrument", &SimInstrument::SimMoveInstrument},
        {"sim.Truth", &SimInstrument::SimTruth},
        {"sim.SetTimeScale", &SimInstrument::SimSetTimeScale},
        {"sim.Scene", &SimInstrument::SimGetScene},
    };
    return handlers;
}

bool SimInstrument::IsKnownOperation(const QString& op) {
    return Handlers().count(op) > 0;
}

SimOutcome SimInstrument::Execute(const QString& op, const QJsonObject& params) {
    const auto it = Handlers().find(op);
    if (it == Handlers().end())
        return SimOutcome::Fail(QString("unknown operation \"%1\"").arg(op));
    const bool control = op.startsWith("sim.");
    if (!control) {
        // A dropped connection counts the instrument requests answered so far.
        for (auto f = scene.faults.begin(); f != scene.faults.end(); ++f)
            if (f->kind == SimFault::Kind::DropConnection) {
                if (f->after-- > 0)
                    continue;
                scene.faults.erase(f);
                SimOutcome dropped;
                dropped.drop = true;
                return dropped;
            }
    }
    SimOutcome outcome = (this->*(it->second))(params);
    if (!control) {
        if (TakeFault(SimFault::Kind::Stall, [&](const SimFault& f) { return f.MatchesOp(op); }))
            outcome.stall = true;
        if (const SimFault* slow =
                TakeFault(SimFault::Kind::Slow, [&](const SimFault& f) { return f.MatchesOp(op); })) {
            outcome.timed = true;
            outcome.realTime = true;
            outcome.seconds = slow->seconds;
        }
    }
    return outcome;
}

void SimInstrument::Delivered(SimOutcome& outcome) {
    if (!outcome.ok)
        return;
    if (outcome.onDelivered)
        outcome.onDelivered();
    if (!outcome.measurement)
        return;
    for (auto f = scene.faults.begin(); f != scene.faults.end(); ++f)
        if (f->kind == SimFault::Kind::Drift && --f->after <= 0) {
            ApplyDrift(f->transform);
            scene.faults.erase(f);
            break;
        }
}

const SimFault* SimInstrument::TakeFault(SimFault::Kind kind,
                                         const std::function<bool(const SimFault&)>& applies) {
    for (auto f = scene.faults.begin(); f != scene.faults.end(); ++f) {
        if (f->kind != kind || !applies(*f))
            continue;
        lastTaken = *f;
        if (f->times > 0 && --f->times == 0)
            scene.faults.erase(f);
        return &lastTaken;
    }
    return nullptr;
}

double SimInstrument::Gauss(double sigma) {
    return sigma * normal(rng);
}

Vector SimInstrument::BeamDirection(const Vector& reading) const {
    Vector d = scene.instrumentToTool.RotateDirection(SimReading::ToXYZ(Vector(1.0, reading.y, reading.z)));
    d.Normalize();
    return d;
}

double SimInstrument::SlewSeconds(const Vector& from, const Vector& to) const {
    double daz = std::fabs(std::remainder(to.y - from.y, 360.0));
    return 0.2 + std::max(daz, std::fabs(to.z - from.z)) / 40.0;
}

QJsonObject SimInstrument::MeasurementJson(const Vector& reading, double quality) {
    const double temperature = scene.temperatureC + Gauss(0.02);
    return QJsonObject{{"time", QDateTime::currentDateTime()
                                    .toOffsetFromUtc(QDateTime::currentDateTime().offsetFromUtc())
                                    .toString(Qt::ISODateWithMs)},
                       {"reading", ReadingJson(reading)},
                       {"quality", std::clamp(quality, 0.0, 100.0)},
                       {"temperatureValid", scene.temperatureValid ? 1 : 0},
                       {"temperature", scene.temperatureValid ? temperature : 0.0},
                       {"serial", scene.serial}};
}

// ---- connection and aim ----

SimOutcome SimInstrument::Initialize(const QJsonObject& p) {
    QString error;
    int cls = 0;
    REQUIRE(ParamInt(p, "hardwareClass", cls, error));
    if (cls < 0 || cls > 2)
        return SimOutcome::Fail(QString("hardware class %1 is not supported (0, 1 or 2)").arg(cls));
    hardwareClass = cls;
    SimOutcome o;
    o.fields = {{"serial", scene.serial}, {"model", scene.model}};
    return o;
}

SimOutcome SimInstrument::SetPosition(const QJsonObject& p) {
    QString error;
    Vector target;
    REQUIRE(ParamReading(p, "reading", target, error));
    SimOutcome o;
    o.timed = true;
    o.seconds = SlewSeconds(aim, target);
    o.onDelivered = [this, target] { aim = target; };
    return o;
}

SimOutcome SimInstrument::GetPosition(const QJsonObject&) {
    SimOutcome o;
    o.fields = {{"reading", ReadingJson(aim)}};
    return o;
}

SimOutcome SimInstrument::WaitBusy(const QJsonObject& p) {
    QString error;
    double seconds = 0;
    REQUIRE(ParamNumber(p, "seconds", seconds, error));
    if (seconds < 0)
        return SimOutcome::Fail("parameter \"seconds\" must not be negative");
    SimOutcome o;
    o.fields = {{"busy", false}};
    return o;
}

SimOutcome SimInstrument::Home(const QJsonObject&) {
    const Vector target(aim.x, 0.0, 0.0);
    SimOutcome o;
    o.timed = true;
    o.seconds = SlewSeconds(aim, target) + 1.0;
    o.onDelivered = [this, target] { aim = target; };
    return o;
}

SimOutcome SimInstrument::SetRedLaserIntensity(const QJsonObject& p) {
    QString error;
    int value = 0;
    REQUIRE(ParamInt(p, "value", value, error));
    if (value < 0 || value > 100)
        return SimOutcome::Fail("red laser intensity must be 0 to 100");
    laserIntensity = value;
    return SimOutcome();
}

// ---- measurement ----

SimOutcome SimInstrument::MeasureBall(int index, double radius, const QString& op) {
    const SimBall& ball = scene.balls[index];
    if (TakeFault(SimFault::Kind::MeasureFail, [&](const SimFault& f) { return f.MatchesBall(ball.name); }))
        return SimOutcome::Fail(QString("no valid return from tooling ball %1").arg(ball.name));
    const Vector centre = ToInstrument(ball.centre);
    Vector reading = SimReading::FromXYZ(centre);
    // The centre comes from a sphere fit with the radius given: a wrong radius moves it along the beam.
    reading.x += radius - ball.radius;
    const double nf = ball.noiseFactor;
    reading += Vector(Gauss(scene.rangeSigma * nf), Gauss(scene.angleSigmaDeg * nf),
                      Gauss(scene.angleSigmaDeg * nf));
    double quality = scene.qualityMax - ball.qualityDrop + Gauss(scene.qualitySigma);
    if (const SimFault* low = TakeFault(SimFault::Kind::LowQuality,
                                        [&](const SimFault& f) { return f.MatchesBall(ball.name); }))
        quality = low->quality;
    SimOutcome o;
    o.timed = true;
    o.seconds = op == "MeasureToolingBallHere" ? 1.5 : 2.5 + SlewSeconds(aim, reading);
    o.measurement = true;
    o.fields = {{"measurement", MeasurementJson(reading, quality)}};
    o.onDelivered = [this, reading] { aim = reading; };
    return o;
}

SimOutcome SimInstrument::MeasureToolingBallHere(const QJsonObject& p) {
    QString error;
    double radius = 0;
    REQUIRE(ParamNumber(p, "radius", radius, error));
    if (!(radius > 0) || radius > 100)
        return SimOutcome::Fail("parameter \"radius\" must be above 0 and at most 100 in");
    const int ball = world.BallOnRay(BeamOrigin(), BeamDirection(aim));
    if (ball < 0)
        return SimOutcome::Fail("no tooling ball in the beam");
    return MeasureBall(ball, radius, "MeasureToolingBallHere");
}

SimOutcome SimInstrument::MeasureToolingBallThere(const QJsonObject& p) {
    QString error;
    double radius = 0;
    Vector expected;
    REQUIRE(ParamReading(p, "reading", expected, error));
    REQUIRE(ParamNumber(p, "radius", radius, error));
    if (!(radius > 0) || radius > 100)
        return SimOutcome::Fail("parameter \"radius\" must be above 0 and at most 100 in");
    const Vector point = scene.instrumentToTool * SimReading::ToXYZ(expected);
    const int ball = world.BallNear(point, scene.ballSearch * radius);
    if (ball < 0)
        return SimOutcome::Fail("no tooling ball found near the expected position");
    return MeasureBall(ball, radius, "MeasureToolingBallThere");
}

SimOutcome SimInstrument::MeasureSVI(const QJsonObject& p) {
    QString error;
    Vector r1, r2;
    double box = 0;
    int stacking = 0, numPts = 0;
    REQUIRE(ParamReading(p, "p1", r1, error));
    REQUIRE(ParamReading(p, "p2", r2, error));
    REQUIRE(ParamNumber(p, "boxDim", box, error));
    REQUIRE(ParamInt(p, "stacking", stacking, error));
    REQUIRE(ParamInt(p, "numPts", numPts, error));
    if (box < 0 || box > 1000 || stacking < 1 || stacking > 1000 || numPts < 1 || numPts > 100000)
        return SimOutcome::Fail("boxDim must be 0 to 1000 in, stacking 1 to 1000 and numPts 1 to 100000");
    const Vector a = scene.instrumentToTool * SimReading::ToXYZ(r1);
    const Vector b = scene.instrumentToTool * SimReading::ToXYZ(r2);
    const double length = a.Distance(b);
    if (!(length > 1e-9))
        return SimOutcome::Fail("point 1 and point 2 are the same point");
    const Vector u = (b - a) / length;
    Vector crossing;
    if (!world.CrossSegment(a - u * box, b + u * box, crossing))
        return SimOutcome::Fail("no surface in range between point 1 and point 2");

    const Vector eye = BeamOrigin();
    Vector w = crossing - eye;
    const double dist = w.Length();
    w.Normalize();
    const SimHit first = world.CastRay(eye, w, 0.0, dist + 1.0, true);
    if (!first.hit || first.distance < dist - 0.01)
        return SimOutcome::Fail("the surface is hidden from the instrument");
    Vector n = world.VisibleNormal(crossing.x, crossing.y);
    if (n.Dot(eye - crossing) < 0)
        n.Reverse();
    const double incidence = SimWorld::IncidenceDeg(eye, crossing, n);
    if (incidence > scene.maxIncidenceDeg)
        return SimOutcome::Fail(
            QString("no usable return: incidence angle %1 degrees").arg(incidence, 0, 'f', 1));

    // Shots over a square of side boxDim across the beam; each point averages `stacking` shots.
    Vector e1 = w.Cross(Vector(0, 0, 1));
    if (!e1.Normalize()) {
        e1 = w.Cross(Vector(1, 0, 0));
        e1.Normalize();
    }
    const Vector e2 = e1.Cross(w);
    const int k = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(numPts))));
    const double rangeShot = scene.rangeSigma / std::sqrt(static_cast<double>(stacking));
    const double lateralShot = dist * scene.angleSigmaDeg * kDeg / std::sqrt(static_cast<double>(stacking));
    const double window = 3.0 * box + 1.0;
    Vector sum;
    int hits = 0;
    for (int i = 0; i < numPts; ++i) {
        const double sx = box * ((i % k + 0.5) / k - 0.5), sy = box * ((i / k + 0.5) / k - 0.5);
        Vector d = crossing + e1 * sx + e2 * sy - eye;
        d.Normalize();
        const SimHit h = world.CastRay(eye, d, dist - window, dist + window, false);
        if (!h.hit)
            continue;
        sum += h.point + d * Gauss(rangeShot) + e1 * Gauss(lateralShot) + e2 * Gauss(lateralShot);
        ++hits;
    }
    if (hits < std::max(1, numPts / 4))
        return SimOutcome::Fail(QString("too few returns in the box (%1 of %2)").arg(hits).arg(numPts));
    const Vector centroid = sum / hits;
    // The point of the averaged surface patch that lies on the line from point 1 to point 2.
    Vector result = centroid;
    const double un = u.Dot(n);
    if (std::fabs(un) > 0.05)
        result = a + u * ((centroid - a).Dot(n) / un);

    if (TakeFault(SimFault::Kind::MeasureFail, [&](const SimFault& f) { return f.MatchesPoint(result); }))
        return SimOutcome::Fail("no valid return from the surface");
    const double fraction = static_cast<double>(hits) / numPts;
    double quality = scene.qualityMax * std::pow(std::cos(incidence * kDeg), scene.qualityExponent) *
                         (0.7 + 0.3 * fraction) +
                     Gauss(scene.qualitySigma);
    if (const SimFault* low =
            TakeFault(SimFault::Kind::LowQuality, [&](const SimFault& f) { return f.MatchesPoint(result); }))
        quality = low->quality;
    const Vector reading = SimReading::FromXYZ(ToInstrument(result));
    SimOutcome o;
    o.timed = true;
    o.seconds = 0.3 + SlewSeconds(aim, reading) + numPts * stacking * 0.0004;
    o.measurement = true;
    o.fields = {{"measurement", MeasurementJson(reading, quality)}, {"incidence", incidence}};
    o.onDelivered = [this, reading] { aim = reading; };
    return o;
}

// ---- focus and camera ----

SimOutcome SimInstrument::AutoFocus(const QJsonObject&) {
    const SimHit h = world.CastRay(BeamOrigin(), BeamDirection(aim), focusMin, focusMax, true);
    if (!h.hit)
        return SimOutcome::Fail("nothing in the beam within the focus limits");
    SimOutcome o;
    o.timed = true;
    o.seconds = 0.8;
    o.fields = {{"distance", h.distance}};
    const double distance = h.distance;
    o.onDelivered = [this, distance] { aim.x = distance; };
    return o;
}

SimOutcome SimInstrument::SetFocusLimits(const QJsonObject& p) {
    QString error;
    double mn = 0, mx = 0;
    REQUIRE(ParamNumber(p, "min", mn, error));
    REQUIRE(ParamNumber(p, "max", mx, error));
    if (mn < 0 || mx <= mn || mx > 1e5)
        return SimOutcome::Fail("focus limits need 0 <= min < max <= 100000 in");
    focusMin = mn;
    focusMax = mx;
    SimOutcome o;
    o.fields = {{"min", mn}, {"max", mx}};
    return o;
}

SimOutcome SimInstrument::GetFocusLimits(const QJsonObject&) {
    SimOutcome o;
    o.fields = {{"min", focusMin}, {"max", focusMax}};
    return o;
}

SimOutcome SimInstrument::SetCameraAutoFocus(const QJsonObject& p) {
    QString error;
    bool on = false;
    REQUIRE(ParamBool(p, "on", on, error));
    cameraAutoFocus = on;
    return SimOutcome();
}

SimOutcome SimInstrument::SetCameraFocusDistance(const QJsonObject& p) {
    QString error;
    double distance = 0;
    REQUIRE(ParamNumber(p, "distance", distance, error));
    if (distance < 0 || distance > 1e5)
        return SimOutcome::Fail("camera focus distance must be 0 to 100000 in");
    cameraFocusDistance = distance;
    return SimOutcome();
}

double SimInstrument::Snr() const {
    const SimHit h = world.CastRay(BeamOrigin(), BeamDirection(aim), 0.0, 5000.0, true);
    if (!h.hit)
        return 0.0;
    const double incidence = SimWorld::IncidenceDeg(BeamOrigin(), h.point, h.normal);
    return std::max(0.0, 48.0 - incidence / 3.0 - 10.0 * std::log10(std::max(1.0, h.distance / 50.0)));
}

// ---- operational checks ----

SimOutcome SimInstrument::OpCheckOutcome(const QString& op, double seconds, QJsonObject good,
                                         QJsonObject bad) {
    SimOutcome o;
    o.timed = true;
    o.seconds = seconds;
    o.fields = good;
    if (const SimFault* f =
            TakeFault(SimFault::Kind::OpCheckFail, [&](const SimFault& x) { return x.MatchesOp(op); })) {
        o.fields = bad;
        if (!f->valuesOnly) {
            o.ok = false;
            o.reason = QString("%1 failed").arg(op);
        }
    }
    return o;
}

SimOutcome SimInstrument::OpCheckLinearization(const QJsonObject&) {
    return OpCheckOutcome("OpCheckLinearization", 4.0, {{"linearity", 2.0 + std::fabs(Gauss(0.4))}},
                          {{"linearity", 14.5 + std::fabs(Gauss(0.5))}});
}

SimOutcome SimInstrument::OpCheckSelfTest(const QJsonObject&) {
    QJsonObject good{{"RefArmLength", 11.811 + Gauss(0.00005)},
                     {"RefArmQuality", 92.0 + Gauss(1.0)},
                     {"MirrorMeasurementCount", 100},
                     {"MirrorMeasurementRangeMean", 3.937 + Gauss(0.00005)},
                     {"MirrorMeasurementRangeStdDev", 0.00008 + std::fabs(Gauss(0.00001))},
                     {"MirrorMeasurementQualityMean", 90.0 + Gauss(1.0)},
                     {"MirrorMeasurementQualityStdDev", 1.2 + std::fabs(Gauss(0.1))},
                     {"PassedRefArmQuality", 1},
                     {"PassedMirrorOffsetDelta", 1},
                     {"PassedMirrorOffsetStdDev", 1},
                     {"PassedMirrorMeanQuality", 1},
                     {"PassedOverall", 1}};
    QJsonObject bad = good;
    bad["RefArmQuality"] = 31.0 + Gauss(1.0);
    bad["MirrorMeasurementQualityMean"] = 38.0 + Gauss(1.0);
    bad["PassedRefArmQuality"] = 0;
    bad["PassedMirrorMeanQuality"] = 0;
    bad["PassedOverall"] = 0;
    return OpCheckOutcome("OpCheckSelfTest", 8.0, good, bad);
}

SimOutcome SimInstrument::OpCheckFlipTest(const QJsonObject&) {
    const SimHit h = world.CastRay(BeamOrigin(), BeamDirection(aim), 0.0, 5000.0, true);
    if (!h.hit)
        return SimOutcome::Fail("no target in the beam for the flip test");
    const Vector truth = SimReading::FromXYZ(ToInstrument(h.point));
    const double quality =
        scene.qualityMax * std::pow(std::cos(SimWorld::IncidenceDeg(BeamOrigin(), h.point, h.normal) * kDeg),
                                    scene.qualityExponent);
    // Front and back sights of a healthy instrument agree within a few tenths of a thousandth.
    const Vector front = truth + Vector(Gauss(0.00012), Gauss(0.00015), Gauss(0.00015));
    Vector back = truth + Vector(Gauss(0.00012), Gauss(0.00015), Gauss(0.00015));
    const bool bad =
        TakeFault(SimFault::Kind::FlipOutOfTolerance, [](const SimFault&) { return true; }) != nullptr;
    if (bad)
        back += Vector(0.0042, -0.0031, 0.0024);
    const Vector diff = front - back;
    const QJsonObject fields{{"front", MeasurementJson(front, quality + Gauss(scene.qualitySigma))},
                             {"back", MeasurementJson(back, quality + Gauss(scene.qualitySigma))},
                             {"difference", ReadingJson(diff)},
                             {"text", bad ? "front/back difference exceeds the instrument's limits"
                                          : "front/back difference within the instrument's limits"}};
    // An injected op-check failure fails the call and keeps the readings in the record.
    return OpCheckOutcome("OpCheckFlipTest", 6.0, fields, fields);
}

SimOutcome SimInstrument::OpCheckStareTest(const QJsonObject&) {
    return OpCheckOutcome("OpCheckStareTest", 5.0, {}, {});
}

SimOutcome SimInstrument::OpCheckFullComp(const QJsonObject&) {
    return OpCheckOutcome("OpCheckFullComp", 15.0, {}, {});
}

SimOutcome SimInstrument::OpCheckLOSeparation(const QJsonObject& p) {
    QString error;
    int region = 0;
    REQUIRE(ParamInt(p, "region", region, error));
    if (region < 1 || region > 3)
        return SimOutcome::Fail("region must be 1, 2 or 3");
    auto side = [&](const char* prefix, double range) {
        QJsonObject o;
        o[QString("%1MeasurementCount").arg(prefix)] = 50;
        o[QString("%1MeasurementRangeMean").arg(prefix)] = range + Gauss(0.0001);
        o[QString("%1MeasurementRangeStdDev").arg(prefix)] = 0.0002 + std::fabs(Gauss(0.00002));
        o[QString("%1MeasurementQualityMean").arg(prefix)] = 88.0 + Gauss(1.0);
        o[QString("%1MeasurementQualityStdDev").arg(prefix)] = 1.5 + std::fabs(Gauss(0.1));
        return o;
    };
    QJsonObject good{{"PrimaryLO", region}, {"SecondaryLO", region + 1}};
    for (const QJsonObject& part :
         {side("PrimaryLO", 393.7 * region), side("SecondaryLO", 393.7 * region + 0.02)})
        for (auto it = part.begin(); it != part.end(); ++it)
            good[it.key()] = it.value();
    QJsonObject bad = good;
    bad["SecondaryLOMeasurementRangeMean"] = good["PrimaryLOMeasurementRangeMean"].toDouble() + 1.7;
    return OpCheckOutcome("OpCheckLOSeparation", 5.0, good, bad);
}

// ---- control ----

SimOutcome SimInstrument::SimSetPartPresent(const QJsonObject& p) {
    QString error;
    bool present = false;
    REQUIRE(ParamBool(p, "present", present, error));
    scene.partPresent = present;
    SimOutcome o;
    o.fields = {{"partPresent", present}};
    return o;
}

SimOutcome SimInstrument::SimInjectFault(const QJsonObject& p) {
    QString error;
    SimFault fault;
    const QJsonObject description = p.value("fault").isObject() ? p.value("fault").toObject() : p;
    if (!SimFault::FromJson(description, fault, error))
        return SimOutcome::Fail(error);
    if (fault.kind == SimFault::Kind::Drift && fault.after == 0)
        ApplyDrift(fault.transform);
    else
        scene.faults.push_back(fault);
    SimOutcome o;
    o.fields = {{"faults", static_cast<int>(scene.faults.size())}};
    return o;
}

SimOutcome SimInstrument::SimClearFaults(const QJsonObject&) {
    scene.faults.clear();
    return SimOutcome();
}

SimOutcome SimInstrument::SimMoveInstrument(const QJsonObject& p) {
    QString error;
    Transform t;
    if (!SimTransformJson::Read(p.value("transform"), t, error))
        return SimOutcome::Fail(error);
    ApplyDrift(t);
    return SimOutcome();
}

SimOutcome SimInstrument::SimTruth(const QJsonObject&) {
    QJsonArray balls;
    for (const SimBall& b : scene.balls)
        balls.append(QJsonObject{{"name", b.name},
                                 {"reading", ReadingJson(SimReading::FromXYZ(ToInstrument(b.centre)))},
                                 {"radius", b.radius}});
    SimOutcome o;
    o.fields = {{"partPresent", scene.partPresent},
                {"balls", balls},
                {"instrumentToTool", SimTransformJson::Write(scene.instrumentToTool)}};
    return o;
}

SimOutcome SimInstrument::SimSetTimeScale(const QJsonObject& p) {
    QString error;
    double value = 0;
    REQUIRE(ParamNumber(p, "value", value, error));
    if (value < 0 || value > 1000)
        return SimOutcome::Fail("time scale must be 0 to 1000");
    scene.timeScale = value;
    return SimOutcome();
}

SimOutcome SimInstrument::SimGetScene(const QJsonObject&) {
    SimOutcome o;
    o.fields = {{"scene", scene.ToJson()}};
    return o;
}
