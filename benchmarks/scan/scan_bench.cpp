// A whole surface scan through the station's scan loop (ScanPass) and the driver against the
// simulator at time scale 0: planning, measuring, the log entries (into the job's logs, as while a
// process runs), the scan journal and the four scan files, for 1,000 and for 10,000 points. The
// simulator runs in a thread of its own, so the CPU time of this thread is the station's alone.
// Prints points per second, the station's CPU time per point and the ratio of the per-point times
// (targets: at least 1,000 points per second, station CPU at most 100 us a point, ratio under 1.1,
// so that a scan's cost per point stays flat), and the CPU per point from the difference of the two
// scans, and the main log's bytes and rows per point. The program runs Qt's own event loop, as the
// station does.
//
// QUELT_BENCH_SERVER_ROOT, when set, is the server folder (a network share) of the job; the local
// data root stays in a temporary folder. scripts/bench-share counts the file system calls per point
// with strace from the two sizes.
#include "../common/SimThread.h"
#include "RadarInstrument.h"
#include "SimDemo.h"
#include "SimServer.h"
#include "job/JobPaths.h"
#include "job/ScanJournal.h"
#include "log/AppLog.h"
#include "measure/ScanPass.h"
#include "points/ScanPointList.h"
#include "settings/QueltSettings.h"
#include "zel/ZelRuntime.h"
#include "zel/ZelText.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <future>
#include <map>
#include <sys/resource.h>

namespace {

// The demo tool without its bump, so that every point of a dense grid is in view.
SimScene Scene() {
    SimScene scene = SimDemo::BuildScene();
    scene.tool.bumps.clear();
    scene.thickness.spots.clear();
    scene.timeScale = 0;
    return scene;
}

// A drive file of `count` points on a grid over the part, sub-groups of ten.
bool WriteDriveFile(const SimScene& scene, int count, const QString& path) {
    const int columns = 100;
    const int rows = (count + columns - 1) / columns;
    const SimRect& r = scene.partRect;
    QStringList lines{QStringLiteral("Name,Tool X,Tool Y,Tool Z,IML X,IML Y,IML Z,Thickness,Lower,Upper")};
    for (int i = 0; i < count; ++i) {
        const double x = r.x0 + 2 + (r.x1 - r.x0 - 4) * (i % columns) / (columns - 1);
        const double y = r.y0 + 2 + (r.y1 - r.y0 - 4) * (rows > 1 ? double(i / columns) / (rows - 1) : 0.5);
        const Vector tool = scene.tool.PointAt(x, y);
        const double thickness = scene.thickness.Nominal(x, y);
        const Vector iml = tool + scene.tool.Normal(x, y) * thickness;
        lines << QString::asprintf("S%05d%d,%f,%f,%f,%f,%f,%f,%f,-0.010000,0.020000", i / 10, i % 10, tool.x,
                                   tool.y, tool.z, iml.x, iml.y, iml.z, thickness);
    }
    return TextFileContainer(lines).SaveToFile(path);
}

// This thread's CPU time so far: in the program and in the system on its behalf.
struct CpuTime {
    double user = 0, system = 0;
};
CpuTime ThreadCpu() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return {seconds(usage.ru_utime), seconds(usage.ru_stime)};
}

std::map<int, double> secondsPerPoint;
std::map<int, CpuTime> cpuPerPoint;
struct LogSize {
    qint64 bytes = 0, rows = 0;
};
std::map<int, LogSize> logPerScan; // the main log once the scan and its files are done

void BM_Scan(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const SimScene scene = Scene();
    SimThread server(scene);
    if (server.Port() == 0) {
        state.SkipWithError("the simulator cannot listen");
        return;
    }
    for (auto _ : state) {
        QTemporaryDir dir;
        const QString root = dir.path() + "/";
        QString serverRoot = qEnvironmentVariable("QUELT_BENCH_SERVER_ROOT");
        if (serverRoot.isEmpty())
            serverRoot = root;
        StringHelper::EnsureTrailingBS(serverRoot);
        JobPaths paths(
            JobFields{root, serverRoot, QStringLiteral("BENCH"), QStringLiteral("S1"), QStringLiteral("T1")});
        paths.RememberFolders(); // as the station's context does for a process
        AppLog log(root);
        // As the station logs while a process runs.
        log.SetDestinationProvider([&paths] {
            return AppLog::Destination{
                .user = QStringLiteral("bench"),
                .recordFolders = paths.recordFolders(),
                .makeFolder = [&paths](const QString& f) { return paths.MakeFolderForWriting(f); }};
        });
        // The fixed folders the station makes in a new data root at start-up: job folders are made
        // only below them.
        for (const QString& folder :
             {paths.serialJobsFolder(), paths.backupSerialJobsFolder(), paths.partTemplateFolder()})
            EnsureDirectoryExists(folder);
        if (!WriteDriveFile(scene, count, paths.partTemplateFolder() + "BENCH_VGLR_R01.csv")) {
            state.SkipWithError("cannot write the drive file");
            return;
        }
        ScanPointList points;
        if (!points.loadDriveFile(paths.ScanDriveFile())) {
            state.SkipWithError("cannot load the drive file");
            return;
        }
        CRadar radar;
        if (!radar.Connect(QStringLiteral("127.0.0.1"), server.Port())) {
            state.SkipWithError(radar.LastError().toUtf8().constData());
            return;
        }
        RadarInstrument instrument(&radar);
        const QueltSettings settings;
        ScanPass pass(points);
        ScanJournal journal(paths.backupRecordFolder() + paths.scanJournalName(JobPhase::Iml), JobPhase::Iml,
                            QStringLiteral("Pre-Comp"), &log);
        log.AddLogEntry(QStringLiteral("Scan begins")); // makes the record folders, as the process start does

        QElapsedTimer timer;
        timer.start();
        const CpuTime cpuStart = ThreadCpu();
        // Both passes and the checks; afterwards the scan is finished, or waits for the operator to
        // re-measure what it flagged.
        pass.Run({.instrument = instrument,
                  .settings = settings,
                  .instrumentToPart = scene.instrumentToTool,
                  .imlPhase = true,
                  .log = &log,
                  .journal = &journal});
        const bool saved = pass.SaveFiles(paths, true, JobPaths::Today(), &log);
        const double seconds = timer.nsecsElapsed() / 1e9;
        const CpuTime cpuEnd = ThreadCpu();
        const CpuTime cpu{(cpuEnd.user - cpuStart.user) / count, (cpuEnd.system - cpuStart.system) / count};
        radar.Disconnect();

        int measured = 0, flagged = 0;
        for (int i = 0; i < points.GetSize(); ++i) {
            measured += points.GetAt(i)->status ? 1 : 0;
            flagged += points.GetAt(i)->outlier ? 1 : 0;
        }
        if (!saved || measured + flagged < count) {
            state.SkipWithError(QString("measured %1 and flagged %2 of %3, files %4")
                                    .arg(measured)
                                    .arg(flagged)
                                    .arg(count)
                                    .arg(saved ? "saved" : "NOT saved")
                                    .toUtf8()
                                    .constData());
            return;
        }
        QFile mainLogFile(root + AppLog::kFileName);
        const QByteArray mainLog =
            mainLogFile.open(QIODevice::ReadOnly) ? mainLogFile.readAll() : QByteArray();
        logPerScan[count] = {mainLog.size(), mainLog.count('\n')};
        state.counters["flagged"] = flagged;
        state.SetIterationTime(seconds);
        secondsPerPoint[count] = seconds / count;
        cpuPerPoint[count] = cpu;
        state.counters["station us/point"] = (cpu.user + cpu.system) * 1e6;
        state.counters["points/s"] = count / seconds;
    }
}
BENCHMARK(BM_Scan)->Arg(1000)->Arg(10000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    UseQtEventLoop(); // as the station
    QCoreApplication app(argc, argv);
    TimeScale::Set(0);
    KeepTimeZoneOfStart(); // as the station does at start
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (secondsPerPoint.count(1000) && secondsPerPoint.count(10000))
        std::printf(
            "Scan points per second: %.0f at 1,000 points, %.0f at 10,000 points; per-point time ratio "
            "10,000 / 1,000 = %.3f (targets: >= 1,000 points/s, ratio < 1.1)\n",
            1.0 / secondsPerPoint[1000], 1.0 / secondsPerPoint[10000],
            secondsPerPoint[10000] / secondsPerPoint[1000]);
    for (const auto& [count, cpu] : cpuPerPoint)
        std::printf(
            "Station CPU per scan point at %d points: %.0f us (target: <= 100 us), of which %.0f us in "
            "the program and %.0f us in the system\n",
            count, (cpu.user + cpu.system) * 1e6, cpu.user * 1e6, cpu.system * 1e6);
    for (const auto& [count, size] : logPerScan)
        std::printf("Log per scan point at %d points: %.0f bytes, %.2f rows (log.csv)\n", count,
                    double(size.bytes) / count, double(size.rows) / count);
    if (cpuPerPoint.count(1000) && cpuPerPoint.count(10000)) {
        // What is done once per scan (its start, the four files saved whole in both folders)
        // cancels out of the difference.
        const auto total = [](int count) {
            return (cpuPerPoint[count].user + cpuPerPoint[count].system) * count;
        };
        std::printf(
            "Station CPU per scan point from the difference of the two scans: %.0f us (target: <= 100 us)\n",
            (total(10000) - total(1000)) / 9000 * 1e6);
    }
    return 0;
}
