// The thickness analysis of a job and its CSV report at 100,000 point pairs: pairing by name,
// the thickness of every pair, the sub-groups, and the report written to a file. Prints the time
// (median of five runs) and the peak memory the analysis and the report add.
//
// Target (Release build, 2 cores): under 0.2 s for 100,000 pairs.
#include "../common/MemoryProbe.h"
#include "data/ScanPointList.h"
#include "results/ThicknessAnalysis.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>

namespace {

// Sub-groups of ten on a grid; one point in 50 out of tolerance, one in 100 unmeasured on the
// tool; the tool scan in reverse order, so no pair is found at its own index.
void FillScans(int count, ScanPointList& iml, ScanPointList& tool) {
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("S%1%2").arg(i / 10, 5, 10, QChar('0')).arg(i % 10);
        const Vector nominal(i % 300 * 0.2, i / 300 * 0.2, 0.0);
        auto* a = new ScanPoint;
        a->name = name;
        a->nominal = nominal;
        a->imlNominal = nominal + Vector(0, 0, 0.25);
        a->direction = Vector(0, 0, 1);
        a->tolerance = Tolerance(-0.010, 0.020);
        a->status = true;
        a->measured = a->imlNominal + Vector(0.001, -0.002, 0.0028 + (i % 50 == 0 ? 0.03 : (i % 7) * 0.001));
        iml.Add(a);
    }
    for (int i = count - 1; i >= 0; --i) {
        auto* t = iml.GetAt(i)->CreateSameClass();
        t->copyFrom(*iml.GetAt(i));
        t->status = i % 100 != 0;
        t->measured = t->nominal + Vector(-0.001, 0.0005, 0.0001 * (i % 3));
        tool.Add(t);
    }
}

double medianSeconds = 0.0, addedMb = 0.0;
int pointsOut = 0, groups = 0;

void BM_ThicknessReport(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    ScanPointList iml, tool;
    FillScans(count, iml, tool);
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
        pointsOut = analysis.pointsOut;
        groups = analysis.groups.GetSize();
    }
    addedMb = probe.AddedMb();
    std::sort(seconds.begin(), seconds.end());
    medianSeconds = seconds[seconds.size() / 2];
    state.counters["added_MB"] = addedMb;
    state.counters["points_out"] = pointsOut;
}
BENCHMARK(BM_ThicknessReport)->Arg(100000)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("Thickness analysis and CSV report, 100,000 point pairs (%d groups, %d points out): %.3f s "
                "(median of 5), peak memory added %.1f MB (target: under 0.2 s)\n",
                groups, pointsOut, medianSeconds, addedMb);
    return 0;
}
