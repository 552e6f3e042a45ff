/*
 * Turns an operation name and its parameters into an outcome: the reply, the time it takes and
 * what changes when it goes out. Execute picks the handler from a table, and the handler works
 * from the scene and the current aim. Delivered must follow once the reply is sent, because the
 * aim moves, the noted faults are spent and measurements are counted there; an outcome that is not
 * delivered leaves all three alone. Readings are range, azimuth and elevation in the instrument's
 * frame, while the scene's geometry is in the tool's frame.
 */
#include "SimInstrument.h"

#include "SimParams.h"

#include <QDateTime>
#include <QJsonArray>
#include <algorithm>
#include <cmath>

using SimParams::ReadBool;
using SimParams::ReadInt;
using SimParams::ReadNumber;
using SimParams::ReadReading;

// The world and the error model are built from the member scene, so scene has to stay declared
// before them in the class.
SimInstrument::SimInstrument(const SimScene& s) : scene(s), world(scene), errors(scene, s.seed) {
    // Start aimed at the middle of the tool, as a technician would leave it.
    const Vector centre = scene.tool.PointAt(0.5 * (scene.tool.rect.x0 + scene.tool.rect.x1),
                                             0.5 * (scene.tool.rect.y0 + scene.tool.rect.y1));
    // Worked out before the faults are added: a drift that acts at once moves the instrument
    // afterwards and the aim keeps its angles, so the beam then lands off the middle.
    aim = XYZToRangeAzEl(ToInstrument(centre));
    for (const SimFault& f : scene.faults)
        AddFault(f);
    scene.faults.clear(); // the book keeps them from here on
}

void SimInstrument::AddFault(const SimFault& fault) {
    // The book looks at these two kinds only when a measurement is delivered, so a count of 0 has
    // to act here to affect the very first one.
    if ((fault.kind == SimFault::Kind::Drift || fault.kind == SimFault::Kind::BallMoved) && fault.after == 0)
        Apply(fault);
    else
        faults.Add(fault);
}

// The one list of operations, built on first use. Execute and IsKnownOperation both read it, so
// they agree on what exists. The "sim." prefix is more than a name: Execute goes by it to keep
// control operations clear of faults.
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

// An unknown name fails before it is counted; a known one is counted even when the connection is
// then dropped. The handler runs before stall and slow are looked up, so these also act on an
// outcome that failed.
SimOutcome SimInstrument::Execute(const QString& op, const QJsonObject& params) {
    const auto it = Handlers().find(op);
    if (it == Handlers().end())
        return SimOutcome::Fail(QString("unknown operation \"%1\"").arg(op));
    ++operationCounts[op];
    const bool control = op.startsWith("sim.");
    // Tested before the handler runs, so a dropped request changes no instrument state. Control
    // operations skip the test and so do not use up the countdown.
    if (!control && faults.DropNow()) {
        SimOutcome dropped;
        dropped.drop = true;
        return dropped;
    }
    SimOutcome outcome = (this->*(it->second))(params);
    if (!control) {
        auto matches = [&](const SimFault& f) { return f.MatchesOp(op); };
        if (faults.Take(SimFault::Kind::Stall, matches))
            outcome.stall = true;
        // The fault's seconds replace the handler's own time rather than adding to it, and they
        // delay even an outcome that was not timed.
        if (const std::optional<SimFault> slow = faults.Take(SimFault::Kind::Slow, matches)) {
            outcome.timed = true;
            outcome.realTime = true;
            outcome.seconds = slow->seconds;
        }
    }
    return outcome;
}

void SimInstrument::Delivered(SimOutcome& outcome) {
    // Spent before the check for failure, because a failed measurement carries the use of the very
    // fault that made it fail.
    faults.Spend(outcome.faultUses);
    if (!outcome.ok)
        return;
    if (outcome.onDelivered)
        outcome.onDelivered();
    // Faults fall due after the reply is settled: with a drift of after 3, the third reading still
    // comes from the old pose and the next one shows the shift. A failed outcome does not count.
    if (outcome.measurement)
        for (const SimFault& due : faults.CountMeasurement(outcome.ball))
            Apply(due);
}

void SimInstrument::Apply(const SimFault& due) {
    if (due.kind == SimFault::Kind::Drift) {
        // Multiplied from the left, so the drift is expressed in the tool frame and follows the
        // existing pose. Swapping the factors would apply it in the instrument's own frame.
        scene.instrumentToTool = due.transform * scene.instrumentToTool;
        return;
    }
    // A name that matches no ball leaves the scene as it is. The displacement is in the tool
    // frame, like the centre.
    if (const int ball = scene.FindBall(due.ball); ball >= 0)
        scene.balls[ball].centre += due.displacement;
}

Vector SimInstrument::BeamDirection(const Vector& reading) const {
    // The range is replaced by 1, so only the angles count and an aim at zero range still has a
    // direction.
    Vector d = scene.instrumentToTool.RotateDirection(RangeAzElToXYZ(Vector(1.0, reading.y, reading.z)));
    d.Normalize();
    return d;
}

double SimInstrument::SlewSeconds(const Vector& from, const Vector& to) const {
    // The remainder takes the short way round: from 170 to -170 degrees is 20, not 340. The larger
    // of the two angles sets the time, here 0.2 + 20 / 40 = 0.7 s if elevation changes by less;
    // range plays no part.
    double daz = std::fabs(std::remainder(to.y - from.y, 360.0));
    return 0.2 + std::max(daz, std::fabs(to.z - from.z)) / 40.0;
}

QJsonObject SimInstrument::MeasurementJson(const Vector& reading, double quality) {
    // Drawn even when the temperature is not valid, so that switch does not shift the random
    // numbers that follow.
    const double temperature = scene.temperatureC + Gauss(0.02);
    // The explicit offset makes Qt write the UTC offset into the text; a plain local time would be
    // written without one.
    return QJsonObject{{"time", QDateTime::currentDateTime()
                                    .toOffsetFromUtc(QDateTime::currentDateTime().offsetFromUtc())
                                    .toString(Qt::ISODateWithMs)},
                       {"reading", ZelJson::VectorToJson(reading)},
                       {"quality", std::clamp(quality, 0.0, 100.0)},
                       {"temperatureValid", scene.temperatureValid ? 1 : 0},
                       {"temperature", scene.temperatureValid ? temperature : 0.0},
                       {"serial", scene.serial}};
}

// ---- connection and aim ----

SimOutcome SimInstrument::Initialize(const QJsonObject& p) {
    QString error;
    int cls = 0;
    SIM_REQUIRE(ReadInt(p, "hardwareClass", cls, error));
    if (cls < 0 || cls > 2)
        return SimOutcome::Fail(QString("hardware class %1 is not supported (0, 1 or 2)").arg(cls));
    hardwareClass = cls;
    SimOutcome o;
    o.fields = {{"serial", scene.serial}, {"model", scene.model}};
    return o;
}

// The aim changes on delivery, so a stopped move leaves it at the old position. The target is
// captured by value because the callback runs after this method has returned.
SimOutcome SimInstrument::SetPosition(const QJsonObject& p) {
    QString error;
    Vector target;
    SIM_REQUIRE(ReadReading(p, "reading", target, error));
    SimOutcome o;
    o.timed = true;
    o.seconds = SlewSeconds(aim, target);
    o.onDelivered = [this, target] { aim = target; };
    return o;
}

// Reports the aim as last delivered, so a move still under way does not show yet.
SimOutcome SimInstrument::GetPosition(const QJsonObject&) {
    SimOutcome o;
    o.fields = {{"reading", ZelJson::VectorToJson(aim)}};
    return o;
}

// Leaves the instrument as it is: the seconds are checked for range, and the outcome is untimed
// with busy false.
SimOutcome SimInstrument::WaitBusy(const QJsonObject& p) {
    QString error;
    double seconds = 0;
    SIM_REQUIRE(ReadNumber(p, "seconds", seconds, error));
    if (seconds < 0)
        return SimOutcome::Fail("parameter \"seconds\" must not be negative");
    SimOutcome o;
    o.fields = {{"busy", false}};
    return o;
}

SimOutcome SimInstrument::Home(const QJsonObject&) {
    // Only the angles go to zero; the range is kept. From azimuth 80 and elevation 0 this takes
    // 0.2 + 80 / 40 + 1 = 3.2 s.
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
    SIM_REQUIRE(ReadInt(p, "value", value, error));
    if (value < 0 || value > 100)
        return SimOutcome::Fail("red laser intensity must be 0 to 100");
    laserIntensity = value;
    return SimOutcome();
}

// ---- measurement ----

void SimInstrument::ApplyBias(Vector& reading, const QString& ball, const Vector& toolPoint, SimOutcome& o) {
    // Only the first matching bias counts; several are not summed. Find is used instead of Take so
    // that a reading stopped before its reply leaves the bias for the next one.
    if (const std::optional<SimFault> bias = faults.Find(
            SimFault::Kind::Bias, [&](const SimFault& f) { return f.MatchesReading(ball, toolPoint); },
            o.faultUses))
        reading.x += bias->offset;
}

// Shared by both ball operations; index must be a valid ball. The radius is the caller's and may
// differ from the ball's own, which is why the fit is given both.
SimOutcome SimInstrument::MeasureBall(int index, double radius, const QString& op) {
    const SimBall& ball = scene.balls[index];
    SimOutcome o;
    auto thisBall = [&](const SimFault& f) { return f.MatchesBall(ball.name); };
    // Looked up first: a failed measurement returns before bias and low quality are noted, so
    // those faults remain for a later try. It is also untimed and does not count as a measurement.
    if (faults.Find(SimFault::Kind::MeasureFail, thisBall, o.faultUses)) {
        o.ok = false;
        o.reason = QString("no valid return from tooling ball %1").arg(ball.name);
        return o;
    }
    // The centre of a sphere of the radius given, fitted to the returns from the ball's visible cap.
    const Vector centre =
        errors.FitBallCentre(ToInstrument(ball.centre), ball.radius, radius, ball.noiseFactor);
    Vector reading = XYZToRangeAzEl(centre);
    // Matched by the ball's true centre, not by the noisy reading, so noise cannot move a reading
    // in or out of a fault's reach.
    ApplyBias(reading, ball.name, ball.centre, o);
    double quality = errors.BallQuality(ball.qualityDrop);
    if (const std::optional<SimFault> low = faults.Find(SimFault::Kind::LowQuality, thisBall, o.faultUses))
        quality = low->quality;
    o.timed = true;
    // The slew belongs to the second case alone: measuring "here" takes a flat 1.5 s, while a ball
    // 10 degrees away takes 2.5 + 0.2 + 0.25 = 2.95 s.
    o.seconds = op == "MeasureToolingBallHere" ? 1.5 : 2.5 + SlewSeconds(aim, reading);
    o.measurement = true;
    o.ball = ball.name;
    o.fields = {{"measurement", MeasurementJson(reading, quality)}};
    // The aim takes over the reading as reported, noise and bias included.
    o.onDelivered = [this, reading] { aim = reading; };
    return o;
}

SimOutcome SimInstrument::MeasureToolingBallHere(const QJsonObject& p) {
    QString error;
    double radius = 0;
    SIM_REQUIRE(ReadNumber(p, "radius", radius, error));
    // Written as a negation so that NaN is refused too.
    if (!(radius > 0) || radius > 100)
        return SimOutcome::Fail("parameter \"radius\" must be above 0 and at most 100 in");
    // The ball is chosen by the current aim alone; the radius given matters only to the fit.
    const int ball = world.BallOnRay(BeamOrigin(), BeamDirection(aim));
    if (ball < 0)
        return SimOutcome::Fail("no tooling ball in the beam");
    return MeasureBall(ball, radius, "MeasureToolingBallHere");
}

SimOutcome SimInstrument::MeasureToolingBallThere(const QJsonObject& p) {
    QString error;
    double radius = 0;
    Vector expected;
    SIM_REQUIRE(ReadReading(p, "reading", expected, error));
    SIM_REQUIRE(ReadNumber(p, "radius", radius, error));
    if (!(radius > 0) || radius > 100)
        return SimOutcome::Fail("parameter \"radius\" must be above 0 and at most 100 in");
    const Vector point = scene.instrumentToTool * RangeAzElToXYZ(expected);
    // The reach grows with the radius given: twice the radius searches twice as far around the
    // expected centre.
    const int ball = world.BallNear(point, scene.ballSearch * radius);
    if (ball < 0)
        return SimOutcome::Fail("no tooling ball found near the expected position");
    return MeasureBall(ball, radius, "MeasureToolingBallThere");
}

// Works in the tool frame and expects u to be of unit length. It first checks that the crossing
// can be seen at a usable angle, then averages the spots' returns and slides the result onto the
// line. On false, reason is set and patch is not to be used.
bool SimInstrument::MeasurePatch(const Vector& a, const Vector& u, const Vector& crossing, double box,
                                 int stacking, int numPts, Patch& patch, QString& reason) {
    const Vector eye = BeamOrigin();
    Vector w = crossing - eye;
    const double dist = w.Length();
    w.Normalize();
    // The ray runs a little past the crossing so that the surface itself can be hit. With the
    // crossing at 100, a first hit at 99.98 means something stands in front, while 99.995 passes
    // as the surface.
    const SimHit first = world.CastRay(eye, w, 0.0, dist + 1.0, true);
    if (!first.hit || first.distance < dist - 0.01) {
        reason = "the surface is hidden from the instrument";
        return false;
    }
    // Turned to face the instrument, so a positive spot error always lies on the instrument's side
    // of the surface.
    Vector n = world.VisibleNormal(crossing.x, crossing.y);
    if (n.Dot(eye - crossing) < 0)
        n.Reverse();
    patch.incidence = SimWorld::IncidenceDeg(eye, crossing, n);
    if (patch.incidence > scene.maxIncidenceDeg) {
        reason = QString("no usable return: incidence angle %1 degrees").arg(patch.incidence, 0, 'f', 1);
        return false;
    }
    // Spots spread evenly over a square of side boxDim across the beam: each a step further one way
    // and a golden-ratio step round the other, so that any count covers the square evenly. Each
    // spot's return lies off the surface along its normal by the spot's error and the mean error of
    // its stacked shots. A box of more spots than kMaxTracedSpots is traced through that many,
    // spread the same way, each error scaled so that their mean errs as the mean of all numPts
    // would: the point follows the stated model at any count, and no request holds the simulator
    // for seconds.
    Vector e1, e2;
    SimWorld::Across(w, e1, e2);
    // Limits how far a spot may lie before or behind the crossing, 31 for a box of 10, so that a
    // ray slipping past an edge to something distant does not drag the mean.
    const double window = 3.0 * box + 1.0;
    const int traced = std::min(numPts, kMaxTracedSpots);
    // For 6400 points, 64 are traced and the scale is 0.1: with independent errors the mean of 64
    // errs by s * 0.1 / 8 = s / 80, the same as the mean of 6400.
    const double errorScale = std::sqrt(static_cast<double>(traced) / numPts); // 1 when all are traced
    Vector sum;
    int hits = 0;
    for (int i = 0; i < traced; ++i) {
        const double golden = 0.6180339887498949 * (i + 0.5);
        // Both offsets stay within half a box of the crossing. The first three sx are about
        // -0.191, 0.427 and 0.045 of the box; a box of 0 puts every spot on the crossing.
        const double sx = box * (golden - std::floor(golden) - 0.5), sy = box * ((i + 0.5) / traced - 0.5);
        Vector d = crossing + e1 * sx + e2 * sy - eye;
        d.Normalize();
        const SimHit h = world.CastRay(eye, d, dist - window, dist + window, false);
        if (!h.hit)
            continue;
        sum += h.point + n * (errors.SpotError(dist, patch.incidence, stacking) * errorScale);
        ++hits;
    }
    // A quarter of the traced spots must return, 16 of 64. The minimum of 1 covers fewer than four
    // spots and keeps the division by hits below from meeting zero. The message scales the count
    // to the request: 10 of 64 reads as 1000 of 6400.
    if (hits < std::max(1, traced / 4)) {
        reason = QString("too few returns in the box (%1 of %2)")
                     .arg(static_cast<qint64>(std::llround(static_cast<double>(hits) * numPts / traced)))
                     .arg(numPts);
        return false;
    }
    patch.returned = static_cast<double>(hits) / traced;
    // The point of the averaged surface patch that lies on the line from point 1 to point 2.
    const Vector centroid = sum / hits;
    patch.point = centroid;
    // The line is cut with the plane through the centroid. With n = (0, 0, 1), u = (0, 0, -1) and
    // the centroid 10 below a, the step is -10 / -1 = 10. Within about 3 degrees of the surface
    // the division would magnify noise over twentyfold, so the centroid itself is kept, which need
    // not be on the line.
    const double un = u.Dot(n);
    if (std::fabs(un) > 0.05)
        patch.point = a + u * ((centroid - a).Dot(n) / un);
    return true;
}

SimOutcome SimInstrument::MeasureSVI(const QJsonObject& p) {
    QString error;
    Vector r1, r2;
    double box = 0;
    int stacking = 0, numPts = 0;
    SIM_REQUIRE(ReadReading(p, "p1", r1, error));
    SIM_REQUIRE(ReadReading(p, "p2", r2, error));
    SIM_REQUIRE(ReadNumber(p, "boxDim", box, error));
    SIM_REQUIRE(ReadInt(p, "stacking", stacking, error));
    SIM_REQUIRE(ReadInt(p, "numPts", numPts, error));
    if (box < 0 || box > 1000 || stacking < 1 || stacking > 1000 || numPts < 1 || numPts > 100000)
        return SimOutcome::Fail("boxDim must be 0 to 1000 in, stacking 1 to 1000 and numPts 1 to 100000");
    const Vector a = scene.instrumentToTool * RangeAzElToXYZ(r1);
    const Vector b = scene.instrumentToTool * RangeAzElToXYZ(r2);
    const double length = a.Distance(b);
    // Checked before the division that makes u a unit vector.
    if (!(length > 1e-9))
        return SimOutcome::Fail("point 1 and point 2 are the same point");
    const Vector u = (b - a) / length;
    Vector crossing;
    // The search goes one box beyond both points, so points 10 apart with a box of 2 search a
    // length of 14 and a surface just outside them is still found.
    if (!world.CrossSegment(a - u * box, b + u * box, crossing))
        return SimOutcome::Fail("no surface in range between point 1 and point 2");
    Patch patch;
    QString reason;
    if (!MeasurePatch(a, u, crossing, box, stacking, numPts, patch, reason))
        return SimOutcome::Fail(reason);

    SimOutcome o;
    // Faults are matched against the point measured, so the patch has to come first. A patch that
    // fails by itself returns earlier and notes no fault.
    auto here = [&](const SimFault& f) { return f.MatchesPoint(patch.point); };
    if (faults.Find(SimFault::Kind::MeasureFail, here, o.faultUses)) {
        o.ok = false;
        o.reason = "no valid return from the surface";
        return o;
    }
    double quality = errors.SurfaceQuality(patch.incidence, patch.returned);
    if (const std::optional<SimFault> low = faults.Find(SimFault::Kind::LowQuality, here, o.faultUses))
        quality = low->quality;
    Vector reading = XYZToRangeAzEl(ToInstrument(patch.point));
    ApplyBias(reading, QString(), patch.point, o);
    o.timed = true;
    // Shots add up: 100 points stacked 10 times take 0.4 s on top of the slew and the fixed 0.3 s.
    o.seconds = 0.3 + SlewSeconds(aim, reading) + numPts * stacking * 0.0004;
    o.measurement = true;
    o.fields = {{"measurement", MeasurementJson(reading, quality)}, {"incidence", patch.incidence}};
    o.onDelivered = [this, reading] { aim = reading; };
    return o;
}

// ---- focus and camera ----

SimOutcome SimInstrument::AutoFocus(const QJsonObject&) {
    // Only hits between the focus limits count, so the limits can exclude something nearer or
    // farther in the beam.
    const SimHit h = world.CastRay(BeamOrigin(), BeamDirection(aim), focusMin, focusMax, true);
    if (!h.hit)
        return SimOutcome::Fail("nothing in the beam within the focus limits");
    SimOutcome o;
    o.timed = true;
    o.seconds = 0.8;
    o.fields = {{"distance", h.distance}};
    const double distance = h.distance;
    // Only the range changes; the angles stay as they are at delivery.
    o.onDelivered = [this, distance] { aim.x = distance; };
    return o;
}

SimOutcome SimInstrument::SetFocusLimits(const QJsonObject& p) {
    QString error;
    double mn = 0, mx = 0;
    SIM_REQUIRE(ReadNumber(p, "min", mn, error));
    SIM_REQUIRE(ReadNumber(p, "max", mx, error));
    // Both limits are checked before either is stored, so a refused request leaves the old pair
    // whole.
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
    SIM_REQUIRE(ReadBool(p, "on", on, error));
    cameraAutoFocus = on;
    return SimOutcome();
}

SimOutcome SimInstrument::SetCameraFocusDistance(const QJsonObject& p) {
    QString error;
    double distance = 0;
    SIM_REQUIRE(ReadNumber(p, "distance", distance, error));
    if (distance < 0 || distance > 1e5)
        return SimOutcome::Fail("camera focus distance must be 0 to 100000 in");
    // Stored whether or not camera autofocus is on.
    cameraFocusDistance = distance;
    return SimOutcome();
}

// Draws no random numbers, so reading it does not disturb later measurements. It ignores the focus
// limits and looks out to 5000.
double SimInstrument::Snr() const {
    const SimHit h = world.CastRay(BeamOrigin(), BeamDirection(aim), 0.0, 5000.0, true);
    if (!h.hit)
        return 0.0;
    const double incidence = SimWorld::IncidenceDeg(BeamOrigin(), h.point, h.normal);
    // Loses 1 dB for every 3 degrees of incidence and 10 dB for each tenfold distance beyond 50:
    // at 500 and 30 degrees, 48 - 10 - 10 = 28. Nearer than 50 there is no distance loss.
    return std::max(0.0, 48.0 - incidence / 3.0 - 10.0 * std::log10(std::max(1.0, h.distance / 50.0)));
}
