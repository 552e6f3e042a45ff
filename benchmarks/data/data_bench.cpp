// The station's data files at 10,000 and 100,000 points: time, throughput (MB of file per second)
// and memory added of drive file load, scan observation file save and load, scan measurement file
// save, tooling ball measurement file save and load, and the application log's per-point lines of
// a scan (two entries per point, each appended to the main log and both record logs, as while a
// process runs). Times are wall-clock times of the operation alone (a loaded list is destroyed
// outside the timing: the station keeps it), medians of three runs. The closing table sets each
// operation's cost per point at both sizes side by side.
//
// Targets (Release build, 2 cores, 100,000 points): drive file load at most 0.1 s, observation file
// save and load at most 0.15 s each, measurement file save at most 0.1 s; each adds at most 100 MB;
// the cost per point stays flat from 10,000 to 100,000 points. The drive file load takes at most
// 1.5 times what a plain std::from_chars loader over the same bytes takes (the observation file
// load's ratio is printed too), and a drive file of a million rows is refused with its size and
// the limit (time to the refusal and the message printed).
#include "../common/MemoryProbe.h"
#include "log/AppLog.h"
#include "points/LocPointList.h"
#include "points/ScanPointList.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

QTemporaryDir& Folder() {
    static QTemporaryDir dir;
    return dir;
}

QString DriveFile(int points) {
    const QString path = Folder().filePath(QStringLiteral("X_VGLR_R01_%1.csv").arg(points));
    if (QFile::exists(path))
        return path;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write("name,x,y,z,ix,iy,iz,thickness,lower,upper\r\n");
    for (int i = 0; i < points; ++i) {
        const double x = i * 0.013, y = -i * 0.007;
        f.write(
            QString::asprintf("P%06d,%.6f,%.6f,10.000000,%.6f,%.6f,10.250000,0.250000,-0.010000,0.020000\r\n",
                              i, x, y, x, y)
                .toLatin1());
    }
    return path;
}

// Nine of ten points measured, with every cell a real scan fills.
void MeasureAll(ScanPointList& list) {
    const QDateTime start(QDate(2026, 3, 4), QTime(5, 6, 7));
    for (int i = 0; i < list.GetSize(); ++i) {
        ScanPoint* p = list.GetAt(i);
        p->status = i % 10 != 0;
        p->measured = p->imlNominal + Vector(0.001, 0.002, -0.003);
        p->error = -0.0031 + i * 1e-7;
        p->reading = Vector(300.0 + i * 1e-3, 12.5, -3.25);
        p->serialNumber = QStringLiteral("RV9-0042");
        p->temperatureF = 68.0;
        p->quality = 0.9;
        p->time = start.addSecs(i);
    }
}

void FillBalls(LocPointList& list, int count) {
    const QDateTime start(QDate(2026, 3, 4), QTime(5, 6, 7));
    for (int i = 0; i < count; ++i) {
        auto* p = new LocPoint;
        p->name = QStringLiteral("TB%1").arg(i);
        p->nominal = Vector(i * 0.5, -i * 0.25, 12.0);
        p->status = i % 7 == 6 ? LocPoint::kFailed : LocPoint::kMeasured;
        p->measured = Vector(101.25 + i * 1e-3, 22.5, -3.0);
        p->ignoreInFit = i % 5 == 0;
        p->delta = Vector(0.0012, -0.0007, 0.0003);
        p->reading = Vector(120.0 + i * 1e-3, 33.25, -1.5);
        p->serialNumber = QStringLiteral("RV9-0042");
        p->temperatureF = 68.0;
        p->quality = 0.95;
        p->time = start.addSecs(i);
        list.Add(p);
    }
}

qint64 FileBytes(const QString& path) {
    return QFileInfo(path).size();
}

// One run of an operation at one size.
struct Run {
    double seconds = 0.0; // per operation
    double mbPerSecond = 0.0;
    double addedMb = 0.0;
    double microsecondsPerPoint = 0.0;
};

// Every run, by operation (in the order they ran) and size, for the closing table.
std::vector<std::pair<std::string, std::map<int, std::vector<Run>>>>& Runs() {
    static std::vector<std::pair<std::string, std::map<int, std::vector<Run>>>> runs;
    return runs;
}

std::map<int, std::vector<Run>>& RunsOf(const std::string& name) {
    for (auto& [operation, bySize] : Runs())
        if (operation == name)
            return bySize;
    return Runs().emplace_back(name, std::map<int, std::vector<Run>>()).second;
}

// Runs `operation` (returns false on failure) once per iteration and times it alone; `after`
// runs untimed after each one, and then the freed memory goes back to the system, so that every
// run takes its memory as the station's one load does, whatever the size. Reports time, MB/s of
// `bytes` (read after the runs, so an operation may count them itself) and the memory added.
template <class Operation, class After>
void Measure(benchmark::State& state, const char* name, const qint64& bytes, Operation operation,
             After after) {
    const int points = static_cast<int>(state.range(0));
    const MemoryProbe probe;
    double total = 0.0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const bool ok = operation();
        const double seconds = timer.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        total += seconds;
        after();
        malloc_trim(0);
        if (!ok) {
            state.SkipWithError("the operation failed");
            return;
        }
    }
    Run run;
    run.addedMb = probe.AddedMb();
    run.seconds = total / state.iterations();
    run.mbPerSecond = bytes / run.seconds / 1e6;
    run.microsecondsPerPoint = run.seconds / points * 1e6;
    RunsOf(name)[points].push_back(run);
    state.counters["added_MB"] = run.addedMb;
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["per_point"] = benchmark::Counter(points, benchmark::Counter::kIsIterationInvariantRate |
                                                                 benchmark::Counter::kInvert);
}

void Nothing() {}

void LoadDriveFile(benchmark::State& state) {
    const int points = static_cast<int>(state.range(0));
    const QString path = DriveFile(points);
    auto list = std::make_unique<ScanPointList>();
    const qint64 bytes = FileBytes(path);
    Measure(
        state, "drive file load", bytes,
        [&] { return list->loadDriveFile(path) && list->GetSize() == points; },
        [&] { list = std::make_unique<ScanPointList>(); });
}

// The yardstick of the two loaders: the same bytes read with one read and cut at line ends and
// commas, every number taken by std::from_chars, each point a name and its numbers in one vector.
// It checks nothing a station reader checks and makes no point object: what the station's loader
// costs beyond it is what its checks, messages and points cost.
struct PlainPoint {
    std::string name;
    double numbers[12];
};

// The numbers of `count` cells from `from` on; where the next cell starts (or the line's end), or
// null when a cell holds no number.
const char* PlainNumbers(const char* from, const char* lineEnd, double* numbers, int count) {
    for (int i = 0; i < count; ++i) {
        const auto [end, ec] = std::from_chars(from, lineEnd, numbers[i]);
        if (ec != std::errc() || (end != lineEnd && *end != ','))
            return nullptr;
        from = end == lineEnd ? end : end + 1;
    }
    return from;
}

// Drive rows: a name and nine numbers. Observation rows: a name and eight numbers (the last the
// status), and for a measured point (status 1) the three numbers of its measured point after them.
enum class PlainRows { Drive, Observations };

std::vector<PlainPoint> PlainLoad(const QString& path, PlainRows rows) {
    std::vector<PlainPoint> points;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return points;
    const QByteArray bytes = file.readAll();
    const char* at = bytes.constData();
    const char* const end = at + bytes.size();
    while (at < end) {
        const char* lineFeed = static_cast<const char*>(std::memchr(at, '\n', end - at));
        const char* next = lineFeed ? lineFeed + 1 : end;
        const char* lineEnd = lineFeed ? lineFeed : end;
        if (lineEnd > at && lineEnd[-1] == '\r')
            --lineEnd;
        if (const char* comma = static_cast<const char*>(std::memchr(at, ',', lineEnd - at))) {
            PlainPoint point;
            const char* rest =
                PlainNumbers(comma + 1, lineEnd, point.numbers, rows == PlainRows::Drive ? 9 : 8);
            if (rest && rows == PlainRows::Observations && point.numbers[7] == 1.0)
                rest = PlainNumbers(rest, lineEnd, point.numbers + 8, 3);
            if (rest) {
                point.name.assign(at, comma);
                points.push_back(std::move(point));
            }
        }
        at = next;
    }
    return points;
}

void PlainDriveFileLoad(benchmark::State& state) {
    const int points = static_cast<int>(state.range(0));
    const QString path = DriveFile(points);
    std::vector<PlainPoint> list;
    Measure(
        state, "plain drive file load", FileBytes(path),
        [&] {
            list = PlainLoad(path, PlainRows::Drive);
            return int(list.size()) == points;
        },
        [&] { list = {}; });
}

void SaveObservations(benchmark::State& state) {
    const int points = static_cast<int>(state.range(0));
    ScanPointList list;
    list.loadDriveFile(DriveFile(points));
    MeasureAll(list);
    const QString path = Folder().filePath(QStringLiteral("QUELT_X_S_P0_01-01-26_%1.csv").arg(points));
    list.saveObservations(path);
    Measure(
        state, "observation file save", FileBytes(path), [&] { return list.saveObservations(path); },
        Nothing);
}

// A scan observation file of `points` points, nine of ten measured.
QString ObservationFile(int points) {
    const QString path = Folder().filePath(QStringLiteral("QUELT_X_S_P0_01-01-27_%1.csv").arg(points));
    if (QFile::exists(path))
        return path;
    ScanPointList source;
    source.loadDriveFile(DriveFile(points));
    MeasureAll(source);
    source.saveObservations(path);
    return path;
}

void LoadObservations(benchmark::State& state) {
    const int points = static_cast<int>(state.range(0));
    const QString path = ObservationFile(points);
    auto list = std::make_unique<ScanPointList>();
    const qint64 bytes = FileBytes(path);
    Measure(
        state, "observation file load", bytes,
        [&] { return list->loadObservations(path) && list->GetSize() == points; },
        [&] { list = std::make_unique<ScanPointList>(); });
}

void PlainObservationLoad(benchmark::State& state) {
    const int points = static_cast<int>(state.range(0));
    const QString path = ObservationFile(points);
    std::vector<PlainPoint> list;
    Measure(
        state, "plain observation file load", FileBytes(path),
        [&] {
            list = PlainLoad(path, PlainRows::Observations);
            return int(list.size()) == points;
        },
        [&] { list = {}; });
}

void SaveMeasurements(benchmark::State& state) {
    const int points = static_cast<int>(state.range(0));
    ScanPointList list;
    list.loadDriveFile(DriveFile(points));
    MeasureAll(list);
    const QString path = Folder().filePath(QStringLiteral("X_S_P0_01-01-26_%1.csv").arg(points));
    list.saveMeasurements(path);
    Measure(
        state, "measurement file save", FileBytes(path), [&] { return list.saveMeasurements(path); },
        Nothing);
}

void SaveToolingBalls(benchmark::State& state) {
    const int points = static_cast<int>(state.range(0));
    LocPointList list;
    FillBalls(list, points);
    const QString path = Folder().filePath(QStringLiteral("X_S_TB_P0_01-01-26_%1.csv").arg(points));
    list.save(path);
    Measure(
        state, "tooling ball file save", FileBytes(path), [&] { return list.save(path); }, Nothing);
}

void LoadToolingBalls(benchmark::State& state) {
    const int points = static_cast<int>(state.range(0));
    const QString path = Folder().filePath(QStringLiteral("X_S_TB_P0_01-01-27_%1.csv").arg(points));
    {
        LocPointList source;
        FillBalls(source, points);
        source.save(path);
    }
    auto list = std::make_unique<LocPointList>();
    const qint64 bytes = FileBytes(path);
    Measure(
        state, "tooling ball file load", bytes, [&] { return list->load(path) && list->GetSize() == points; },
        [&] { list = std::make_unique<LocPointList>(); });
}

// The two entries a scan logs for every point it measures: its plan and its result.
void LogScanLines(benchmark::State& state) {
    const int points = static_cast<int>(state.range(0));
    QTemporaryDir root;
    const QString job = root.filePath(QStringLiteral("Serial_Jobs/X/S/QUELT/"));
    const QString backup = root.filePath(QStringLiteral("QUELT_Backup/Serial_Jobs/X/S/QUELT/"));
    AppLog log(root.path());
    log.SetDestinationProvider([&] {
        return AppLog::Destination{QStringLiteral("operator"), {backup, job}};
    });
    qint64 bytes = 0;
    Measure(
        state, "log lines of a scan", bytes,
        [&] {
            const qint64 before = FileBytes(log.MainLogPath());
            for (int i = 0; i < points; ++i) {
                const QString name = QStringLiteral("S%1").arg(i, 6, 10, QLatin1Char('0'));
                log.AddLogEntry(
                    QStringLiteral("Pt: %1, Incidence Angle = %2, so BoxDim = %3, Stacking = %4, "
                                   "numPts = %5")
                        .arg(name, QString::asprintf("%f", 12.5 + i * 1e-4), QString::asprintf("%f", 0.25))
                        .arg(4)
                        .arg(25));
                log.AddLogEntry(
                    QStringLiteral("Scan Point %1 -  SUCCEEDED - quality of %2, error of %3")
                        .arg(name, QString::asprintf("%.1f", 0.9), QString::asprintf("%f", -0.0031)));
            }
            bytes = 3 * (FileBytes(log.MainLogPath()) - before); // the main log and both record logs
            return bytes > 0;
        },
        Nothing);
}

// A drive file of a million rows, twice the rows of the largest part the station takes, once with
// the bench's usual rows (more bytes than the limit: refused by its size before it is read) and
// once with short rows (within the bytes: the load stops once it passes the row limit and only
// counts the rest, so that the refusal names the file's rows). The time to the refusal, and the
// refusal itself.
struct Refusal {
    double seconds = 0.0;
    double fileMb = 0.0;
    QString message;
};
std::map<std::string, std::vector<Refusal>>& Refusals() {
    static std::map<std::string, std::vector<Refusal>> refusals;
    return refusals;
}

QString ShortRowDriveFile(int rows) {
    const QString path = Folder().filePath(QStringLiteral("X_VGLR_R02_%1.csv").arg(rows));
    if (QFile::exists(path))
        return path;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    QByteArray text;
    for (int i = 0; i < rows; ++i)
        text += QByteArray("P") + QByteArray::number(i) + ",1.5,2.25,10,1.5,2.25,10.25,0.25,-0.01,0.02\r\n";
    f.write(text);
    return path;
}

void Refuse(benchmark::State& state, const std::string& kind, const QString& path) {
    for (auto _ : state) {
        ScanPointList list;
        QElapsedTimer timer;
        timer.start();
        const bool loaded = list.loadDriveFile(path);
        const double seconds = timer.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        if (loaded) {
            state.SkipWithError("the file was not refused");
            return;
        }
        Refusals()[kind].push_back({seconds, FileBytes(path) / 1e6, list.ReadProblem()});
    }
}

void RefuseDriveFileBySize(benchmark::State& state) {
    Refuse(state, "usual rows", DriveFile(static_cast<int>(state.range(0)) - 1)); // and its header row
}

void RefuseDriveFileByRows(benchmark::State& state) {
    Refuse(state, "short rows", ShortRowDriveFile(static_cast<int>(state.range(0))));
}

// Three runs of each, as medians: on a shared machine a single run can be another's.
void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
    b->Repetitions(3)->ReportAggregatesOnly(true);
}

BENCHMARK(LoadDriveFile)->Apply(Sizes);
BENCHMARK(PlainDriveFileLoad)->Apply(Sizes);
BENCHMARK(SaveObservations)->Apply(Sizes);
BENCHMARK(LoadObservations)->Apply(Sizes);
BENCHMARK(PlainObservationLoad)->Apply(Sizes);
BENCHMARK(SaveMeasurements)->Apply(Sizes);
BENCHMARK(SaveToolingBalls)->Apply(Sizes);
BENCHMARK(LoadToolingBalls)->Apply(Sizes);
BENCHMARK(LogScanLines)->Apply(Sizes);
BENCHMARK(RefuseDriveFileBySize)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(RefuseDriveFileByRows)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The station's loaders against the plain loader over the same bytes, at 100,000 points.
struct Yardstick {
    const char* loader;
    const char* plain;
    double most; // the ratio a loader must stay within; 0 for none
};
const Yardstick kYardsticks[] = {{"drive file load", "plain drive file load", 1.5},
                                 {"observation file load", "plain observation file load", 0.0}};

// What an operation must meet at 100,000 points; the others only print their figures.
struct Target {
    double seconds;
    double addedMb;
};
const std::map<std::string, Target> kTargets = {{"drive file load", {0.1, 100}},
                                                {"observation file save", {0.15, 100}},
                                                {"observation file load", {0.15, 100}},
                                                {"measurement file save", {0.1, 100}}};

Run Median(std::vector<Run> runs) {
    const auto middle = [&](auto field) {
        std::sort(runs.begin(), runs.end(), [&](const Run& a, const Run& b) { return a.*field < b.*field; });
        return runs[runs.size() / 2].*field;
    };
    return {middle(&Run::seconds), middle(&Run::mbPerSecond), middle(&Run::addedMb),
            middle(&Run::microsecondsPerPoint)};
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nMedians of the runs at 100,000 points, and the cost per point at both sizes:\n");
    std::printf("%-28s %9s %8s %9s %12s %13s %6s  %s\n", "operation", "time ms", "MB/s", "added MB",
                "us/pt 10,000", "us/pt 100,000", "ratio", "target at 100,000");
    for (const auto& [name, bySize] : Runs()) {
        if (!bySize.count(10000) || !bySize.count(100000))
            continue;
        const Run small = Median(bySize.at(10000)), large = Median(bySize.at(100000));
        std::string target = "-";
        if (const auto t = kTargets.find(name); t != kTargets.end()) {
            const bool met = large.seconds <= t->second.seconds && large.addedMb <= t->second.addedMb;
            target = "<= " + std::to_string(int(t->second.seconds * 1000)) +
                     " ms, <= " + std::to_string(int(t->second.addedMb)) +
                     " MB: " + (met ? "met" : "NOT MET");
        }
        std::printf("%-28s %9.1f %8.1f %9.1f %12.3f %13.3f %6.2f  %s\n", name.c_str(), large.seconds * 1000,
                    large.mbPerSecond, large.addedMb, small.microsecondsPerPoint, large.microsecondsPerPoint,
                    large.microsecondsPerPoint / small.microsecondsPerPoint, target.c_str());
    }
    bool yardstickTitle = false;
    for (const Yardstick& y : kYardsticks) {
        const auto loader =
            std::find_if(Runs().begin(), Runs().end(), [&](auto& r) { return r.first == y.loader; });
        const auto plain =
            std::find_if(Runs().begin(), Runs().end(), [&](auto& r) { return r.first == y.plain; });
        if (loader == Runs().end() || plain == Runs().end() || !loader->second.count(100000) ||
            !plain->second.count(100000))
            continue;
        if (!yardstickTitle)
            std::printf("\nAgainst a plain std::from_chars loader over the same bytes, at 100,000 points:\n");
        yardstickTitle = true;
        const double ratio =
            Median(loader->second.at(100000)).seconds / Median(plain->second.at(100000)).seconds;
        std::printf("%-28s %5.2fx", y.loader, ratio);
        if (y.most > 0)
            std::printf("  target within %.2fx: %s", y.most, ratio <= y.most ? "met" : "NOT MET");
        std::printf("\n");
    }
    for (auto [kind, runs] : Refusals()) {
        std::sort(runs.begin(), runs.end(),
                  [](const Refusal& a, const Refusal& b) { return a.seconds < b.seconds; });
        const Refusal& median = runs[runs.size() / 2];
        std::printf(
            "\nA drive file of 1,000,000 %s (%.1f MB) at the station's own limits: refused after %.1f ms "
            "(median of %zu)\n  %s\n",
            kind.c_str(), median.fileMb, median.seconds * 1000, runs.size(), qPrintable(median.message));
    }
    return 0;
}
