#include "SimDemo.h"

#include "SimDemoFiles.h"
#include "SimDemoLarge.h"
#include "SimWorld.h"
#include "zel/ZelText.h"

#include <QDir>
#include <cmath>

namespace SimDemo {

using SimDemoFiles::Num;
using SimDemoFiles::WriteLines;

namespace {
// True (x, y) of the sub-group seen at high incidence: on the far flank of the bump, picked by
// searching for the planned incidence nearest 53 degrees (beyond the first region of most
// settings, within the default 60-degree limit).
void HighIncidenceSpot(const SimScene& scene, double& bx, double& by) {
    double best = 1e9;
    bx = by = 0;
    for (double x = scene.partRect.x0 + 2; x <= scene.partRect.x1 - 2; x += 0.5)
        for (double y = scene.partRect.y0 + 2; y <= scene.partRect.y1 - 2; y += 0.5) {
            DrivePoint p;
            p.tool = scene.tool.PointAt(x, y);
            p.iml = p.tool + scene.tool.Normal(x, y) * scene.thickness.Nominal(x, y);
            const double score = std::fabs(PlannedIncidence(scene, p) - 53.0);
            if (score < best)
                best = score, bx = x, by = y;
        }
}

} // namespace

SimScene BuildScene() {
    SimScene s;
    s.serial = "RV9-SIM-0042";
    s.model = "RV9 simulator";
    s.seed = 20261216;
    s.timeScale = 1.0;
    // Instrument on its stand in front of the tool, a little off centre, base level.
    s.instrumentToTool = Transform::FromEulerXYZ(0.0, 0.0, 90.0, Vector(-6.0, -64.0, 100.0));
    s.temperatureC = 20.6;
    s.tool.rect = {-40, 40, -20, 20};
    s.tool.z0 = 0.0;
    s.tool.kyy = 1.0 / 160.0; // a shallow trough
    s.tool.bumps = {{22.4, 5.0, 2.5, 3.5}};
    s.partPresent = true;
    s.partRect = {-34, 34, -15, 15};
    s.thickness.nominal = 0.25;
    s.thickness.gx = 0.0004; // the part thickens slightly towards +X
    // Within-tolerance waviness, then the planted out-of-tolerance spots (see DrivePoints).
    s.thickness.spots = {{-12.0, 4.0, 0.004, 9.0}, {10.0, -8.0, -0.003, 7.0}};
    s.balls = {{"TB1", {-38.0, -18.0, 2.0}, 0.25, 1.0, 0.0}, {"TB2", {0.0, -18.5, 2.0}, 0.25, 1.0, 0.0},
               {"TB3", {38.0, -18.0, 2.0}, 0.25, 1.0, 0.0},  {"TB4", {38.5, 0.0, 2.0}, 0.25, 1.0, 0.0},
               {"TB5", {38.0, 18.0, 2.0}, 0.25, 1.25, 14.0}, {"TB6", {0.0, 18.5, 2.0}, 0.25, 1.0, 0.0},
               {"TB7", {-38.0, 18.0, 2.0}, 0.25, 1.0, 0.0},  {"TB8", {-38.5, 0.0, 2.0}, 0.25, 1.0, 0.0}};
    for (SimBall& b : s.balls)
        b.centre.z += s.tool.Height(b.centre.x, b.centre.y);
    // Plant the out-of-tolerance spots on three drive points.
    const std::vector<DrivePoint> points = DrivePoints(s);
    const struct {
        const char* name;
        double delta;
    } planted[] = {{"B22", 0.034}, {"D12", -0.021}, {"E32", 0.029}};
    for (const auto& spot : planted)
        for (const DrivePoint& p : points)
            if (p.name == spot.name)
                s.thickness.spots.push_back({p.tool.x, p.tool.y, spot.delta, 0.6});
    return s;
}

std::vector<SimBall> Brackets(const SimScene& scene) {
    std::vector<SimBall> brackets;
    // Two brackets a little beyond the tool's ends, each carrying two targets three inches above the
    // tool's edge, well apart from every tooling ball.
    const struct {
        const char* name;
        double x, y;
    } targets[] = {
        {"T1-A", -42.0, -10.0}, {"T1-B", -42.0, 10.0}, {"T2-A", 42.0, -10.0}, {"T2-B", 42.0, 10.0}};
    for (const auto& t : targets) {
        const double edgeX = t.x < 0 ? scene.tool.rect.x0 : scene.tool.rect.x1;
        brackets.push_back({t.name, {t.x, t.y, scene.tool.Height(edgeX, t.y) + 3.0}, 0.25, 1.0, 0.0});
    }
    return brackets;
}

SimScene BuildSceneWithBrackets() {
    SimScene scene = BuildScene();
    for (const SimBall& b : Brackets(scene))
        scene.balls.push_back(b);
    return scene;
}

QStringList JobFileLines(const SimScene& scene, const std::vector<SimBall>& toolDefinition) {
    QStringList lines{"# " + kPart +
                      " part model for the analysis stand-in: T1/T2 targets, tool surface, "
                      "tooling ball nominals (part frame, inches)"};
    for (const SimBall& b : Brackets(scene))
        lines << StringHelper::SetCSVItemsIntoRow(
            {"T", b.name, Num(b.centre.x), Num(b.centre.y), Num(b.centre.z)});
    // Tool-surface samples clear of the bump's steep flank, three to a sub-group.
    const char columns[] = "ABCD";
    const double xs[] = {-30.0, -12.0, 6.0, 32.0};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 3; ++r) {
            const double x = xs[c], y = -12.0 + 12.0 * r;
            const Vector p = scene.tool.PointAt(x, y), n = scene.tool.Normal(x, y);
            lines << StringHelper::SetCSVItemsIntoRow({"S", QString("S%1%2").arg(columns[c]).arg(r + 1),
                                                       Num(p.x), Num(p.y), Num(p.z), Num(n.x), Num(n.y),
                                                       Num(n.z)});
        }
    for (const SimBall& b : toolDefinition)
        lines << StringHelper::SetCSVItemsIntoRow(
            {"B", b.name, Num(b.centre.x), Num(b.centre.y), Num(b.centre.z)});
    return lines;
}

std::vector<DrivePoint> DrivePoints(const SimScene& scene) {
    std::vector<DrivePoint> points;
    // Sub-groups on a grid over the part: columns A..F, rows 1..3, three points 1.5 in apart each.
    const char columns[] = "ABCDEF";
    for (int c = 0; c < 6; ++c)
        for (int r = 0; r < 3; ++r) {
            const double x =
                scene.partRect.x0 + 6.0 + c * (scene.partRect.x1 - scene.partRect.x0 - 12.0) / 5.0;
            const double y =
                scene.partRect.y0 + 5.0 + r * (scene.partRect.y1 - scene.partRect.y0 - 10.0) / 2.0;
            for (int i = 0; i < 3; ++i)
                points.push_back(SimDemoFiles::DrivePointAt(
                    scene, QString("%1%2%3").arg(columns[c]).arg(r + 1).arg(i + 1), x + (i - 1) * 1.5, y));
        }
    double hx = 0, hy = 0;
    HighIncidenceSpot(scene, hx, hy);
    for (int i = 0; i < 3; ++i)
        points.push_back(
            SimDemoFiles::DrivePointAt(scene, QString("H1%1").arg(i + 1), hx, hy + (i - 1) * 0.5));
    return points;
}

double PlannedIncidence(const SimScene& scene, const DrivePoint& p) {
    // As the station plans it: the line of sight to the inner-surface point against the inward normal.
    const Transform toolToInstrument = !scene.instrumentToTool;
    const Vector point = toolToInstrument * p.iml;
    Vector normal = toolToInstrument.RotateDirection(p.iml - p.tool);
    Vector sight = point;
    if (!normal.Normalize() || !sight.Normalize())
        return 90.0;
    return std::acos(std::clamp(sight.Dot(-normal), -1.0, 1.0)) * 180.0 / M_PI;
}

bool Write(const QString& folder, QString& error, const QString& dataRootIn, quint16 port, int largePoints) {
    const SimScene scene = BuildScene();
    const QString root =
        QDir(dataRootIn.isEmpty() ? QDir(folder).filePath(kDataRootName) : dataRootIn).absolutePath();
    const QString config = root + "/QUELT_Config";
    const QString partFolder = root + "/Part_Templates/" + kPart;
    const QString toolFolder = partFolder + "/Tool Definition";
    if (!SimDemoFiles::MakeFolders({folder, config, toolFolder, root + "/Serial_Jobs",
                                    root + "/TY Measurement Plans", root + "/QUELT_Backup/Serial_Jobs",
                                    root + "/QUELT_Backup/Part_Templates", root + "/QUELT_TY_MP"},
                                   error))
        return false;
    if (!BuildSceneWithBrackets().SaveToFile(QDir(folder).filePath(kSceneFileName), error))
        return false;

    // Tool definition: nominals as a survey would give them, a few thousandths off the truth.
    const std::vector<SimBall> toolDefinition = SimDemoFiles::SurveyedBalls(scene.balls, scene.seed + 1);
    if (!WriteLines(toolFolder + "/" + kTool + "_TB.csv", SimDemoFiles::ToolDefinitionLines(toolDefinition),
                    error))
        return false;
    // The same survey in a frame off the part's: a hundredth of an inch along each axis and a few
    // thousandths of a degree, which moves every ball 0.016 to 0.024 in.
    const Transform offFrame = Transform::FromEulerXYZ(0.004, -0.006, 0.01, Vector(0.012, -0.010, 0.008));
    std::vector<SimBall> reValueDefinition = toolDefinition;
    for (SimBall& b : reValueDefinition)
        b.centre = offFrame * b.centre;
    if (!WriteLines(toolFolder + "/" + kReValueTool + "_TB.csv",
                    SimDemoFiles::ToolDefinitionLines(reValueDefinition), error))
        return false;

    // What a revaluation hands the analysis: the part's job file and the measurement plans, whose
    // content the stand-in does not read (it tells the runs apart by the plans' names).
    if (!WriteLines(partFolder + "/" + kPart + "_Template.tyjob", JobFileLines(scene, reValueDefinition),
                    error))
        return false;
    const QString plans = root + "/TY Measurement Plans/";
    const struct {
        const char* name;
        const char* text;
    } planFiles[] = {
        {"TY Data Extraction.mp", "# Extracts the T1/T2 and tool-surface nominals of the job."},
        {"TY Part Registration.mp", "# Registers the measured points to the part and revalues the balls."},
        {"settings.txt", "# Analysis settings: none needed by the stand-in."},
        {"PlanarFitProfile.tyfit", "# Planar fit profile: none needed by the stand-in."}};
    for (const auto& plan : planFiles)
        if (!WriteLines(plans + plan.name, {plan.text}, error))
            return false;

    const QString guessPath = toolFolder + "/instrument to part transform guess.csv";
    if (!SimDemoFiles::TransformGuess(scene.instrumentToTool).SaveToCSVFile(guessPath)) {
        error = QString("cannot write %1").arg(guessPath);
        return false;
    }
    if (!WriteLines(partFolder + "/" + kPart + "_VGLR_R01.csv",
                    SimDemoFiles::DriveFileLines(DrivePoints(scene)), error))
        return false;
    return SimDemoFiles::WriteSharedConfig(root, port, error) &&
           WriteSized(folder, largePoints, error, root, port);
}

} // namespace SimDemo
