#pragma once
// The demo: one scene and the matching part template of a data root, written together so that they
// never disagree. The data root gets the tool definition (nominals a few thousandths off the true
// ball centres), the instrument transform guess, the drive file, the part number lookup and the
// instrument connection file; the scene plants out-of-tolerance thickness spots, a sub-group seen at
// high incidence and one ball that measures worse than the rest. sim/PROTOCOL.md ("The demo") says
// what is planted where and which faults a trainer can inject into it with radar-sim-ctl.

#include "SimScene.h"

#include <QString>

namespace SimDemo {
inline const QString kPart = "QD-100";             // planning part number (measurement template)
inline const QString kTypedPattern = "DEMO-1001*"; // typed part numbers that map to it
inline const QString kTool = "T100";
inline const QString kSceneFileName = "demo-scene.json";
inline const QString kDataRootName = "QUELT Data";

SimScene BuildScene();
// Writes `folder`/demo-scene.json and the data root `folder`/QUELT Data/ (or `dataRoot` when given).
// Existing files of the same names are replaced; false with a message on the first failure.
bool Write(const QString& folder, QString& error, const QString& dataRoot = QString(), quint16 port = 8000);

struct DrivePoint {
    QString name;
    Vector tool, iml; // tool-surface point and inner-surface point on its normal, part frame
    double thickness = 0, lower = 0, upper = 0;
};
// The drive file's points for `scene`, in file order.
std::vector<DrivePoint> DrivePoints(const SimScene& scene);
// Incidence of a drive point seen from the instrument, as the station plans it.
double PlannedIncidence(const SimScene& scene, const DrivePoint& p);
} // namespace SimDemo
