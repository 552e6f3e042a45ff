#pragma once
// The data root's file forms both demo parts are written in: numbers as the station's files give
// them, a tool definition, a drive file, the survey of a tool's balls, and the files every demo data
// root shares (the part number lookup of both parts, the instrument's address).

#include "SimDemo.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace SimDemoFiles {
// The tolerance band of every demo drive point, inches about the nominal thickness.
constexpr double kTolLower = -0.010, kTolUpper = 0.020;
// The drive point at (x, y) of the scene's tool: the inner-surface point the nominal thickness
// along the tool's normal.
SimDemo::DrivePoint DrivePointAt(const SimScene& scene, const QString& name, double x, double y);

// "%.6f" after the station's rounding adjustment.
QString Num(double v);
QStringList ToolDefinitionLines(const std::vector<SimBall>& balls);
QStringList DriveFileLines(const std::vector<SimDemo::DrivePoint>& points);
// The tool's balls as a survey gives them: each nominal up to 0.003 in off its true centre along
// each axis, drawn from `seed`.
std::vector<SimBall> SurveyedBalls(const std::vector<SimBall>& balls, quint64 seed);
// A starting transform as good as a tape measure: half an inch and a third of a degree off.
Transform TransformGuess(const Transform& instrumentToTool);
// False with a message on the first failure.
bool WriteLines(const QString& path, const QStringList& lines, QString& error);
bool MakeFolders(const QStringList& folders, QString& error);
// The part number lookup (both demo parts) and "radar connection.csv" naming `port` on the
// loopback address.
bool WriteSharedConfig(const QString& root, quint16 port, QString& error);
} // namespace SimDemoFiles
