/*
 * Writes drive files of a chosen size and measures how the station's ScanPointList reads them. The
 * functions are joined only by the file's path: WriteLargeDriveFile must have succeeded before the
 * other two have something to read. One comparison sets the reader against a minimal parser; the
 * other records time, added memory and messages for a single load.
 */
#include "DriveFileLoads.h"

#include "../common/MemoryProbe.h"
#include "SimDemoLarge.h"
#include "points/DriveFileProblems.h"
#include "points/ScanPointList.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A drive file row as the plain loader keeps it.
struct PlainRow {
    std::string name;
    double values[9];
};

// Every row whose ten cells read: the name and the nine numbers, nothing checked.
std::vector<PlainRow> PlainLoad(const QString& path) {
    std::vector<PlainRow> rows;
    // A file that cannot be opened gives no rows, just as an empty one does.
    FILE* file = std::fopen(path.toLocal8Bit().constData(), "rb");
    if (!file)
        return rows;
    std::string bytes;
    char buffer[1 << 16];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        bytes.append(buffer, n);
    std::fclose(file);
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    while (p < end) {
        const char* lineEnd = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        if (!lineEnd)
            lineEnd = end;
        const char* comma = static_cast<const char*>(std::memchr(p, ',', size_t(lineEnd - p)));
        PlainRow row;
        bool ok = comma != nullptr;
        if (ok) {
            row.name.assign(p, comma);
            const char* q = comma + 1;
            // The header row has a comma too, but "Tool X" is no number, so from_chars fails and
            // the row is dropped. Each read stops at lineEnd: a row with eight numbers fails on
            // the ninth and never borrows from the next line.
            for (double& v : row.values) {
                const auto [next, error] = std::from_chars(q, lineEnd, v);
                if (error != std::errc()) {
                    ok = false;
                    break;
                }
                // After the ninth number a carriage return may remain; nothing reads it, as the
                // next row starts from lineEnd.
                q = next < lineEnd && *next == ',' ? next + 1 : next;
            }
        }
        if (ok)
            rows.push_back(std::move(row));
        p = lineEnd + 1;
    }
    return rows;
}

// The minimum is the run least disturbed by other work, and a first run that had to fetch the file
// from disk does not set the result.
template <class Load> double BestOfThree(Load load) {
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer timer;
        timer.start();
        load();
        best = std::min(best, timer.nsecsElapsed() / 1e9);
    }
    return best;
}

} // namespace

bool WriteLargeDriveFile(const QString& path, int points) {
    const SimScene scene = SimDemo::BuildLargeScene(points);
    FILE* file = std::fopen(path.toLocal8Bit().constData(), "wb");
    if (!file)
        return false;
    std::fputs(
        "Name,Tool X,Tool Y,Tool Z,IML X,IML Y,IML Z,Nominal Thickness,Tolerance Lower,Tolerance Upper\r\n",
        file);
    for (const SimDemo::DrivePoint& p : SimDemo::LargeDrivePoints(scene, points))
        std::fprintf(file, "%s,%f,%f,%f,%f,%f,%f,%f,%f,%f\r\n", p.name.toLatin1().constData(), p.tool.x,
                     p.tool.y, p.tool.z, p.iml.x, p.iml.y, p.iml.z, p.thickness, p.lower, p.upper);
    // Buffered rows may reach the disk only at this close, so a full disk can show up here.
    return std::fclose(file) == 0;
}

LoadComparison CompareDriveFileLoads(const QString& path) {
    LoadComparison c;
    // A new list each round keeps earlier points out of the load. Its destruction falls inside the
    // timing, as does that of the plain loader's vector.
    c.stationSeconds = BestOfThree([&] {
        ScanPointList points;
        points.loadDriveFile(path);
        c.points = points.GetSize();
    });
    size_t plainRows = 0;
    c.plainSeconds = BestOfThree([&] { plainRows = PlainLoad(path).size(); });
    // A differing count is reported but does not stop the comparison; the two times then cover
    // different amounts of accepted data.
    if (plainRows != size_t(c.points))
        std::printf("  (the plain loader read %zu rows, the station %d points)\n", plainRows, c.points);
    return c;
}

BeyondLimits LoadBeyondLimits(const QString& path, int rows) {
    BeyondLimits b;
    b.rows = rows;
    b.bytes = QFileInfo(path).size();
    std::vector<RowProblem> skipped;
    {
        ScanPointList points;
        // The probe starts just before the load and is read before the messages are built, so
        // their strings stay out of the figure.
        const MemoryProbe memory;
        QElapsedTimer timer;
        timer.start();
        b.loaded = points.loadDriveFile(path, nullptr, &skipped);
        b.seconds = timer.nsecsElapsed() / 1e9;
        b.addedMb = memory.AddedMb();
        b.points = points.GetSize();
        // What the scan step says when it loads a drive file (ProcScan::LoadData).
        if (!b.loaded) {
            b.message << QStringLiteral("Unable to load drive file from: %1").arg(path);
            if (!points.ReadProblem().isEmpty())
                b.message << points.ReadProblem();
        } else if (points.GetSize() == 0)
            b.message << QStringLiteral("Unable to load at least 1 point from: %1").arg(path);
        else
            b.message << DriveFileProblemLines(path, skipped, points.duplicatedNames());
    }
    return b;
}
