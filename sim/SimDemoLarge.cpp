#include "SimDemoLarge.h"

#include "SimDemoFiles.h"

#include <QDir>
#include <algorithm>
#include <cmath>

namespace SimDemo {

namespace {
// Drive points keep this far inside the part's edge.
constexpr double kEdgeMargin = 2.0;

// Where the points of a grid of `points` lie: `nx` a row (three to a sub-group), `ny` rows, the
// last one filled only as far as the points go.
struct Grid {
    int nx = 3, ny = 1;
    double x0 = 0, y0 = 0, dx = 0, dy = 0;

    double X(int ix) const { return x0 + dx * ix; }
    double Y(int iy) const { return y0 + dy * iy; }
    // The spacing of neighbouring points, the nearer of the two directions.
    double Spacing() const {
        const double along = nx > 1 ? dx : 1e9, across = ny > 1 ? dy : 1e9;
        return std::min(along, across);
    }
};

Grid LayGrid(const SimScene& scene, int points) {
    const SimRect& r = scene.partRect;
    const double width = r.x1 - r.x0 - 2 * kEdgeMargin, height = r.y1 - r.y0 - 2 * kEdgeMargin;
    Grid g;
    // Square cells: as many points a row as the part's width allows for its height.
    const int subGroups =
        std::max(1, static_cast<int>(std::lround(std::sqrt(points * width / height) / 3.0)));
    g.nx = 3 * subGroups;
    g.ny = (points + g.nx - 1) / g.nx;
    g.x0 = r.x0 + kEdgeMargin;
    g.dx = width / (g.nx - 1);
    g.y0 = g.ny > 1 ? r.y0 + kEdgeMargin : 0.5 * (r.y0 + r.y1);
    g.dy = g.ny > 1 ? height / (g.ny - 1) : 0.0;
    return g;
}

// Column letters as a spreadsheet counts them: A to Z, then AA, AB, ...
QString ColumnLetters(int column) {
    QString letters;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar('A' + (n - 1) % 26));
    return letters;
}

// Which side of each ply drop (x, y) lies on, one bit a drop: points of one mask lie on one plateau
// of the nominal thickness (a point on a ramp counts to the plateau it is nearer).
unsigned PlateauMask(const SimScene& scene, double x, double y) {
    unsigned mask = 0;
    for (size_t i = 0; i < scene.thickness.plyDrops.size() && i < 32; ++i)
        if (scene.thickness.plyDrops[i].Share(x, y) >= 0.5)
            mask |= 1u << i;
    return mask;
}

// "<column letters><row><point digit>". A sub-group keeps to one plateau, as a drive file's author
// lays them, so that its mean is judged against a nominal its points share: a point of a cell on
// another plateau than the cell's first point gets a sub-group of its own, the plateau's letter
// after the row ("AB17B3": the second plateau met in cell AB17).
QString PointName(const SimScene& scene, const Grid& g, int ix, int iy) {
    const int first = ix - ix % 3;
    std::vector<unsigned> plateaus;
    for (int k = first; k <= ix; ++k) {
        const unsigned mask = PlateauMask(scene, g.X(k), g.Y(iy));
        if (std::find(plateaus.begin(), plateaus.end(), mask) == plateaus.end())
            plateaus.push_back(mask);
    }
    const auto plateau = std::find(plateaus.begin(), plateaus.end(), PlateauMask(scene, g.X(ix), g.Y(iy)));
    const int letter = static_cast<int>(plateau - plateaus.begin());
    return ColumnLetters(ix / 3) + QString::number(iy + 1) +
           (letter > 0 ? QString(QChar('A' + letter)) : QString()) + QString::number(ix % 3 + 1);
}

// The part without its planted spots: what the drive file knows of it and the waviness it does not.
SimScene LargeBase() {
    SimScene s;
    s.serial = "RV9-SIM-0042";
    s.model = "RV9 simulator";
    s.seed = 20270105;
    s.timeScale = 1.0;
    // The stand in front of the skin's middle, high enough that the far edge is seen at under 50
    // degrees, the near one at about 10.
    s.instrumentToTool = Transform::FromEulerXYZ(0.0, 0.0, 90.0, Vector(4.0, -66.0, 120.0));
    s.temperatureC = 20.6;
    s.tool.rect = {-62, 62, -32, 32};
    s.tool.z0 = 0.0;
    // A saddle: rising towards both ends in X, falling towards both edges in Y, a little twisted.
    s.tool.kxx = 1.0 / 300.0;
    s.tool.kxy = 1.0 / 4000.0;
    s.tool.kyy = -1.0 / 130.0;
    s.tool.bumps = {{-30.0, -10.0, 1.2, 6.0}, {26.0, 6.0, -0.9, 7.0}};
    s.partPresent = true;
    s.partRect = {-56, 56, -26, 26};
    s.thickness.nominal = 0.20;
    s.thickness.gx = 0.00015;
    // Plies of 0.0075 in: one more from X = -30 on, two more beyond a slanted line, a pad-up of three
    // near the fitting at +X -Y, one fewer towards the +Y edge.
    SimPlyDrop first, slanted, pad, edge;
    first.px = -30.0, first.nx = 1.0, first.ny = 0.0, first.delta = 0.0075, first.ramp = 0.8;
    const double slant = std::hypot(1.0, 0.3);
    slanted.px = 10.0, slanted.nx = 1.0 / slant, slanted.ny = -0.3 / slant, slanted.delta = 0.015,
    slanted.ramp = 1.5;
    pad.region = true, pad.rect = {22.0, 42.0, -20.0, -6.0}, pad.delta = 0.0225, pad.ramp = 2.0;
    edge.py = 16.0, edge.nx = 0.0, edge.ny = 1.0, edge.delta = -0.0075, edge.ramp = 0.8;
    s.thickness.plyDrops = {first, slanted, pad, edge};
    // Waviness well inside the tolerance band.
    s.thickness.spots = {{-25.0, 12.0, 0.004, 10.0}, {20.0, -10.0, -0.003, 9.0}, {40.0, 15.0, 0.003, 8.0}};
    // Ten tooling balls round the part, between its edge and the tool's.
    const struct {
        double x, y;
    } at[] = {{-59.5, -29.5}, {-20.0, -29.5}, {20.0, -29.5}, {59.5, -29.5}, {60.0, 0.0},
              {59.5, 29.5},   {20.0, 29.5},   {-20.0, 29.5}, {-59.5, 29.5}, {-60.0, 0.0}};
    int n = 0;
    for (const auto& b : at)
        s.balls.push_back(
            {QString("TB%1").arg(++n), {b.x, b.y, s.tool.Height(b.x, b.y) + 2.0}, 0.25, 1.0, 0.0});
    return s;
}

// The planted spots: where on the part (as shares of the grid's extent) and how far off.
struct Plant {
    double fx, fy, delta;
};
constexpr Plant kPlants[] = {{0.22, 0.70, 0.034}, {0.58, 0.30, -0.021}, {0.84, 0.62, 0.029}};

// Index of the drive point nearest each planted spot, each a different point.
std::vector<int> PlantedIndices(const SimScene& scene, int points) {
    const Grid g = LayGrid(scene, points);
    const SimRect& r = scene.partRect;
    std::vector<int> chosen;
    for (const Plant& plant : kPlants) {
        const double x = r.x0 + kEdgeMargin + plant.fx * (r.x1 - r.x0 - 2 * kEdgeMargin);
        const double y = r.y0 + kEdgeMargin + plant.fy * (r.y1 - r.y0 - 2 * kEdgeMargin);
        int best = -1;
        double nearest = 0;
        for (int i = 0; i < points; ++i) {
            const double d = std::hypot(g.X(i % g.nx) - x, g.Y(i / g.nx) - y);
            if ((best < 0 || d < nearest) && std::find(chosen.begin(), chosen.end(), i) == chosen.end())
                best = i, nearest = d;
        }
        if (best >= 0)
            chosen.push_back(best);
    }
    return chosen;
}
} // namespace

std::vector<DrivePoint> LargeDrivePoints(const SimScene& scene, int points) {
    const Grid g = LayGrid(scene, points);
    std::vector<DrivePoint> drive;
    drive.reserve(static_cast<size_t>(std::max(points, 0)));
    for (int i = 0; i < points; ++i) {
        const int ix = i % g.nx, iy = i / g.nx;
        drive.push_back(SimDemoFiles::DrivePointAt(scene, PointName(scene, g, ix, iy), g.X(ix), g.Y(iy)));
    }
    return drive;
}

std::vector<PlantedSpot> LargePlantedSpots(const SimScene& scene, int points) {
    const Grid g = LayGrid(scene, points);
    const std::vector<int> indices = PlantedIndices(scene, points);
    std::vector<PlantedSpot> planted;
    for (size_t i = 0; i < indices.size(); ++i)
        planted.push_back({PointName(scene, g, indices[i] % g.nx, indices[i] / g.nx), kPlants[i].delta});
    return planted;
}

SimScene BuildLargeScene(int points) {
    SimScene s = LargeBase();
    const Grid g = LayGrid(s, points);
    // Narrow enough that no neighbour of a planted point leaves the band with it.
    const double sigma = std::min(0.6, 0.3 * g.Spacing());
    const std::vector<int> indices = PlantedIndices(s, points);
    for (size_t i = 0; i < indices.size(); ++i)
        s.thickness.spots.push_back(
            {g.X(indices[i] % g.nx), g.Y(indices[i] / g.nx), kPlants[i].delta, sigma});
    return s;
}

bool WriteSized(const QString& folder, int points, QString& error, const QString& dataRootIn, quint16 port) {
    if (points < 1 || points > kMaxSizedPoints) {
        error = QString("the large part takes 1 to %1 drive points, not %2").arg(kMaxSizedPoints).arg(points);
        return false;
    }
    const SimScene scene = BuildLargeScene(points);
    const QString root =
        QDir(dataRootIn.isEmpty() ? QDir(folder).filePath(kDataRootName) : dataRootIn).absolutePath();
    const QString partFolder = root + "/Part_Templates/" + kLargePart;
    const QString toolFolder = partFolder + "/Tool Definition";
    if (!SimDemoFiles::MakeFolders({folder, root + "/QUELT_Config", toolFolder, root + "/Serial_Jobs",
                                    root + "/QUELT_Backup/Serial_Jobs",
                                    root + "/QUELT_Backup/Part_Templates"},
                                   error) ||
        !scene.SaveToFile(QDir(folder).filePath(kLargeSceneFileName), error))
        return false;
    const QString guessPath = toolFolder + "/instrument to part transform guess.csv";
    if (!SimDemoFiles::TransformGuess(scene.instrumentToTool).SaveToCSVFile(guessPath)) {
        error = QString("cannot write %1").arg(guessPath);
        return false;
    }
    return SimDemoFiles::WriteLines(
               toolFolder + "/" + kLargeTool + "_TB.csv",
               SimDemoFiles::ToolDefinitionLines(SimDemoFiles::SurveyedBalls(scene.balls, scene.seed + 1)),
               error) &&
           SimDemoFiles::WriteLines(partFolder + "/" + kLargePart + "_VGLR_R01.csv",
                                    SimDemoFiles::DriveFileLines(LargeDrivePoints(scene, points)), error) &&
           SimDemoFiles::WriteSharedConfig(root, port, error);
}

} // namespace SimDemo
