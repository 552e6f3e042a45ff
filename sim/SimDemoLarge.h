#pragma once
// The demo's large part, "QD-200" on tool "T200" (typed "DEMO-2001*"): a skin of production size
// on a doubly curved tool (a saddle with two gentle bumps), whose thickness steps at ply drops,
// seen from the instrument's stand at incidences from about 10 to 50 degrees, so a scan plans its
// points in every region of the usual settings. Its drive file lays any number of points on a grid
// over the part, three to a sub-group along X, named by column letters, row number and the
// point's digit ("AB173": column AB, row 17, point 3; sub-group "AB17"; a point of the cell beyond
// a ply drop has a sub-group of its own, "AB17B3"); its nominal thickness follows the ply drops. Three drive
// points are planted out of tolerance (thick, thin, thick) and the tolerance band is the demo's. The scene
// goes to its own file (kLargeSceneFileName), since the simulator runs one scene: the one it was started on.

#include "SimDemo.h"

#include <QString>
#include <vector>

namespace SimDemo {

// The most points WriteSized lays out (beyond any drive file the station reads).
constexpr int kMaxSizedPoints = 2000000;

// The large part's scene, with its three planted spots on drive points of a grid of `points`.
SimScene BuildLargeScene(int points = kLargePoints);
// The drive file's points on a grid of `points` over the scene's part, in file order (row by row).
std::vector<DrivePoint> LargeDrivePoints(const SimScene& scene, int points);

struct PlantedSpot {
    QString name; // the drive point it is planted on
    double delta; // inches above the nominal thickness (negative: thinner)
};
// The drive points of a grid of `points` that the scene plants out of tolerance, and by how much.
std::vector<PlantedSpot> LargePlantedSpots(const SimScene& scene, int points);

// Writes `folder`/demo-scene-large.json for a grid of `points` and, into the data root (`folder`/
// QUELT Data/ unless `dataRoot` is given), the part's template: its tool definition (nominals a
// few thousandths off), the instrument transform guess and the drive file, with the part number
// lookup of both demo parts and the instrument's address. `points` is 1 to kMaxSizedPoints.
// False with a message on the first failure.
bool WriteSized(const QString& folder, int points, QString& error, const QString& dataRoot = QString(),
                quint16 port = 8000);

} // namespace SimDemo
