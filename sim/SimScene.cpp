/*
 * Turns JSON into a checked SimScene and back, and wraps both ways in file access. Reading starts
 * from a scene of defaults, lays each section over it and stops at the first bad value with a
 * message that gains a prefix such as "part: " or the file path on its way up. The order of
 * sections matters: the tool comes before the part, which borrows its extent, and the balls come
 * before the faults, which refer to them by name. The caller's scene is assigned only after
 * everything has passed. Writing uses the same section names, so a written scene can be edited and
 * read again.
 */
#include "SimScene.h"

#include "zel/ZelJson.h"
#include "zel/ZelText.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>

namespace {
using ZelJson::Presence;

// Reads the "noise" and "quality" sections over the values already in `s`. A failure can leave `s`
// half filled, which is acceptable only because FromJson passes its own local scene and drops it.
bool ReadNoise(const QJsonObject& noise, const QJsonObject& quality, SimScene& s, QString& error) {
    // Read as a double so that a fraction such as 250.5 is refused below instead of being cut to
    // 250.
    double shots = s.ballShots;
    if (!ZelJson::ReadNumber(noise, "rangeSigma", s.rangeSigma, error, Presence::Optional) ||
        !ZelJson::ReadNumber(noise, "spotSigma", s.spotSigma, error, Presence::Optional) ||
        !ZelJson::ReadNumber(noise, "referenceRange", s.referenceRange, error, Presence::Optional) ||
        !ZelJson::ReadNumber(noise, "ballShots", shots, error, Presence::Optional) ||
        !ZelJson::ReadNumber(noise, "ballCapDeg", s.ballCapDeg, error, Presence::Optional) ||
        !ZelJson::ReadNumber(quality, "max", s.qualityMax, error, Presence::Optional) ||
        !ZelJson::ReadNumber(quality, "exponent", s.qualityExponent, error, Presence::Optional) ||
        !ZelJson::ReadNumber(quality, "sigma", s.qualitySigma, error, Presence::Optional) ||
        !ZelJson::ReadNumber(quality, "maxIncidenceDeg", s.maxIncidenceDeg, error, Presence::Optional))
        return false;
    // A sphere fit needs more returns than unknowns, and the cap must face the instrument.
    if (s.rangeSigma < 0 || s.spotSigma < 0 || !(s.referenceRange > 0) || shots != std::floor(shots) ||
        shots < 4 || shots > 100000 || !(s.ballCapDeg > 5) || s.ballCapDeg > 85) {
        error = "noise values are out of range (sigmas not negative, referenceRange above 0, ballShots 4 to "
                "100000, ballCapDeg above 5 and at most 85)";
        return false;
    }
    // The checks above leave a whole number from 4 to 100000, so the conversion to int loses
    // nothing.
    s.ballShots = static_cast<int>(shots);
    if (s.qualitySigma < 0 || s.qualityMax < 0 || s.qualityMax > 100 || s.maxIncidenceDeg <= 0 ||
        s.maxIncidenceDeg > 90) {
        error = "quality values are out of range";
        return false;
    }
    return true;
}

// Reads the "part" section. It needs `s.tool` to be filled already, and like ReadNoise it may
// leave `s` half changed on failure.
bool ReadPart(const QJsonObject& part, SimScene& s, QString& error) {
    // Without a "present" flag the part is absent, although a SimScene built in code starts with
    // it present.
    s.partPresent = part.value("present").toBool(false);
    // The part covers the whole tool unless told otherwise: with a tool of x 0 to 40 and a part
    // that gives only "y":[5,10], the part spans x 0 to 40 and y 5 to 10.
    double x[2] = {s.tool.rect.x0, s.tool.rect.x1}, y[2] = {s.tool.rect.y0, s.tool.rect.y1};
    if (!ZelJson::ReadNumbers(part, "x", x, error, Presence::Optional) ||
        !ZelJson::ReadNumbers(part, "y", y, error, Presence::Optional) ||
        !ZelJson::ReadNumber(part, "filmThickness", s.filmThickness, error, Presence::Optional))
        return false;
    s.partRect = {x[0], x[1], y[0], y[1]};
    if (s.filmThickness < 0) {
        error = "\"filmThickness\" must not be negative";
        return false;
    }
    // Without the key the thickness map keeps its defaults and the read succeeds.
    return !part.contains("thickness") || s.thickness.FromJson(part.value("thickness").toObject(), error);
}
} // namespace

// Each section is read into the local `s`, which replaces the caller's scene in one step at the
// end.
bool SimScene::FromJson(const QJsonObject& o, SimScene& scene, QString& error) {
    SimScene s;
    s.serial = o.value("serial").toString(s.serial);
    s.model = o.value("model").toString(s.model);
    double seed = 1, celsius = s.temperatureC;
    if (!ZelJson::ReadNumber(o, "seed", seed, error, Presence::Optional) ||
        !ZelJson::ReadNumber(o, "timeScale", s.timeScale, error, Presence::Optional))
        return false;
    // The seed is held as a 64-bit whole number: a larger one has no value there.
    if (seed < 0 || seed != std::floor(seed) || !(seed < 18446744073709551616.0) || !(s.timeScale >= 0)) {
        error = "\"seed\" must be a whole number from 0 to 2^64 and \"timeScale\" not negative";
        return false;
    }
    s.seed = static_cast<quint64>(seed);

    const QJsonObject inst = o.value("instrument").toObject();
    Vector position, rotation;
    if (!ZelJson::ReadVector(inst, "position", position, error, Presence::Optional) ||
        !ZelJson::ReadVector(inst, "rotationDeg", rotation, error, Presence::Optional))
        return false;
    s.instrumentToTool = Transform::FromEulerXYZ(rotation.x, rotation.y, rotation.z, position);
    // A matrix replaces the pose just built from position and rotation, but those two must still
    // be readable if they are given.
    if (inst.contains("matrix") && !SimTransformJson::Read(inst, s.instrumentToTool, error))
        return false;

    const QJsonObject temp = o.value("temperature").toObject();
    if (!ZelJson::ReadNumber(temp, "celsius", celsius, error, Presence::Optional))
        return false;
    s.temperatureC = celsius;
    // The reading counts as valid unless the file says false.
    s.temperatureValid = temp.value("valid").toBool(true);

    if (!ReadNoise(o.value("noise").toObject(), o.value("quality").toObject(), s, error) ||
        !ZelJson::ReadNumber(o, "ballCapture", s.ballCapture, error, Presence::Optional) ||
        !ZelJson::ReadNumber(o, "ballSearch", s.ballSearch, error, Presence::Optional))
        return false;
    // Both are multiples of a ball's radius: with the default capture of 1.5, a ball of radius
    // 0.25 is met when the beam passes within 0.375 in of its centre.
    if (s.ballCapture <= 0 || s.ballSearch <= 0) {
        error = "\"ballCapture\" and \"ballSearch\" must be above 0";
        return false;
    }

    // Nothing can stand in for the tool surface, so here a missing key is an error and not a
    // default.
    if (!o.value("tool").isObject()) {
        error = "\"tool\" is missing";
        return false;
    }
    if (!s.tool.FromJson(o.value("tool").toObject(), error)) {
        error = "tool: " + error;
        return false;
    }
    if (!ReadPart(o.value("part").toObject(), s, error)) {
        error = "part: " + error;
        return false;
    }

    // A missing "balls" reads as an empty array and gives a scene without balls.
    for (const QJsonValue& v : o.value("balls").toArray()) {
        const QJsonObject bo = v.toObject();
        SimBall b;
        b.name = bo.value("name").toString();
        // The name is checked first because the messages below quote it. Trimming serves only this
        // test: the name is stored with its spaces, and FindBall compares them too.
        if (b.name.trimmed().isEmpty()) {
            error = "every ball needs a name";
            return false;
        }
        if (!ZelJson::ReadVector(bo, "centre", b.centre, error) ||
            !ZelJson::ReadNumber(bo, "radius", b.radius, error) ||
            !ZelJson::ReadNumber(bo, "noiseFactor", b.noiseFactor, error, Presence::Optional) ||
            !ZelJson::ReadNumber(bo, "qualityDrop", b.qualityDrop, error, Presence::Optional)) {
            // Both texts go in through one call of arg, so a percent sign in the name is not taken
            // for a place marker.
            error = QString("ball %1: %2").arg(b.name, error);
            return false;
        }
        if (!(b.radius > 0) || b.noiseFactor < 0) {
            error = QString("ball %1: radius must be positive and noiseFactor not negative").arg(b.name);
            return false;
        }
        s.balls.push_back(b);
    }

    for (const QJsonValue& v : o.value("faults").toArray()) {
        SimFault f;
        if (!SimFault::FromJson(v.toObject(), f, error)) {
            error = "fault: " + error;
            return false;
        }
        // This works only because the loop above has already filled `s.balls`.
        if (f.kind == SimFault::Kind::BallMoved && s.FindBall(f.ball) < 0) {
            error = QString("fault: there is no ball \"%1\"").arg(f.ball);
            return false;
        }
        s.faults.push_back(f);
    }
    scene = s;
    return true;
}

// Searches in list order, so of two balls whose names differ only in case the first is found;
// "tb1" finds "TB1".
int SimScene::FindBall(const QString& name) const {
    for (size_t i = 0; i < balls.size(); ++i)
        if (balls[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

// Opens, limits, parses and then checks the scene through FromJson, adding the path to each
// message. `scene` is handed straight on, so it too stays unchanged on failure.
bool SimScene::LoadFromFile(const QString& path, SimScene& scene, QString& error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QString("cannot read scene file %1: %2").arg(path, file.errorString());
        return false;
    }
    // A scene is a few kilobytes; anything far larger is not a scene.
    if (file.size() > 16 * 1024 * 1024) {
        error = QString("scene file %1 is too large").arg(path);
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        error = QString("scene file %1 is not a JSON object: %2 at offset %3")
                    .arg(path, parseError.errorString())
                    .arg(parseError.offset);
        return false;
    }
    if (!FromJson(doc.object(), scene, error)) {
        error = QString("scene file %1: %2").arg(path, error);
        return false;
    }
    return true;
}

// Writes every setting out, including those that were left to their defaults. A part extent
// borrowed from the tool therefore becomes fixed numbers, and no longer follows the tool if the
// written file is edited.
QJsonObject SimScene::ToJson() const {
    QJsonObject o;
    o["serial"] = serial;
    o["model"] = model;
    // JSON numbers are doubles here; a seed that came through FromJson was a double before, so it
    // returns as the same number.
    o["seed"] = static_cast<double>(seed);
    o["timeScale"] = timeScale;
    o["instrument"] = SimTransformJson::Write(instrumentToTool);
    o["temperature"] = QJsonObject{{"celsius", temperatureC}, {"valid", temperatureValid}};
    o["noise"] = QJsonObject{{"rangeSigma", rangeSigma},
                             {"spotSigma", spotSigma},
                             {"referenceRange", referenceRange},
                             {"ballShots", ballShots},
                             {"ballCapDeg", ballCapDeg}};
    o["quality"] = QJsonObject{{"max", qualityMax},
                               {"exponent", qualityExponent},
                               {"sigma", qualitySigma},
                               {"maxIncidenceDeg", maxIncidenceDeg}};
    o["ballCapture"] = ballCapture;
    o["ballSearch"] = ballSearch;
    o["tool"] = tool.ToJson();
    o["part"] = QJsonObject{{"present", partPresent},
                            {"x", QJsonArray{partRect.x0, partRect.x1}},
                            {"y", QJsonArray{partRect.y0, partRect.y1}},
                            {"filmThickness", filmThickness},
                            {"thickness", thickness.ToJson()}};
    QJsonArray ballArray;
    for (const SimBall& b : balls)
        ballArray.append(QJsonObject{{"name", b.name},
                                     {"centre", ZelJson::VectorToJson(b.centre)},
                                     {"radius", b.radius},
                                     {"noiseFactor", b.noiseFactor},
                                     {"qualityDrop", b.qualityDrop}});
    o["balls"] = ballArray;
    QJsonArray faultArray;
    for (const SimFault& f : faults)
        faultArray.append(f.ToJson());
    o["faults"] = faultArray;
    return o;
}

bool SimScene::SaveToFile(const QString& path, QString& error) const {
    if (!SaveFileAtomically(path, QJsonDocument(ToJson()).toJson(QJsonDocument::Indented))) {
        error = QString("cannot write scene file %1").arg(path);
        return false;
    }
    return true;
}
