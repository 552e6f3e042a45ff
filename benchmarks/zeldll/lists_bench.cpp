// What the station's lists cost at a real part's size, on Qt's offscreen platform with the font and
// style of the screens test (DejaVu Sans 9 pt, Fusion):
// - filling a FancyList with 100,000 rows of 10 columns, as the results step fills its list (one
//   row at a time with its row number as data, painting held off), until it is laid out and
//   painted (target: at most 0.3 s);
// - the live log viewer's CPU per log entry while it holds 1,000 and 100,000 rows, the entries
//   coming nine at a time (one scan point's lines, 200 points) at 100 and at 1,000 points a
//   second, less what the same entries cost with no viewer open (target: the same per entry
//   whatever it holds);
// - the time the viewer takes to open on 100,000 rows and the memory it adds.
#include "../common/MemoryProbe.h"
#include "process/ActionWrapper.h"
#include "widgets/DLogFileView.h"
#include "zel/ZelRuntime.h"
#include "zel/ZelWindows.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>
#include <map>
#include <vector>

namespace {

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

// Lets the event loop run for `ms` milliseconds of wall time.
void RunEventsFor(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents();
        QThread::usleep(500);
    }
}

QString Three(double value) {
    return QString::number(value, 'f', 3);
}

// Rows like the results step's, widened to 10 columns: a point name, thicknesses and deviations,
// a state text now and then.
std::vector<QStringList> ResultRows(int count) {
    std::vector<QStringList> rows;
    rows.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const double t = 0.25 + 0.001 * ((i * 7919) % 97 - 48);
        rows.push_back({QStringLiteral("P%1").arg(i, 6, 10, QLatin1Char('0')), Three(t), Three(0.25),
                        Three(t - 0.25), i % 1000 == 0 ? QStringLiteral("No IML") : Three(t * 25.4),
                        Three(-t), QStringLiteral("G%1").arg(i / 100), Three(t + 1), Three(100 * t),
                        i % 50 == 0 ? QStringLiteral("Measured") : QString()});
    }
    return rows;
}

double fillSeconds = 0;

void BM_ListFill(benchmark::State& state) {
    const int count = int(state.range(0));
    const std::vector<QStringList> rows = ResultRows(count);
    for (auto _ : state) {
        FancyList list;
        list.SetGridLines(true);
        const char* captions[] = {"Name",   "Thickness", "Nominal", "Excess",  "Thickness (mm)",
                                  "Offset", "Group",     "Upper",   "Percent", "State"};
        for (int c = 0; c < 10; ++c)
            list.AddColumn(QString::fromLatin1(captions[c]), c == 0 || c == 6 || c == 9 ? 0 : 1, 60);
        list.resize(900, 600);
        list.show();
        QCoreApplication::processEvents();

        QElapsedTimer timer;
        timer.start();
        list.SetRedraw(false);
        for (const QStringList& cells : rows) {
            const int row = list.AddRow(cells);
            list.topLevelItem(row)->setData(0, Qt::UserRole, row);
        }
        list.SetRedraw(true);
        list.EnsureVisible(0);
        QCoreApplication::processEvents(); // laid out and painted
        const double seconds = timer.nsecsElapsed() / 1e9;
        if (list.GetItemCount() != count) {
            state.SkipWithError("rows missing");
            return;
        }
        state.SetIterationTime(seconds);
        fillSeconds = seconds;
    }
}
BENCHMARK(BM_ListFill)->Arg(100000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

QString EntryText(int i) {
    return QStringLiteral("Scan Point P%1 - measured at 12.345678, -23.456789, 34.567890 (line %2 of 9)")
        .arg(i / 9, 6, 10, QLatin1Char('0'))
        .arg(i % 9 + 1);
}

// Logs `count` entries nine at a time, a point every `pointMs`, letting the event loop run between
// points and for a while after the last; the thread's CPU seconds it took.
double LogPoints(ActionWrapper& context, int first, int count, double pointMs) {
    QElapsedTimer timer;
    timer.start();
    const double start = ThreadCpuSeconds();
    for (int i = 0; i < count; i += 9) {
        for (int j = i; j < i + 9 && j < count; ++j)
            context.AddLogEntry(EntryText(first + j));
        QCoreApplication::processEvents();
        const qint64 due = qint64((i / 9 + 1) * pointMs * 1e6);
        while (timer.nsecsElapsed() < due)
            QThread::usleep(200);
    }
    RunEventsFor(400); // the last rows reach the viewer
    return ThreadCpuSeconds() - start;
}

struct ViewerFigures {
    std::vector<double> usPerEntry; // one a run
    double openMb = 0;
    double openSeconds = 0;
    int rowsFrom = 0, rowsTo = 0; // the rows the viewer held while the entries came
    double Median() const {
        std::vector<double> sorted = usPerEntry;
        std::sort(sorted.begin(), sorted.end());
        return sorted.empty() ? 0 : sorted[sorted.size() / 2];
    }
};
std::map<std::pair<int, int>, ViewerFigures> viewerFigures; // by rows held, points per second

void BM_ViewerAppend(benchmark::State& state) {
    const int held = int(state.range(0));
    const int pointsPerSecond = int(state.range(1));
    const int entries = 9 * 200; // two hundred points
    for (auto _ : state) {
        // The log's own writes, which the figure leaves out, vary least in memory.
        QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                              ? QStringLiteral("/dev/shm/bench_lists-XXXXXX")
                              : QDir::tempPath() + "/bench_lists-XXXXXX");
        ActionWrapper context(dir.path() + QLatin1Char('/'));
        int next = 0;
        // What the log holds before; the viewer holds `held` rows once the measured entries are in.
        for (; next < held - 2 * entries; ++next)
            context.AddLogEntry(EntryText(next));
        const double pointMs = 1000.0 / pointsPerSecond;
        const double without = LogPoints(context, next, entries, pointMs);
        next += entries;

        const MemoryProbe memory;
        QElapsedTimer opening;
        opening.start();
        context.OpenLogViewer();
        auto* viewer = qobject_cast<DLogFileView*>(context.dialogTracker.Find(DLogFileView::kKind));
        QCoreApplication::processEvents(); // shown with its rows
        const double openSeconds = opening.nsecsElapsed() / 1e9;
        RunEventsFor(300);
        const double openMb = memory.AddedMb();
        const int rowsFrom = viewer ? viewer->List()->GetItemCount() : 0;

        const double with = LogPoints(context, next, entries, pointMs);
        next += entries;
        if (!viewer ||
            viewer->List()->GetItemText(viewer->List()->GetItemCount() - 1, 2) != EntryText(next - 1)) {
            state.SkipWithError("the viewer does not show the newest entry");
            return;
        }
        const double us = (with - without) / entries * 1e6;
        state.SetIterationTime(with);
        state.counters["viewer us/entry"] = us;
        state.counters["rows"] = viewer->List()->GetItemCount();
        ViewerFigures& figures = viewerFigures[{held, pointsPerSecond}];
        figures.usPerEntry.push_back(us);
        figures.openMb = openMb;
        figures.openSeconds = openSeconds;
        figures.rowsFrom = rowsFrom;
        figures.rowsTo = viewer->List()->GetItemCount();
    }
}
BENCHMARK(BM_ViewerAppend)
    ->Args({1000, 100})
    ->Args({100000, 100})
    ->Args({1000, 1000})
    ->Args({100000, 1000})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The viewer's remembered place stays out of the user's settings.
    QStandardPaths::setTestModeEnabled(true);
    UseQtEventLoop();
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    TimeScale::Set(0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (fillSeconds > 0)
        std::printf(
            "List fill, 100,000 rows of 10 columns, laid out and painted: %.3f s (target: <= 0.3 s)\n",
            fillSeconds);
    for (int pace : {100, 1000}) {
        const auto small = viewerFigures.find({1000, pace}), large = viewerFigures.find({100000, pace});
        if (small != viewerFigures.end() && large != viewerFigures.end())
            std::printf(
                "Log viewer CPU per entry at %d points a second (9 entries a point, median of 3): %.1f us "
                "holding %d to %d rows, %.1f us holding %d to %d rows\n",
                pace, small->second.Median(), small->second.rowsFrom, small->second.rowsTo,
                large->second.Median(), large->second.rowsFrom, large->second.rowsTo);
    }
    if (const auto large = viewerFigures.find({100000, 100}); large != viewerFigures.end())
        std::printf("Log viewer opened on 100,000 rows: %.3f s, %.1f MB added (%.0f bytes a row)\n",
                    large->second.openSeconds, large->second.openMb,
                    large->second.openMb * 1024 * 1024 / 100000);
    return 0;
}
