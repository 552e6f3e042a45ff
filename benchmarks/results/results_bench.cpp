// The thickness analysis of a job and its CSV report at 100,000 point pairs: pairing by name,
// the thickness of every pair, the sub-groups, and the report written to a file. Prints the time
// (median of five runs) and the peak memory the analysis and the report add.
//
// Target (Release build, 2 cores): under 0.2 s for 100,000 pairs.
#include "../common/MemoryProbe.h"
#include "SyntheticScans.h"
#include "results/ThicknessAnalysis.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>

namespace {

struct Figures {
    double medianSeconds = 0.0, addedMb = 0.0;
    int pointsOut = 0, groups = 0;
};
Figures figures[2]; // same order, reversed

void BM_ThicknessReport(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const bool reversed = state.range(1) != 0;
    Figures& f = figures[reversed ? 1 : 0];
    ScanPointList iml, tool;
    FillScans(count, reversed, iml, tool);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("QUELT_P_S_THICKNESS0_01-01-26.csv"));
    std::vector<double> seconds;
    const MemoryProbe probe;
    for (auto _ : state) {
        ThicknessAnalysis analysis;
        QElapsedTimer timer;
        timer.start();
        analysis.computeThickness(iml, tool, 0.0028);
        const bool written = analysis.writeThicknessFile(path);
        const double s = timer.nsecsElapsed() / 1e9;
        state.SetIterationTime(s);
        seconds.push_back(s);
        if (!written) {
            state.SkipWithError("the report could not be written");
            return;
        }
        f.pointsOut = analysis.pointsOut;
        f.groups = analysis.groups.GetSize();
    }
    f.addedMb = probe.AddedMb();
    std::sort(seconds.begin(), seconds.end());
    f.medianSeconds = seconds[seconds.size() / 2];
    state.counters["added_MB"] = f.addedMb;
    state.counters["points_out"] = f.pointsOut;
}
BENCHMARK(BM_ThicknessReport)
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (int reversed = 0; reversed < 2; ++reversed) {
        const Figures& f = figures[reversed];
        std::printf(
            "Thickness analysis and CSV report, 100,000 point pairs, tool scan %s (%d groups, %d points "
            "out): %.3f s (median of 5), peak memory added %.1f MB (target: under 0.2 s)\n",
            reversed ? "reversed" : "in drive-file order", f.groups, f.pointsOut, f.medianSeconds, f.addedMb);
    }
    return 0;
}
