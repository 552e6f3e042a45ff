/*
 * Turns scene geometry into drive points and CSV rows, and puts those rows on disk for both demo
 * parts. The line builders and the survey work purely in memory; a caller passes their result to
 * WriteLines, after MakeFolders has prepared the folders. The functions share no state, and the
 * ones that touch the disk set `error` only when they fail.
 */
#include "SimDemoFiles.h"

#include "SimDemoLarge.h"

#include "zel/ZelNumbers.h"
#include "zel/ZelText.h"

#include <random>

namespace SimDemoFiles {

SimDemo::DrivePoint DrivePointAt(const SimScene& scene, const QString& name, double x, double y) {
    SimDemo::DrivePoint p;
    p.name = name;
    p.tool = scene.tool.PointAt(x, y);
    p.thickness = scene.thickness.Nominal(x, y);
    p.iml = p.tool + scene.tool.Normal(x, y) * p.thickness;
    p.lower = kTolLower;
    p.upper = kTolUpper;
    return p;
}

QString Num(double v) {
    return QString::asprintf("%.6f", AdjustDoubleForRounding(v, 6));
}

QStringList ToolDefinitionLines(const std::vector<SimBall>& balls) {
    QStringList lines{StringHelper::SetCSVItemsIntoRow({"Name", "X", "Y", "Z"})};
    for (const SimBall& b : balls)
        lines << StringHelper::SetCSVItemsIntoRow(
            {b.name, Num(b.centre.x), Num(b.centre.y), Num(b.centre.z)});
    return lines;
}

QStringList DriveFileLines(const std::vector<SimDemo::DrivePoint>& points) {
    QStringList drive{
        StringHelper::SetCSVItemsIntoRow({"Name", "Tool X", "Tool Y", "Tool Z", "IML X", "IML Y", "IML Z",
                                          "Nominal Thickness", "Tolerance Lower", "Tolerance Upper"})};
    // One more than the points, for the header row already in the list.
    drive.reserve(static_cast<qsizetype>(points.size()) + 1);
    for (const SimDemo::DrivePoint& p : points)
        drive << StringHelper::SetCSVItemsIntoRow({p.name, Num(p.tool.x), Num(p.tool.y), Num(p.tool.z),
                                                   Num(p.iml.x), Num(p.iml.y), Num(p.iml.z), Num(p.thickness),
                                                   Num(p.lower), Num(p.upper)});
    return drive;
}

// One generator runs through all the balls, so the same seed and list repeat the same survey,
// while inserting or reordering a ball changes the draws of those after it.
std::vector<SimBall> SurveyedBalls(const std::vector<SimBall>& balls, quint64 seed) {
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> off(-0.003, 0.003);
    std::vector<SimBall> surveyed;
    for (const SimBall& b : balls) {
        SimBall nominal = b;
        nominal.centre += Vector{off(rng), off(rng), off(rng)}; // braces: drawn in x, y, z order
        surveyed.push_back(nominal);
    }
    return surveyed;
}

// The error multiplies from the left, so it acts in the tool frame after the true transform. Its
// rotation therefore turns about the tool's origin: an instrument 64 in away shifts by about a
// further 0.34 in.
Transform TransformGuess(const Transform& instrumentToTool) {
    return Transform::FromEulerXYZ(0.0, 0.0, 0.3, Vector(0.4, -0.5, 0.3)) * instrumentToTool;
}

bool WriteLines(const QString& path, const QStringList& lines, QString& error) {
    if (!TextFileContainer(lines).SaveToFile(path)) {
        error = QString("cannot write %1").arg(path);
        return false;
    }
    return true;
}

// Folders created before a failure stay in place.
bool MakeFolders(const QStringList& folders, QString& error) {
    for (const QString& dir : folders)
        if (!EnsureDirectoryExists(dir)) {
            error = QString("cannot create folder %1").arg(dir);
            return false;
        }
    return true;
}

// Both parts' rows go in whichever part is being written, so a later call for the other part
// replaces the lookup without losing any.
bool WriteSharedConfig(const QString& root, quint16 port, QString& error) {
    return WriteLines(root + "/QUELT_Config/part number lookup.csv",
                      {StringHelper::SetCSVItemsIntoRow({SimDemo::kTypedPattern, SimDemo::kPart}),
                       StringHelper::SetCSVItemsIntoRow({SimDemo::kPart, SimDemo::kPart}),
                       StringHelper::SetCSVItemsIntoRow({SimDemo::kLargeTypedPattern, SimDemo::kLargePart}),
                       StringHelper::SetCSVItemsIntoRow({SimDemo::kLargePart, SimDemo::kLargePart})},
                      error) &&
           WriteLines(root + "/radar connection.csv",
                      {StringHelper::SetCSVItemsIntoRow({"127.0.0.1", QString::number(port)}), "200"}, error);
}

} // namespace SimDemoFiles
