#pragma once
// Geometry of the simulated world: where the beam meets the tool, the part and the balls.
// Every point here is in the tool frame (inches) unless a name says otherwise.

#include "SimScene.h"

// The surfaces of the world: the tool's, the part's inner surface (where the part covers the tool,
// whether it lies there now or not), and the one the instrument sees now: the outer face of the
// release film on the inner surface while the part is on, else the tool.
enum class SimLayer { Tool, Inner, Seen };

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

    // Height of `layer` at (x, y); false where it does not exist. `onPart`: the part covers (x, y) and
    // lies on the tool.
    bool Height(SimLayer layer, double x, double y, double& z, bool* onPart = nullptr) const;
    // Every layer follows the tool's shape: the part and its film lie along the tool's normal.
    Vector VisibleNormal(double x, double y) const { return scene.tool.Normal(x, y); }

    // First surface in view (and, with `balls`, ball) the ray meets between tMin and tMax. `direction`
    // is unit.
    SimHit CastRay(const Vector& origin, const Vector& direction, double tMin, double tMax, bool balls) const;
    // Where the straight segment a-b first crosses `layer`.
    bool CrossSegment(const Vector& a, const Vector& b, Vector& crossing,
                      SimLayer layer = SimLayer::Seen) const;

    // Ball whose centre passes within the capture distance of the ray, nearest along it; -1 for none.
    int BallOnRay(const Vector& origin, const Vector& direction) const;
    // Ball whose centre lies within `searchRadius` of `point`, the nearest; -1 for none.
    int BallNear(const Vector& point, double searchRadius) const;

    // Angle in degrees between the line of sight from `eye` and the surface normal at `point`;
    // above 90 when the surface faces away.
    static double IncidenceDeg(const Vector& eye, const Vector& point, const Vector& normal);
    // Two unit directions across the unit `axis`, completing a right-handed frame.
    static void Across(const Vector& axis, Vector& e1, Vector& e2);

private:
    double Gap(SimLayer layer, const Vector& p, bool& inDomain) const; // height above `layer`
    // First crossing of `layer` along the ray between tMin and tMax.
    SimHit March(SimLayer layer, const Vector& origin, const Vector& direction, double tMin,
                 double tMax) const;
    const SimScene& scene;
};
