#pragma once
// Analytic surfaces of the simulated tool and part, in the tool frame (inches).
//
// The tool surface is a height field z = f(x, y) over a rectangle: a tilted plane with a quadratic
// term and a few Gaussian bumps, smooth enough that its normal is analytic. The part's inner surface
// lies the thickness t(x, y) above it along the normal; it is modelled as the height field
// f + t * sqrt(1 + |grad f|^2), which is exactly that for a locally flat tool of even thickness and
// otherwise off by about t^2 * k / 2 for curvature k plus the change of t over the small sideways step
// of the normal (up to 0.00025 in at the demo's drive points, next to its bump; on a ply drop's ramp
// about t * sin(tool slope) * the ramp's slope of t). The truth operation reports the thickness along
// the normal itself.

#include "zel/ZelGeometry.h"

#include <QJsonObject>
#include <QString>
#include <vector>

struct SimRect {
    double x0 = -1, x1 = 1, y0 = -1, y1 = 1;
    bool Contains(double x, double y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

struct SimBump {
    double cx = 0, cy = 0, height = 0, sigma = 1;
};

class SimToolSurface {
public:
    SimRect rect;
    double z0 = 0;
    double sx = 0, sy = 0;            // slope of the plane
    double kxx = 0, kxy = 0, kyy = 0; // second derivatives of the quadratic term
    std::vector<SimBump> bumps;

    double Height(double x, double y) const;
    void Gradient(double x, double y, double& fx, double& fy) const;
    // Unit normal pointing up (+Z side, towards the part).
    Vector Normal(double x, double y) const;
    Vector PointAt(double x, double y) const { return {x, y, Height(x, y)}; }

    bool FromJson(const QJsonObject& o, QString& error);
    QJsonObject ToJson() const;
};

struct SimSpot {
    double cx = 0, cy = 0, delta = 0, sigma = 1;
};

// A ply drop: where plies end, the nominal thickness changes by `delta` (one or more ply
// thicknesses; negative where plies end towards the thicker side's outside) over a ramp `ramp`
// wide, centred on the drop's edge. The ramp is a quintic smooth step (its slope and curvature
// are zero at both ends), so the inner surface stays smooth and flat off the ramp: the nominal
// thickness steps between plateaus. Either a line, thicker by `delta` on the side `normal` points
// to, or a region (rectangle), thicker by `delta` inside.
struct SimPlyDrop {
    bool region = false;
    double px = 0, py = 0, nx = 1, ny = 0; // line: a point on it and its unit normal in the plane
    SimRect rect;                          // region
    double delta = 0, ramp = 1;

    // The share of `delta` at (x, y): 0 on the thin side, 1 on the thick side.
    double Share(double x, double y) const;
};

// Thickness of the part: a nominal that may vary linearly and step at ply drops, plus planted
// deviations (Gaussian spots) that the drive file does not know.
class SimThicknessMap {
public:
    double nominal = 0.25;
    double gx = 0, gy = 0;
    std::vector<SimPlyDrop> plyDrops;
    std::vector<SimSpot> spots;

    double Nominal(double x, double y) const;
    double True(double x, double y) const;

    bool FromJson(const QJsonObject& o, QString& error);
    QJsonObject ToJson() const;
};
