// The control channel: what a trainer or a test changes in the running simulator, and the truth.
#include "SimInstrument.h"

#include "SimParams.h"

#include <QJsonArray>

// Sets the part's presence from a flag given as true, false, 0 or 1. SIM_REQUIRE returns from the
// handler with the text in the local `error`, so that variable must exist under this name before
// the macro, and the scene is untouched when the flag is wrong.
SimOutcome SimInstrument::SimSetPartPresent(const QJsonObject& p) {
    QString error;
    bool present = false;
    SIM_REQUIRE(SimParams::ReadBool(p, "present", present, error));
    scene.partPresent = present;
    SimOutcome o;
    o.fields = {{"partPresent", present}};
    return o;
}

// Adds one fault to the live set and replies with the new count.
SimOutcome SimInstrument::SimInjectFault(const QJsonObject& p) {
    QString error;
    SimFault fault;
    // The description may sit under "fault" or be the parameters themselves; anything but an
    // object under that key falls back to the second form.
    const QJsonObject description = p.value("fault").isObject() ? p.value("fault").toObject() : p;
    if (!SimFault::FromJson(description, fault, error))
        return SimOutcome::Fail(error);
    // The same rule as in SimScene::FromJson: a moved ball must exist, or the fault would refer to
    // nothing.
    if (fault.kind == SimFault::Kind::BallMoved && scene.FindBall(fault.ball) < 0)
        return SimOutcome::Fail(QString("there is no ball \"%1\"").arg(fault.ball));
    AddFault(fault);
    SimOutcome o;
    o.fields = {{"faults", faults.Count()}};
    return o;
}

SimOutcome SimInstrument::SimClearFaults(const QJsonObject&) {
    faults.Clear();
    return SimOutcome();
}

SimOutcome SimInstrument::SimMoveInstrument(const QJsonObject& p) {
    QString error;
    Transform t;
    if (!SimTransformJson::Read(p.value("transform"), t, error))
        return SimOutcome::Fail(error);
    // The move is multiplied onto the present pose, not put in its place, so sending the same
    // transform twice moves the instrument twice.
    scene.instrumentToTool = t * scene.instrumentToTool;
    return SimOutcome();
}

// Reports where the line through the point meets each surface layer; a layer that is not met is
// null. The normal must have unit length, since it scales both the reach and the thickness.
QJsonObject SimInstrument::TruthAlong(const Vector& point, const Vector& normal) const {
    // The crossing nearest to the point along its normal line, either way, within a few inches.
    constexpr double kReach = 5.0;
    auto crossing = [&](SimLayer layer) -> QJsonValue {
        Vector above, below;
        const bool up = world.CrossSegment(point, point + normal * kReach, above, layer);
        const bool down = world.CrossSegment(point, point - normal * kReach, below, layer);
        if (!up && !down)
            return QJsonValue();
        // With crossings 0.3 above and 0.1 below, the lower one is taken; on a tie the upper one
        // wins.
        return ZelJson::VectorToJson(up && (!down || above.Distance(point) <= below.Distance(point)) ? above
                                                                                                     : below);
    };
    const QJsonValue tool = crossing(SimLayer::Tool), inner = crossing(SimLayer::Inner);
    QJsonObject o{{"tool", tool},
                  {"inner", inner},
                  {"seen", crossing(SimLayer::Seen)},
                  {"film", inner.isNull() ? 0.0 : scene.filmThickness},
                  {"thickness", QJsonValue()}};
    Vector t, i;
    // Signed along the normal: tool at height 0 and inner at 0.25 give 0.25 with an upward normal
    // and -0.25 with a downward one.
    if (ZelJson::ReadVector(tool, t) && ZelJson::ReadVector(inner, i))
        o["thickness"] = (i - t).Dot(normal);
    return o;
}

// One bad point fails the whole request, so a caller never gets a list shorter than the one it
// sent.
SimOutcome SimInstrument::SimTruth(const QJsonObject& p) {
    QJsonArray along;
    for (const QJsonValue& v : p.value("points").toArray()) {
        Vector point, normal;
        if (!ZelJson::ReadVector(v.toObject().value("point"), point) ||
            !ZelJson::ReadVector(v.toObject().value("normal"), normal) || !normal.Normalize())
            return SimOutcome::Fail("parameter \"points\" must hold {\"point\":[x,y,z],\"normal\":[x,y,z]} "
                                    "with a normal of some length");
        along.append(TruthAlong(point, normal));
    }
    QJsonArray balls;
    for (const SimBall& b : scene.balls)
        balls.append(QJsonObject{{"name", b.name},
                                 {"centre", ZelJson::VectorToJson(b.centre)},
                                 {"reading", ZelJson::VectorToJson(XYZToRangeAzEl(ToInstrument(b.centre)))},
                                 {"radius", b.radius}});
    SimOutcome o;
    o.fields = {{"partPresent", scene.partPresent},
                {"balls", balls},
                {"instrumentToTool", SimTransformJson::Write(scene.instrumentToTool)}};
    // The key appears only when points were asked for.
    if (p.contains("points"))
        o.fields["points"] = along;
    return o;
}

SimOutcome SimInstrument::SimSetTimeScale(const QJsonObject& p) {
    QString error;
    double value = 0;
    SIM_REQUIRE(SimParams::ReadNumber(p, "value", value, error));
    if (value < 0 || value > 1000)
        return SimOutcome::Fail("time scale must be 0 to 1000");
    scene.timeScale = value;
    return SimOutcome();
}

// The live faults are kept apart from the scene, so they are put into a copy before it is written
// out.
SimOutcome SimInstrument::SimGetScene(const QJsonObject&) {
    SimScene now = scene;
    now.faults = faults.Faults();
    SimOutcome o;
    o.fields = {{"scene", now.ToJson()}};
    return o;
}
