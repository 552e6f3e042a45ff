// The locate's judgement of 17 balls of which three are out of place: the fit of all 17, then
// three rejection rounds each with a new fit, the report and the verdict. Time per evaluation.
#include "LocateCases.h"

#include "settings/QueltSettings.h"

#include <benchmark/benchmark.h>

namespace {

void ComputeAndEvaluateSeventeenBalls(benchmark::State& state) {
    std::vector<BallCase> balls = SeventeenBalls();
    balls[2].error = Vector(0.03, 0, 0);
    balls[9].error = Vector(0, 0.036, 0);
    balls[14].error = Vector(0, 0, 0.042);
    LocateFit fit;
    AddBalls(fit, balls);
    const QueltSettings settings;
    RecordedLog log;
    for (auto _ : state) {
        log.entries.clear();
        fit.ComputeFit();
        const LocateVerdict verdict = fit.Evaluate(settings, false, &log);
        benchmark::DoNotOptimize(verdict);
        if (verdict.outcome != LocateVerdict::Outcome::Accepted || fit.discardCount != 3) {
            state.SkipWithError("the three outliers were not rejected in three rounds");
            break;
        }
    }
    state.counters["rounds"] = fit.discardCount;
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(ComputeAndEvaluateSeventeenBalls)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
