// Load and save of a 100,000-point drive file and scan observation file, with the peak memory
// each adds (target: each operation under 0.3 s, memory under 100 MB).
#include "data/ScanPointList.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kPoints = 100000;

QTemporaryDir& Folder() {
    static QTemporaryDir dir;
    return dir;
}

QString DriveFile() {
    const QString path = Folder().filePath("X_VGLR_R01.csv");
    if (!QFile::exists(path)) {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("name,x,y,z,ix,iy,iz,thickness,lower,upper\r\n");
        for (int i = 0; i < kPoints; ++i) {
            const double x = i * 0.013, y = -i * 0.007;
            f.write(QString::asprintf(
                        "P%06d,%.6f,%.6f,10.000000,%.6f,%.6f,10.250000,0.250000,-0.010000,0.020000\r\n", i, x,
                        y, x, y)
                        .toLatin1());
        }
    }
    return path;
}

void MeasureAll(ScanPointList& list) {
    for (int i = 0; i < list.GetSize(); ++i) {
        ScanPoint* p = list.GetAt(i);
        p->status = i % 10 != 0;
        p->measured = p->imlNominal + Vector(0.001, 0.002, -0.003);
        p->reading = Vector(300.0 + i * 1e-3, 12.5, -3.25);
        p->serialNumber = QStringLiteral("RV9-0042");
        p->temperatureF = 68.0;
        p->quality = 0.9;
        p->time = QDateTime::currentDateTime();
    }
}

// Memory an operation adds on top of what the process held before it: the peak resident size
// is reset before the timed loop and read after it.
qint64 StatusKb(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

class MemoryProbe {
public:
    MemoryProbe() {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
        baseKb = StatusKb("VmRSS:");
    }
    void Report(benchmark::State& state) const {
        state.counters["added_MB"] = (StatusKb("VmHWM:") - baseKb) / 1024.0;
    }

private:
    qint64 baseKb = 0;
};

void LoadDriveFile(benchmark::State& state) {
    const QString path = DriveFile();
    const MemoryProbe probe;
    for (auto _ : state) {
        ScanPointList list;
        benchmark::DoNotOptimize(list.loadDriveFile(path));
        if (list.GetSize() != kPoints)
            state.SkipWithError("drive file did not load whole");
    }
    probe.Report(state);
}

void SaveObservations(benchmark::State& state) {
    ScanPointList list;
    list.loadDriveFile(DriveFile());
    MeasureAll(list);
    const QString path = Folder().filePath("QUELT_X_S_P0_01-01-26.csv");
    const MemoryProbe probe;
    for (auto _ : state)
        benchmark::DoNotOptimize(list.saveObservations(path));
    probe.Report(state);
}

void LoadObservations(benchmark::State& state) {
    ScanPointList source;
    source.loadDriveFile(DriveFile());
    MeasureAll(source);
    const QString path = Folder().filePath("QUELT_X_S_P0_01-01-27.csv");
    source.saveObservations(path);
    const MemoryProbe probe;
    for (auto _ : state) {
        ScanPointList list;
        benchmark::DoNotOptimize(list.loadObservations(path));
        if (list.GetSize() != kPoints)
            state.SkipWithError("observation file did not load whole");
    }
    probe.Report(state);
}

void SaveMeasurements(benchmark::State& state) {
    ScanPointList list;
    list.loadDriveFile(DriveFile());
    MeasureAll(list);
    const QString path = Folder().filePath("X_S_P0_01-01-26.csv");
    const MemoryProbe probe;
    for (auto _ : state)
        benchmark::DoNotOptimize(list.saveMeasurements(path));
    probe.Report(state);
}

} // namespace

BENCHMARK(LoadDriveFile)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveObservations)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadObservations)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveMeasurements)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
