#pragma once
// The simulator's scene: everything the virtual instrument measures, read from a JSON file in inches
// and degrees. Layout (every key but "tool" and "balls" optional):
//
//   {"serial":"RV9-SIM-0042", "model":"RV9 simulator", "seed":7, "timeScale":1.0,
//    "instrument":{"position":[x,y,z], "rotationDeg":[rx,ry,rz]},      pose in the tool frame
//    "temperature":{"celsius":20.5, "valid":true},
//    "noise":{"rangeSigma":0.0012, "spotSigma":0.0010, "referenceRange":100,
//             "ballShots":1000, "ballCapDeg":60},                       see SimErrorModel.h
//    "quality":{"max":98, "exponent":0.6, "sigma":1.5, "maxIncidenceDeg":80},
//    "ballCapture":1.5, "ballSearch":4.0,                                 in ball radii
//    "tool":{"x":[x0,x1], "y":[y0,y1], "z0":0, "slope":[sx,sy], "curvature":[kxx,kxy,kyy],
//            "bumps":[{"centre":[x,y], "height":h, "sigma":s}]},
//    "part":{"present":true, "x":[x0,x1], "y":[y0,y1], "filmThickness":0.0028,
//            "thickness":{"nominal":0.25, "gradient":[gx,gy], "spots":[{"centre":[x,y], "delta":d,
//            "sigma":s}], "plyDrops":[drop, ...]}},
//    a ply drop (SimPlyDrop) changes the nominal thickness by "delta" over a ramp "ramp" wide:
//      {"through":[x,y], "normal":[nx,ny], "delta":0.0075, "ramp":0.8}    a line; thicker on the
//                                                                         side the normal points to
//      {"x":[x0,x1], "y":[y0,y1], "delta":0.0225, "ramp":2.0}             a region; thicker inside
//    "balls":[{"name":"TB1", "centre":[x,y,z], "radius":0.25, "noiseFactor":1, "qualityDrop":0}],
//    "faults":[ see SimFault ]}

#include "SimFault.h"
#include "SimSurface.h"

#include <QJsonObject>
#include <QString>
#include <vector>

struct SimBall {
    QString name;
    Vector centre; // tool frame
    double radius = 0.25;
    double noiseFactor = 1.0; // scales the noise of every return from this ball
    double qualityDrop = 0.0; // subtracted from the quality of this ball's measurements
};

class SimScene {
public:
    QString serial = "RV9-SIM-0001";
    QString model = "RV9 simulator";
    quint64 seed = 1;
    double timeScale = 1.0;
    Transform instrumentToTool; // maps instrument-frame points into the tool frame
    double temperatureC = 20.0;
    bool temperatureValid = true;
    // Noise of the returns (SimErrorModel.h states the model and what follows from it).
    double rangeSigma = 0.0012;    // in: one shot, along the surface normal, head-on at the reference range
    double spotSigma = 0.0010;     // in: one spot's error that the shots stacked on it share, same terms
    double referenceRange = 100.0; // in
    int ballShots = 1000;          // returns over a ball's cap for one sphere fit
    double ballCapDeg = 60.0;      // half-angle of the cap scanned, seen from the ball's centre
    double qualityMax = 98.0;
    double qualityExponent = 0.6; // quality falls as cos(incidence)^exponent
    double qualitySigma = 1.5;
    double maxIncidenceDeg = 80.0; // no usable return beyond this
    double ballCapture = 1.5;      // a ball is "here" when the beam passes within this many radii
    double ballSearch = 4.0;       // a ball is "there" when within this many radii of the expected point
    SimToolSurface tool;
    bool partPresent = true;
    SimRect partRect;
    double filmThickness = 0.0028; // release film on the part's inner surface while the part is on
    SimThicknessMap thickness;
    std::vector<SimBall> balls;
    std::vector<SimFault> faults;

    // Index of the ball of that name (any case), -1 when there is none.
    int FindBall(const QString& name) const;

    // False with a message naming the offending value; `scene` is then unchanged.
    static bool FromJson(const QJsonObject& o, SimScene& scene, QString& error);
    static bool LoadFromFile(const QString& path, SimScene& scene, QString& error);
    QJsonObject ToJson() const;
    bool SaveToFile(const QString& path, QString& error) const;
};
