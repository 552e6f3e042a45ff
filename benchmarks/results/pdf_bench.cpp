// The thickness PDF of a job of 100,000 points, as "Export PDF" draws it: the first page with the
// map, every group (10,000, of ten points each) and every point out of tolerance or not decidable
// within its uncertainty, the points within tolerance named by the report beside it. Prints the
// pages, the size, the time (median of three runs) and the longest stretch between two of its
// progress reports, which is why the station draws it beside its event loop (the writer compresses
// the map's page in one call).
//
// The job: a grid of 300 columns at 0.2 in, seen from 100 in above, both locates of six balls; the
// excess thickness of a point scatters by 0.004 in about nominal, and one point in 50 is 0.03 in
// thick.
#include "../common/MemoryProbe.h"
#include "ThicknessPdf.h"
#include "points/LocPointList.h"
#include "points/ScanPointList.h"
#include "results/ThicknessAnalysis.h"
#include "settings/QueltSettings.h"
#include "uncertainty/ErrorModel.h"
#include "uncertainty/ThicknessUncertainty.h"
#include "zel/ZelRuntime.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <random>
#include <vector>

namespace {

constexpr int kPoints = 100000;

struct Job {
    ScanPointList iml, tool;
    LocPointList imlBalls, toolBalls;
    ThicknessAnalysis analysis;
    ThicknessUncertainty uncertainty;
};

bool BuildJob(Job& job) {
    const Transform pose = Transform::FromEulerXYZ(0, 0, 0, Vector(30, 30, 100)); // instrument to part
    const Vector balls[] = {{-30, -20, 0}, {90, -20, 0}, {90, 90, 0}, {-30, 90, 0}, {0, -25, 1}, {0, 95, 1}};
    for (LocPointList* list : {&job.imlBalls, &job.toolBalls}) {
        int n = 0;
        for (const Vector& nominal : balls) {
            auto* ball = new LocPoint;
            ball->name = QStringLiteral("TB%1").arg(++n);
            ball->nominal = nominal;
            ball->status = LocPoint::kMeasured;
            ball->measured = (!pose) * nominal;
            list->Add(ball);
        }
    }
    std::mt19937 random(7);
    std::normal_distribution<double> scatter(0.0, 0.004);
    for (int i = 0; i < kPoints; ++i) {
        const QString name = QStringLiteral("S%1%2").arg(i / 10, 5, 10, QChar('0')).arg(i % 10);
        const double excess = i % 50 == 0 ? 0.03 : scatter(random);
        for (const bool iml : {true, false}) {
            auto* p = new ScanPoint;
            p->name = name;
            p->nominal = Vector(i % 300 * 0.2, i / 300 * 0.2, 0);
            p->imlNominal = p->nominal + Vector(0, 0, 0.25);
            p->direction = Vector(0, 0, 1);
            p->nominalThickness = 0.25;
            p->tolerance = Tolerance(-0.010, 0.020);
            p->status = true;
            p->measured = iml ? p->nominal + Vector(0, 0, 0.25 + 0.0028 + excess) : p->nominal;
            p->reading = XYZToRangeAzEl((!pose) * p->measured);
            (iml ? job.iml : job.tool).Add(p);
        }
    }
    job.analysis.computeThickness(job.iml, job.tool, 0.0028);
    QString error;
    return job.uncertainty.Compute(job.analysis, job.iml, job.tool, job.imlBalls, job.toolBalls,
                                   QueltSettings(), ErrorModel(), error);
}

// Where the drawing reports to: the longest stretch between two reports.
class StretchWatch : public ProgressPresenter {
public:
    void Show(const QString&) override {}
    void SetMessage(const QString&) override {}
    void SetProgress(int, int) override {
        if (clock.isValid())
            longest = std::max(longest, clock.nsecsElapsed() / 1e9);
        clock.start();
    }
    bool CancelRequested() const override { return false; }
    void Close() override {}
    double longest = 0.0;

private:
    QElapsedTimer clock;
};

struct Figures {
    int pages = 0, tableRows = 0, pointsListed = 0, groups = 0;
    double medianSeconds = 0.0, longestStretch = 0.0, megabytes = 0.0, addedMb = 0.0;
} figures;

void BM_ThicknessPdf(benchmark::State& state) {
    Job job;
    if (!BuildJob(job)) {
        state.SkipWithError("the locates cannot be fitted");
        return;
    }
    const ThicknessReportIdentity identity{"QD-100",   "S1",  "T100",      "Pre-Comp",
                                           "12-16-26", "Ann", "Shop floor"};
    std::vector<double> seconds;
    const MemoryProbe probe;
    for (auto _ : state) {
        StretchWatch watch;
        QElapsedTimer timer;
        timer.start();
        const QByteArray pdf =
            ThicknessPdf::Render(job.analysis, identity, &job.uncertainty, &figures.pages, &watch);
        const double s = timer.nsecsElapsed() / 1e9;
        state.SetIterationTime(s);
        seconds.push_back(s);
        if (pdf.isEmpty()) {
            state.SkipWithError("the PDF could not be drawn");
            return;
        }
        figures.megabytes = pdf.size() / 1e6;
        figures.longestStretch = std::max(figures.longestStretch, watch.longest);
    }
    figures.addedMb = probe.AddedMb();
    std::sort(seconds.begin(), seconds.end());
    figures.medianSeconds = seconds[seconds.size() / 2];
    figures.tableRows = ThicknessPdf::TableRows(job.analysis, &job.uncertainty);
    figures.groups = job.analysis.groups.GetSize();
    for (int i = 0; i < job.analysis.items.GetSize(); ++i)
        figures.pointsListed += job.analysis.items.GetAt(i)->outOfTolerance ||
                                job.uncertainty.points[size_t(i)].decision == Decision::NotDecidable;
    state.counters["pages"] = figures.pages;
}
BENCHMARK(BM_ThicknessPdf)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // the PDF writer's fonts
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf(
        "Thickness PDF, %d points: %d pages (%d groups and %d points out of tolerance or not decidable "
        "in %d table rows), %.1f MB, %.2f s (median of 3), longest stretch between progress reports "
        "%.2f s, peak memory added %.1f MB\n",
        kPoints, figures.pages, figures.groups, figures.pointsListed, figures.tableRows, figures.megabytes,
        figures.medianSeconds, figures.longestStretch, figures.addedMb);
    return 0;
}
