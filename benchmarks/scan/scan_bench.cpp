// A whole surface scan through the real scan step against the in-process simulator at time scale
// 0: planning, measuring, the list, the log entries and the four scan files, for 1,000 and for
// 10,000 points. Prints points per second and the ratio of the per-point times (target: at least
// 1,000 points per second, ratio under 1.1, so that a scan's cost per point stays flat).
#include "SimDemo.h"
#include "SimServer.h"
#include "process/ActionWrapper.h"
#include "process/DMain.h"
#include "process/ProcScan.h"
#include "zel/ZelRuntime.h"
#include "zel/ZelText.h"
#include "zel/ZelWindows.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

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

std::map<int, double> secondsPerPoint;

void BM_Scan(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const SimScene scene = Scene();
    SimServer server(scene);
    server.SetFrameSize(32, 24);
    QString error;
    if (!server.Listen(QHostAddress::LocalHost, 0, error)) {
        state.SkipWithError(error.toUtf8().constData());
        return;
    }
    for (auto _ : state) {
        QTemporaryDir dir;
        const QString root = dir.path() + "/";
        ActionWrapper context(root);
        context.Initialize();
        context.partNumber = QStringLiteral("BENCH");
        context.serialNumber = QStringLiteral("S1");
        context.toolNumber = QStringLiteral("T1");
        context.userName = QStringLiteral("bench");
        context.instrumentToPart = scene.instrumentToTool;
        const JobPaths paths = context.Paths();
        EnsureDirectoryExists(paths.partTemplateFolder());
        TextFileContainer({QStringLiteral("127.0.0.1,%1").arg(server.Port())})
            .SaveToFile(paths.radarConnectionFile());
        if (!WriteDriveFile(scene, count, paths.partTemplateFolder() + "BENCH_VGLR_R01.csv")) {
            state.SkipWithError("cannot write the drive file");
            return;
        }
        context.steps.DeleteAll();
        auto* scan = new ProcScan(context);
        scan->name = QStringLiteral("Scan IML Surface");
        scan->imlPhase = true;
        context.steps.Add(scan);
        QStringList errors;
        if (!scan->LoadData(errors)) {
            state.SkipWithError(errors.join(' ').toUtf8().constData());
            return;
        }

        QElapsedTimer timer;
        timer.start();
        DMain window(context);
        context.processWindow = &window;
        context.processRunning = true;
        window.show();
        // The whole automatic scan runs in the window's start; afterwards the step has finished, or
        // waits for the operator to re-measure what it flagged.
        while (!window.StartTimerFired())
            ProcessWaitingMessages();
        const bool saved = scan->saveScanData();
        const double seconds = timer.nsecsElapsed() / 1e9;
        context.processRunning = false;
        context.processWindow = nullptr;

        int measured = 0, flagged = 0;
        for (int i = 0; i < scan->points.GetSize(); ++i) {
            measured += scan->points.GetAt(i)->status ? 1 : 0;
            flagged += scan->points.GetAt(i)->outlier ? 1 : 0;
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
        state.counters["flagged"] = flagged;
        state.SetIterationTime(seconds);
        secondsPerPoint[count] = seconds / count;
        state.counters["points/s"] = count / seconds;
    }
}
BENCHMARK(BM_Scan)->Arg(1000)->Arg(10000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    TimeScale::Set(0);
    // Nobody answers message boxes here (the missing settings file's, for one): they get their
    // first button.
    ScriptedModalRunner runner;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (secondsPerPoint.count(1000) && secondsPerPoint.count(10000))
        std::printf(
            "Scan points per second: %.0f at 1,000 points, %.0f at 10,000 points; per-point time ratio "
            "10,000 / 1,000 = %.3f (targets: >= 1,000 points/s, ratio < 1.1)\n",
            1.0 / secondsPerPoint[1000], 1.0 / secondsPerPoint[10000],
            secondsPerPoint[10000] / secondsPerPoint[1000]);
    return 0;
}
