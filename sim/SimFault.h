#pragma once
// Faults the simulator can be told to show, from the scene file or at run time (sim.InjectFault).
// sim/PROTOCOL.md lists them for the people who inject them; SimFaultBook keeps the active ones.

#include "zel/ZelGeometry.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <vector>

struct SimFault {
    enum class Kind {
        OpCheckFail, // an op check fails ("op"; "mode" "error" fails the call, "values" passes bad values)
        FlipOutOfTolerance, // the flip test's front and back disagree (by "difference" when given)
        MeasureFail,        // measurements fail at chosen balls or near chosen tool-frame points
        LowQuality,         // measurements at chosen balls or points come back with "quality"
        Bias,           // readings at chosen balls or points, or any, read "offset" further along the beam
        Drift,          // after "after" more measurements the instrument moves by "transform"
        BallMoved,      // after "after" more measurements of "ball" that ball moves by "offset"
        DropConnection, // after "after" more instrument requests the connection is dropped
        Stall,          // a request of "op" ("*" any) is never answered (until Stop or disconnect)
        Slow            // a request of "op" takes "seconds" of real time whatever the time scale
    };

    Kind kind = Kind::OpCheckFail;
    QString op;                 // OpCheckFail, Stall, Slow
    bool valuesOnly = false;    // OpCheckFail with "mode":"values"
    int times = -1;             // remaining triggers; -1 for always
    QStringList balls;          // MeasureFail, LowQuality, Bias
    std::vector<Vector> points; // MeasureFail, LowQuality, Bias: tool-frame points
    double pointRadius = 0.5;   // distance from a point within which a measurement is affected
    double quality = 30.0;      // LowQuality
    double offset = 0.0;        // Bias: inches along the beam, positive away from the instrument
    int after = 0;              // Drift, BallMoved, DropConnection
    Transform transform;        // Drift: applied to the instrument's pose in the tool frame
    QString ball;               // BallMoved
    Vector displacement;        // BallMoved: tool frame, inches
    bool hasDifference = false; // FlipOutOfTolerance with an exact "difference"
    Vector difference;          // front - back: range (in), azimuth, elevation (degrees)
    double seconds = 0.0;       // Slow

    static bool FromJson(const QJsonObject& o, SimFault& fault, QString& error);
    QJsonObject ToJson() const;

    bool MatchesOp(const QString& name) const { return op == "*" || op == name; }
    bool MatchesBall(const QString& name) const;
    bool MatchesPoint(const Vector& toolPoint) const;
    // A bias without balls or points applies to every reading.
    bool MatchesReading(const QString& ballName, const Vector& toolPoint) const;
};

// Transform as JSON: {"rotationDeg":[rx,ry,rz],"translation":[x,y,z]} (rotation about fixed X, Y, Z)
// or {"matrix":[[4 numbers] x 3 or 4 rows]}.
namespace SimTransformJson {
bool Read(const QJsonValue& v, Transform& t, QString& error);
QJsonObject Write(const Transform& t);
} // namespace SimTransformJson
