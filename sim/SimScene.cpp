#include "SimScene.h"

#include "zel/ZelText.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>

bool SimScene::FromJson(const QJsonObject& o, SimScene& scene, QString& error) {
    SimScene s;
    s.serial = o.value("serial").toString(s.serial);
    s.model = o.value("model").toString(s.model);
    double seed = 1, celsius = s.temperatureC;
    if (!SimJson::ReadNumber(o, "seed", seed, error, false) ||
        !SimJson::ReadNumber(o, "timeScale", s.timeScale, error, false))
        return false;
    if (seed < 0 || seed != std::floor(seed) || !(s.timeScale >= 0)) {
        error = "\"seed\" must be a whole number and \"timeScale\" not negative";
        return false;
    }
    s.seed = static_cast<quint64>(seed);

    const QJsonObject inst = o.value("instrument").toObject();
    Vector position, rotation;
    if (!SimJson::ReadVector(inst, "position", position, error, false) ||
        !SimJson::ReadVector(inst, "rotationDeg", rotation, error, false))
        return false;
    s.instrumentToTool = Transform::FromEulerXYZ(rotation.x, rotation.y, rotation.z, position);
    if (inst.contains("matrix") && !SimTransformJson::Read(inst, s.instrumentToTool, error))
        return false;

    const QJsonObject temp = o.value("temperature").toObject();
    if (!SimJson::ReadNumber(temp, "celsius", celsius, error, false))
        return false;
    s.temperatureC = celsius;
    s.temperatureValid = temp.value("valid").toBool(true);

    const QJsonObject noise = o.value("noise").toObject();
    const QJsonObject quality = o.value("quality").toObject();
    if (!SimJson::ReadNumber(noise, "rangeSigma", s.rangeSigma, error, false) ||
        !SimJson::ReadNumber(noise, "angleSigmaDeg", s.angleSigmaDeg, error, false) ||
        !SimJson::ReadNumber(quality, "max", s.qualityMax, error, false) ||
        !SimJson::ReadNumber(quality, "exponent", s.qualityExponent, error, false) ||
        !SimJson::ReadNumber(quality, "sigma", s.qualitySigma, error, false) ||
        !SimJson::ReadNumber(quality, "maxIncidenceDeg", s.maxIncidenceDeg, error, false) ||
        !SimJson::ReadNumber(o, "ballCapture", s.ballCapture, error, false) ||
        !SimJson::ReadNumber(o, "ballSearch", s.ballSearch, error, false))
        return false;
    if (s.rangeSigma < 0 || s.angleSigmaDeg < 0 || s.qualitySigma < 0 || s.qualityMax < 0 ||
        s.qualityMax > 100 || s.ballCapture <= 0 || s.ballSearch <= 0 || s.maxIncidenceDeg <= 0 ||
        s.maxIncidenceDeg > 90) {
        error = "noise, quality and ball search values are out of range";
        return false;
    }

    if (!o.value("tool").isObject()) {
        error = "\"tool\" is missing";
        return false;
    }
    if (!s.tool.FromJson(o.value("tool").toObject(), error)) {
        error = "tool: " + error;
        return false;
    }

    const QJsonObject part = o.value("part").toObject();
    s.partPresent = part.value("present").toBool(false);
    s.partRect = s.tool.rect;
    if (!SimJson::ReadPair(part, "x", s.partRect.x0, s.partRect.x1, error, false) ||
        !SimJson::ReadPair(part, "y", s.partRect.y0, s.partRect.y1, error, false)) {
        error = "part: " + error;
        return false;
    }
    if (part.contains("thickness") && !s.thickness.FromJson(part.value("thickness").toObject(), error)) {
        error = "part thickness: " + error;
        return false;
    }

    for (const QJsonValue& v : o.value("balls").toArray()) {
        const QJsonObject bo = v.toObject();
        SimBall b;
        b.name = bo.value("name").toString();
        if (b.name.trimmed().isEmpty()) {
            error = "every ball needs a name";
            return false;
        }
        if (!SimJson::ReadVector(bo, "centre", b.centre, error) ||
            !SimJson::ReadNumber(bo, "radius", b.radius, error) ||
            !SimJson::ReadNumber(bo, "noiseFactor", b.noiseFactor, error, false) ||
            !SimJson::ReadNumber(bo, "qualityDrop", b.qualityDrop, error, false)) {
            error = QString("ball %1: %2").arg(b.name, error);
            return false;
        }
        if (!(b.radius > 0) || b.noiseFactor < 0) {
            error = QString("ball %1: radius must be positive").arg(b.name);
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
        s.faults.push_back(f);
    }
    scene = s;
    return true;
}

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

QJsonObject SimScene::ToJson() const {
    QJsonObject o;
    o["serial"] = serial;
    o["model"] = model;
    o["seed"] = static_cast<double>(seed);
    o["timeScale"] = timeScale;
    o["instrument"] = SimTransformJson::Write(instrumentToTool);
    o["temperature"] = QJsonObject{{"celsius", temperatureC}, {"valid", temperatureValid}};
    o["noise"] = QJsonObject{{"rangeSigma", rangeSigma}, {"angleSigmaDeg", angleSigmaDeg}};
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
                            {"thickness", thickness.ToJson()}};
    QJsonArray ballArray;
    for (const SimBall& b : balls)
        ballArray.append(QJsonObject{{"name", b.name},
                                     {"centre", SimJson::VectorToJson(b.centre)},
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
