// Best-fit time by point count, and CSV split/join throughput in MB/s.
#include "ZelNumbers.h"
#include "ZelText.h"

#include <benchmark/benchmark.h>
#include <random>

// Times the best-fit solver at three point counts and the CSV split and join on 100,000 generated
// rows. Each benchmark builds its input before its timed loop, so only the library call under test
// and the walk over the rows are measured.
static void BestFit(benchmark::State& state) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> spread(-100, 100);
    const Transform pose = Transform::FromEulerXYZ(10, 20, 30, Vector(1, 2, 3));
    PointBestFitMatrix fit;
    for (int i = 0; i < state.range(0); ++i) {
        const Vector n(spread(rng), spread(rng), spread(rng));
        // Each pair is a point and its exact image under `pose`, without noise, and the fixed seed
        // repeats the points from run to run.
        fit.AddPoint("p", n, pose * n);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(fit.Solve());
    state.counters["pairs"] = static_cast<double>(state.range(0));
}
BENCHMARK(BestFit)->Arg(3)->Arg(17)->Arg(100000)->Unit(benchmark::kMicrosecond);

namespace {
// The comma in one field and the quotes in another make both directions handle quoting, not just
// plain numbers.
QStringList Rows(int count) {
    QStringList rows;
    for (int i = 0; i < count; ++i)
        rows << StringHelper::SetCSVItemsIntoRow({QString("P%1").arg(i), "12.345678", "-0.250000", "1.000000",
                                                  "quoted, text", "say \"hi\"", "0.010000", "-0.010000"});
    return rows;
}
} // namespace

static void CsvSplit(benchmark::State& state) {
    const QStringList rows = Rows(100000);
    qint64 bytes = 0;
    for (const QString& r : rows)
        bytes += r.toUtf8().size();
    QStringList items;
    for (auto _ : state)
        for (const QString& r : rows)
            benchmark::DoNotOptimize(StringHelper::GetCSVItems(r, items));
    // `bytes` covers one pass over the rows, in UTF-8 and without line ends, hence the
    // multiplication by the iterations.
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(CsvSplit)->Unit(benchmark::kMillisecond);

static void CsvJoin(benchmark::State& state) {
    const QStringList rows = Rows(100000);
    QList<QStringList> split;
    qint64 bytes = 0;
    for (const QString& r : rows) {
        QStringList items;
        StringHelper::GetCSVItems(r, items);
        // Splitting beforehand keeps its cost out of the join's time.
        split << items;
        bytes += r.toUtf8().size();
    }
    for (auto _ : state)
        for (const QStringList& items : split)
            benchmark::DoNotOptimize(StringHelper::SetCSVItemsIntoRow(items));
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(CsvJoin)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
