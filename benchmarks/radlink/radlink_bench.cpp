// Driver round trips against the in-process simulator at time scale 0: what the protocol and the
// nested waiting cost per call, and what one SVI measurement of the station's usual size costs.
#include "SimDemo.h"
#include "SimServer.h"
#include "radlink/Radar.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {
// Holds the simulator and the connected driver that both benchmarks share, so connection cost
// stays out of their loops. The constructor builds the scene, starts the server and then connects
// the driver to it. Members are destroyed in reverse order, so radar goes before the server it
// talks to.
struct Rig {
    Rig() {
        scene = SimDemo::BuildScene();
        scene.timeScale = 0;
        server = std::make_unique<SimServer>(scene);
        QString error;
        // Port 0 lets the system pick a free port, so Port() is read only after Listen.
        server->Listen(QHostAddress::LocalHost, 0, error);
        radar.Connect("127.0.0.1", server->Port());
    }
    SimScene scene;
    std::unique_ptr<SimServer> server;
    CRadar radar;
};

// Built on the first call, which comes from a running benchmark and so after main has created the
// QCoreApplication.
Rig& TheRig() {
    static Rig rig;
    return rig;
}

void BM_GetPosition(benchmark::State& state) {
    Rig& rig = TheRig();
    Vector reading;
    for (auto _ : state)
        if (!rig.radar.GetPosition(reading))
            state.SkipWithError(rig.radar.LastError().toUtf8().constData());
    state.counters["round trips/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GetPosition)->UseRealTime();

void BM_MeasureSVI(benchmark::State& state) {
    Rig& rig = TheRig();
    const Transform toInstrument = !rig.scene.instrumentToTool;
    const std::vector<SimDemo::DrivePoint> points = SimDemo::DrivePoints(rig.scene);
    const int numPts = static_cast<int>(state.range(0));
    size_t i = 0;
    for (auto _ : state) {
        // Cycles through the drive points: with three points the indices run 0, 1, 2, 0.
        const SimDemo::DrivePoint& p = points[i++ % points.size()];
        // Dividing by the thickness gives a unit direction: an offset of 0.25 at thickness 0.25
        // has length 1.
        const Vector n = (p.iml - p.tool) / p.thickness;
        CRadarMeasurement m;
        if (!rig.radar.MeasureSVI(CRadar::XYZInchesToTYMeas(toInstrument * p.iml),
                                  CRadar::XYZInchesToTYMeas(toInstrument * (p.iml + n)), 0.118, 8, numPts, m))
            state.SkipWithError(rig.radar.LastError().toUtf8().constData());
    }
    state.counters["SVI/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MeasureSVI)->Arg(25)->Arg(50)->Arg(1000)->UseRealTime();
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
