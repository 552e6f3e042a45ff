#pragma once
// The demo: one scene and the matching part template of a data root, written together so that they
// never disagree. The data root gets the tool definition (nominals a few thousandths off the true
// ball centres), a second definition of the same tool for a revaluation to put right (those
// nominals carried about 0.02 in by one rigid motion, as a survey in a frame off the part's would
// give them), the instrument transform guess, the drive file, the part number lookup, the
// instrument connection file, and for a revaluation the part's job file and the measurement plans; the scene
// plants out-of-tolerance thickness spots, a sub-group seen at high incidence and one ball that measures
// worse than the rest. sim/PROTOCOL.md ("The demo") says what is planted where and which faults a trainer can
// inject into it with radar-sim-ctl.
//
// Beside it the demo writes a part of production size (SimDemoLarge.h): its own template, tool and
// scene file, for a simulator started on that scene.

#include "SimScene.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace SimDemo {
inline const QString kPart = "QD-100";             // planning part number (measurement template)
inline const QString kTypedPattern = "DEMO-1001*"; // typed part numbers that map to it
inline const QString kTool = "T100";
// The tool as a revaluation finds it: the same balls, every nominal of kTool moved 0.016 to 0.024 in
// by one rigid motion, so a revaluation visibly moves each ball back to its true centre. A locate
// on it fits as well as on kTool (the motion is rigid).
inline const QString kReValueTool = "T101";
inline const QString kSceneFileName = "demo-scene.json";
inline const QString kDataRootName = "QUELT Data";

// The large part (SimDemoLarge.h): a doubly curved skin with ply drops and a few thousand points.
inline const QString kLargePart = "QD-200";
inline const QString kLargeTypedPattern = "DEMO-2001*";
inline const QString kLargeTypedPart = "DEMO-2001"; // a typed part number of the pattern
inline const QString kLargeTool = "T200";
inline const QString kLargeSceneFileName = "demo-scene-large.json";
constexpr int kLargePoints = 3000; // drive points of the template the demo writes

SimScene BuildScene();
// The targets of the T1/T2 brackets: tooling balls on two brackets clamped to the tool's ends for a
// revaluation, "T1-A", "T1-B" at the -X end and "T2-A", "T2-B" at the +X end (true centres).
std::vector<SimBall> Brackets(const SimScene& scene);
// The demo scene with the brackets installed: the scene file the demo writes. The tool definition
// holds only the tooling balls of BuildScene.
SimScene BuildSceneWithBrackets();
// The part's job file for the analysis stand-in ("QD-100_Template.tyjob"): the brackets' true
// centres, tool-surface sample points with their normals, and the tooling balls' nominals as
// `toolDefinition` gives them (the demo writes kReValueTool's).
QStringList JobFileLines(const SimScene& scene, const std::vector<SimBall>& toolDefinition);
// Writes `folder`/demo-scene.json and the data root `folder`/QUELT Data/ (or `dataRoot` when given),
// and the large part's scene and template (WriteSized) with `largePoints` drive points.
// Existing files of the same names are replaced; false with a message on the first failure.
bool Write(const QString& folder, QString& error, const QString& dataRoot = QString(), quint16 port = 8000,
           int largePoints = kLargePoints);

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
