/*
 * Converts faults between JSON and SimFault, and decides whether a fault touches a given ball,
 * point or reading. Reading fills a local fault in stages: the kind first, since defaults and the
 * meaning of "offset" depend on it, then the other members, then a check of the whole. The
 * caller's fault is assigned only after all of that succeeds, so a refused object leaves it as it
 * was.
 */
#include "SimFault.h"

#include "zel/ZelJson.h"

#include <QJsonArray>
#include <algorithm>
#include <cmath>

namespace {
using ZelJson::Presence;

// Serves both directions, so a new kind needs a row here: without one FromJson refuses its name
// and ToJson leaves out "kind".
const struct {
    const char* name;
    SimFault::Kind kind;
} kKinds[] = {{"opCheckFail", SimFault::Kind::OpCheckFail},
              {"flipOutOfTolerance", SimFault::Kind::FlipOutOfTolerance},
              {"measureFail", SimFault::Kind::MeasureFail},
              {"lowQuality", SimFault::Kind::LowQuality},
              {"bias", SimFault::Kind::Bias},
              {"drift", SimFault::Kind::Drift},
              {"ballMoved", SimFault::Kind::BallMoved},
              {"dropConnection", SimFault::Kind::DropConnection},
              {"stall", SimFault::Kind::Stall},
              {"slow", SimFault::Kind::Slow}};

bool ReadTargets(const QJsonObject& o, SimFault& f, QString& error) {
    // A missing or non-array "balls" reads as an empty array and adds nothing, so absence is not
    // an error here; CheckFault decides which kinds need targets.
    for (const QJsonValue& b : o.value("balls").toArray())
        f.balls << b.toString();
    for (const QJsonValue& p : o.value("points").toArray()) {
        Vector point;
        // One malformed point refuses the whole fault instead of being skipped, since a skipped
        // point would silently narrow what the fault affects.
        if (!ZelJson::ReadVector(p, point)) {
            error = "fault points must be arrays of three numbers";
            return false;
        }
        f.points.push_back(point);
    }
    return ZelJson::ReadNumber(o, "pointRadius", f.pointRadius, error, Presence::Optional);
}

// What a kind cannot do without, and values no kind accepts.
bool CheckFault(const SimFault& f, QString& error) {
    using Kind = SimFault::Kind;
    // A count of 0 would mean a fault with no triggers left, so the accepted values are -1 for no
    // limit and 1 upwards.
    if (f.times == 0 || f.times < -1 || f.after < 0) {
        error = "\"times\" must be -1 or positive and \"after\" must not be negative";
        return false;
    }
    // The prefix test is case-sensitive and also refuses "*", so an op check fault cannot be aimed
    // at every operation.
    if (f.kind == Kind::OpCheckFail && !f.op.startsWith("OpCheck")) {
        error = "an op check fault needs \"op\" naming an OpCheck operation";
        return false;
    }
    // Bias is not held to this, because for it empty lists mean every reading (see
    // MatchesReading).
    if ((f.kind == Kind::MeasureFail || f.kind == Kind::LowQuality) && f.balls.isEmpty() &&
        f.points.empty()) {
        error = "a measurement fault needs \"balls\" or \"points\"";
        return false;
    }
    if (f.kind == Kind::BallMoved && f.ball.trimmed().isEmpty()) {
        error = "a ballMoved fault needs \"ball\" naming the ball";
        return false;
    }
    // These limits hold for every kind, even one that does not use the values. A radius of 0 is
    // allowed and matches only the exact point.
    if (f.seconds < 0 || f.seconds > 3600 || f.pointRadius < 0) {
        error = "\"seconds\" must be 0 to 3600 and \"pointRadius\" not negative";
        return false;
    }
    return true;
}
} // namespace

bool SimFault::FromJson(const QJsonObject& o, SimFault& fault, QString& error) {
    SimFault f;
    const QString kind = o.value("kind").toString();
    bool known = false;
    for (const auto& k : kKinds)
        if (kind == k.name) {
            f.kind = k.kind;
            known = true;
        }
    if (!known) {
        error = QString("unknown fault kind \"%1\"").arg(kind);
        return false;
    }
    // Stall and Slow without "op" hit any request. Other kinds get an empty op, which CheckFault
    // then refuses for an op check fault.
    f.op = o.value("op").toString(f.kind == Kind::Stall || f.kind == Kind::Slow ? "*" : "");
    const QString mode = o.value("mode").toString("error");
    if (mode != "error" && mode != "values") {
        error = "fault mode must be \"error\" or \"values\"";
        return false;
    }
    f.valuesOnly = mode == "values";
    // A bias is a transient: one wrong reading unless told otherwise.
    if (f.kind == Kind::Bias)
        f.times = 1;
    f.ball = o.value("ball").toString();
    // Presence is kept apart from the value, so that an explicit difference of zero still counts
    // as given.
    f.hasDifference = o.contains("difference");
    // This has to follow the bias default of 1 above, which would otherwise overwrite a "times"
    // given in the JSON.
    if (!ZelJson::ReadInt(o, "times", f.times, error, Presence::Optional) ||
        !ZelJson::ReadInt(o, "after", f.after, error, Presence::Optional) || !ReadTargets(o, f, error) ||
        !ZelJson::ReadNumber(o, "quality", f.quality, error, Presence::Optional) ||
        !ZelJson::ReadNumber(o, "seconds", f.seconds, error, Presence::Optional) ||
        !ZelJson::ReadVector(o, "difference", f.difference, error, Presence::Optional))
        return false;
    // "offset" is a length along the beam for a bias and a vector for a moved ball.
    if (f.kind == Kind::BallMoved
            ? !ZelJson::ReadVector(o, "offset", f.displacement, error)
            : !ZelJson::ReadNumber(o, "offset", f.offset, error,
                                   f.kind == Kind::Bias ? Presence::Required : Presence::Optional))
        return false;
    // Read refuses anything that is not an object, a missing member included, so the presence test
    // is what makes "transform" optional.
    if (o.contains("transform") && !SimTransformJson::Read(o.value("transform"), f.transform, error))
        return false;
    // Runs last because it judges the finished fault, defaults included, and not the raw JSON.
    if (!CheckFault(f, error))
        return false;
    fault = f;
    return true;
}

// Writes members in the shapes FromJson reads, leaving out most that the kind does not use.
// "times" goes out as the count stands now, so for a fault that has been triggered it may differ
// from the one read.
QJsonObject SimFault::ToJson() const {
    QJsonObject o;
    for (const auto& k : kKinds)
        if (k.kind == kind)
            o["kind"] = k.name;
    if (!op.isEmpty())
        o["op"] = op;
    if (kind == Kind::OpCheckFail)
        o["mode"] = valuesOnly ? "values" : "error";
    o["times"] = times;
    if (!balls.isEmpty())
        o["balls"] = QJsonArray::fromStringList(balls);
    // The radius means nothing without points, so the two are written together.
    if (!points.empty()) {
        QJsonArray pts;
        for (const Vector& p : points)
            pts.append(ZelJson::VectorToJson(p));
        o["points"] = pts;
        o["pointRadius"] = pointRadius;
    }
    if (kind == Kind::LowQuality)
        o["quality"] = quality;
    if (kind == Kind::Bias)
        o["offset"] = offset;
    if (kind == Kind::Drift || kind == Kind::BallMoved || kind == Kind::DropConnection)
        o["after"] = after;
    if (kind == Kind::Drift)
        o["transform"] = SimTransformJson::Write(transform);
    // Here "offset" is a vector, while a bias writes a number under the same name; FromJson tells
    // them apart by kind.
    if (kind == Kind::BallMoved) {
        o["ball"] = ball;
        o["offset"] = ZelJson::VectorToJson(displacement);
    }
    if (hasDifference)
        o["difference"] = ZelJson::VectorToJson(difference);
    if (kind == Kind::Slow)
        o["seconds"] = seconds;
    return o;
}

// Case is ignored, so "t1-a" matches "T1-A". An empty list matches no ball.
bool SimFault::MatchesBall(const QString& name) const {
    return balls.contains(name, Qt::CaseInsensitive);
}

// The point must be in the tool frame, like the stored ones. The limit is inclusive: with a radius
// of 0.5, a reading 0.5 away matches and one 0.6 away does not.
bool SimFault::MatchesPoint(const Vector& toolPoint) const {
    for (const Vector& p : points)
        if (p.Distance(toolPoint) <= pointRadius)
            return true;
    return false;
}

bool SimFault::MatchesReading(const QString& ballName, const Vector& toolPoint) const {
    if (balls.isEmpty() && points.empty())
        return true;
    // A named reading is compared with the balls alone, so a fault that lists only points does not
    // touch a ball, however near it lies. Unnamed readings are compared with the points alone.
    return ballName.isEmpty() ? MatchesPoint(toolPoint) : MatchesBall(ballName);
}

namespace SimTransformJson {

bool Read(const QJsonValue& v, Transform& t, QString& error) {
    const QJsonObject o = v.toObject();
    if (!v.isObject()) {
        error = "a transform must be an object";
        return false;
    }
    // "matrix" wins when present; any "rotationDeg" or "translation" beside it is ignored.
    if (o.contains("matrix")) {
        const QJsonArray rows = o.value("matrix").toArray();
        // A fourth row is accepted but its content is not looked at; the loop below reads three
        // rows.
        if (rows.size() != 3 && rows.size() != 4) {
            error = "\"matrix\" must have 3 or 4 rows of 4 numbers";
            return false;
        }
        double r[3][3];
        Vector tr;
        for (int i = 0; i < 3; ++i) {
            double row[4];
            if (!ZelJson::ReadNumbers(rows[i], row)) {
                error = "\"matrix\" must have 3 or 4 rows of 4 numbers";
                return false;
            }
            // Each row holds three rotation entries followed by one translation component.
            std::copy(row, row + 3, r[i]);
            tr[i] = row[3];
        }
        // Only rigid transforms: a matrix whose rows are not orthonormal would scale or shear the scene.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                // Each row's product with itself must be 1 and with another row 0. A scale of
                // 1.001 gives 1.002001 on the diagonal and is refused, while rounding in typed
                // figures passes if it stays within 1e-6.
                const double dot = r[i][0] * r[j][0] + r[i][1] * r[j][1] + r[i][2] * r[j][2];
                if (std::fabs(dot - (i == j ? 1.0 : 0.0)) > 1e-6) {
                    error = "\"matrix\" is not a rotation";
                    return false;
                }
            }
        t = Transform::FromRotationTranslation(r, tr);
        return true;
    }
    Vector rot, tr;
    if (!ZelJson::ReadVector(o, "rotationDeg", rot, error, Presence::Optional) ||
        !ZelJson::ReadVector(o, "translation", tr, error, Presence::Optional))
        return false;
    t = Transform::FromEulerXYZ(rot.x, rot.y, rot.z, tr);
    return true;
}

// Uses the matrix form, so no angles have to be recovered from the rotation and Read can take the
// result back.
QJsonObject Write(const Transform& t) {
    QJsonArray rows;
    for (int i = 0; i < 3; ++i)
        rows.append(QJsonArray{t.Rotation(i, 0), t.Rotation(i, 1), t.Rotation(i, 2), t.GetTranslation()[i]});
    rows.append(QJsonArray{0, 0, 0, 1});
    return QJsonObject{{"matrix", rows}};
}

} // namespace SimTransformJson
