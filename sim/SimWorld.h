#pragma once
// Geometry of the simulated world: where the beam meets the tool, the part and the balls.
// Every point here is in the tool frame (inches) unless a name says otherwise.

#include "SimScene.h"

// Readings: x = range (inches), y = azimuth, z = elevation (degrees). Azimuth turns about +Z from +X
// toward +Y, elevation rises from the XY plane toward +Z.
namespace SimReading {
Vector ToXYZ(const Vector& reading);
Vector FromXYZ(const Vector& xyz); // azimuth in (-180, 180], elevation in [-90, 90]
} // namespace SimReading

struct SimHit {
    bool hit = false;
    double distance = 0; // along the ray
    Vector point;
    Vector normal; // unit, facing the side the ray came from for surfaces
    int ball = -1; // index of the ball hit, -1 for a surface
    bool onPart = false;
};

class SimWorld {
public:
    explicit SimWorld(const SimScene& scene) : scene(scene) {}

    // Height of the surface in view at (x, y): the part's inner surface where the part lies,
    // else the tool surface; false off the tool.
    bool VisibleHeight(double x, double y, double& z, bool* onPart = nullptr) const;
    Vector VisibleNormal(double x, double y) const { return scene.tool.Normal(x, y); }

    // First surface (and, with `balls`, ball) the ray meets between tMin and tMax. `direction` is unit.
    SimHit CastRay(const Vector& origin, const Vector& direction, double tMin, double tMax, bool balls) const;
    // Where the straight segment a-b first crosses the surface in view.
    bool CrossSegment(const Vector& a, const Vector& b, Vector& crossing) const;

    // Ball whose centre passes within the capture distance of the ray, nearest along it; -1 for none.
    int BallOnRay(const Vector& origin, const Vector& direction) const;
    // Ball whose centre lies within `searchRadius` of `point`, the nearest; -1 for none.
    int BallNear(const Vector& point, double searchRadius) const;

    // Angle in degrees between the line of sight from `eye` and the surface normal at `point`;
    // above 90 when the surface faces away.
    static double IncidenceDeg(const Vector& eye, const Vector& point, const Vector& normal);

private:
    double Gap(const Vector& p, bool& inDomain) const; // height above the surface in view
    const SimScene& scene;
};
