// The results step's thickness map at 100,000 point pairs, in a window of the station's map size:
// the first paint (what the view draws once per analysis, size or marks), a repaint of the whole
// view with nothing changed, the repaint after a selection (a list row's group highlighted instead
// of another's, as a click on the list or the map makes it) and the point a click finds. Prints the
// medians of the runs.
//
// Target (Release build): a repaint at most 30 ms at 100,000 points.
#include "SyntheticScans.h"
#include "results/ThicknessAnalysis.h"
#include "widgets/ThicknessMapView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <random>
#include <vector>

namespace {

constexpr int kPoints = 100000;
// The map in the results panel, in the place of the video pane, and one three times as large each
// way (a high-density screen, or a larger window).
const QSize kMapSizes[2] = {QSize(340, 280), QSize(1020, 840)};

// The view with the time and the region of its last paint.
class TimedMapView : public ThicknessMapView {
public:
    double lastPaintSeconds = 0.0;
    double lastPaintedShare = 0.0; // of the view's area
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override {
        QElapsedTimer timer;
        timer.start();
        ThicknessMapView::paintEvent(event);
        lastPaintSeconds = timer.nsecsElapsed() / 1e9;
        qint64 painted = 0;
        for (const QRect& r : event->region())
            painted += qint64(r.width()) * r.height();
        lastPaintedShare = double(painted) / (double(width()) * height());
        ++paints;
    }
};

struct Job {
    ThicknessAnalysis analysis;
    std::vector<bool> notDecidable;
    Job() {
        ScanPointList iml, tool;
        FillScans(kPoints, false, iml, tool);
        analysis.computeThickness(iml, tool, 0.0028);
        notDecidable.resize(size_t(analysis.items.GetSize()));
        for (size_t i = 0; i < notDecidable.size(); ++i)
            notDecidable[i] = i % 70 == 3;
    }
    std::vector<int> ItemsOfGroup(int group) const {
        std::vector<int> items;
        for (size_t i = 0; i < analysis.groupOfItem.size(); ++i)
            if (analysis.groupOfItem[i] == group)
                items.push_back(int(i));
        return items;
    }
};

Job& TheJob() {
    static Job job;
    return job;
}

TimedMapView& TheView(int size) {
    static TimedMapView* views[2] = {};
    if (!views[size]) {
        views[size] = new TimedMapView;
        views[size]->resize(kMapSizes[size]);
        views[size]->show();
        QCoreApplication::processEvents();
    }
    return *views[size];
}

// Paints what is due; returns whether a paint happened.
bool PaintNow(TimedMapView& view) {
    const int before = view.paints;
    for (int round = 0; round < 100 && view.paints == before; ++round)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return view.paints != before;
}

double Median(std::vector<double> values) {
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Figures {
    double firstPaint = 0.0, wholeRepaint = 0.0, selectionRepaint = 0.0, selectionShare = 0.0, itemAt = 0.0;
} figures[2]; // by view size

// A new analysis: the view draws everything once.
void BM_FirstPaint(benchmark::State& state) {
    Job& job = TheJob();
    const int size = int(state.range(0));
    TimedMapView& view = TheView(size);
    std::vector<double> seconds;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        view.SetAnalysis(&job.analysis);
        view.SetNotDecidable(job.notDecidable);
        view.repaint();
        const double s = timer.nsecsElapsed() / 1e9;
        state.SetIterationTime(s);
        seconds.push_back(s);
    }
    figures[size].firstPaint = Median(seconds);
}
BENCHMARK(BM_FirstPaint)->Arg(0)->Arg(1)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// The whole view again with nothing changed, as when a window that covered it goes away.
void BM_WholeRepaint(benchmark::State& state) {
    Job& job = TheJob();
    const int size = int(state.range(0));
    TimedMapView& view = TheView(size);
    view.SetAnalysis(&job.analysis);
    view.SetNotDecidable(job.notDecidable);
    view.SetHighlighted(job.ItemsOfGroup(1234));
    view.repaint();
    std::vector<double> seconds;
    for (auto _ : state) {
        view.repaint();
        state.SetIterationTime(view.lastPaintSeconds);
        seconds.push_back(view.lastPaintSeconds);
    }
    figures[size].wholeRepaint = Median(seconds);
}
BENCHMARK(BM_WholeRepaint)->Arg(0)->Arg(1)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

// The selection moves between two groups far apart on the part.
void BM_RepaintAfterSelection(benchmark::State& state) {
    Job& job = TheJob();
    const int size = int(state.range(0));
    TimedMapView& view = TheView(size);
    view.SetAnalysis(&job.analysis);
    view.SetNotDecidable(job.notDecidable);
    view.repaint();
    const std::vector<int> groups[2] = {job.ItemsOfGroup(1234), job.ItemsOfGroup(8765)};
    std::vector<double> seconds, shares;
    int turn = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        view.SetHighlighted(groups[turn]);
        const double set = timer.nsecsElapsed() / 1e9;
        if (!PaintNow(view)) {
            state.SkipWithError("the selection was not painted");
            return;
        }
        const double s = set + view.lastPaintSeconds;
        state.SetIterationTime(s);
        seconds.push_back(s);
        shares.push_back(view.lastPaintedShare);
        turn = 1 - turn;
    }
    figures[size].selectionRepaint = Median(seconds);
    figures[size].selectionShare = Median(shares);
}
BENCHMARK(BM_RepaintAfterSelection)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Clicks on points and beside them, all over the map.
void BM_ItemAt(benchmark::State& state) {
    Job& job = TheJob();
    const int size = int(state.range(0));
    TimedMapView& view = TheView(size);
    view.SetAnalysis(&job.analysis);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> anyItem(0, job.analysis.items.GetSize() - 1);
    std::uniform_real_distribution<double> offset(-6.0, 6.0);
    std::vector<QPointF> clicks;
    for (int i = 0; i < 200; ++i)
        clicks.push_back(view.ItemPosition(anyItem(random)) + QPointF(offset(random), offset(random)));
    const QRectF area(view.rect());
    std::vector<double> seconds;
    int found = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        for (const QPointF& click : clicks)
            found += view.Map()->ItemAt(area, click) >= 0 ? 1 : 0;
        const double s = timer.nsecsElapsed() / 1e9 / double(clicks.size());
        state.SetIterationTime(s);
        seconds.push_back(s);
    }
    benchmark::DoNotOptimize(found);
    figures[size].itemAt = Median(seconds);
}
BENCHMARK(BM_ItemAt)->Arg(0)->Arg(1)->Iterations(5)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const ThicknessAnalysis& analysis = TheJob().analysis;
    for (int size = 0; size < 2; ++size) {
        const TimedMapView& view = TheView(size);
        const Figures& f = figures[size];
        std::printf(
            "Thickness map, %d points (%d out of tolerance), view %dx%d at device pixel ratio %.1f:\n",
            analysis.items.GetSize(), analysis.pointsOut, view.width(), view.height(),
            view.devicePixelRatioF());
        std::printf("  first paint (new analysis and marks): %.1f ms (median of 5)\n", f.firstPaint * 1e3);
        std::printf(
            "  repaint of the whole view, nothing changed: %.2f ms (median of 10; target: at most 30 ms)\n",
            f.wholeRepaint * 1e3);
        std::printf(
            "  repaint after a selection: %.2f ms, %.1f %% of the view painted (median of 10; target: "
            "at most 30 ms)\n",
            f.selectionRepaint * 1e3, f.selectionShare * 100);
        std::printf("  the point a click finds: %.1f us a click (median of 5 runs of 200 clicks)\n",
                    f.itemAt * 1e6);
    }
    return 0;
}
