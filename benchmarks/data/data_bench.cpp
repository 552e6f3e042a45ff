// Load and save of a 100,000-point drive file and scan observation file, with the peak memory
// of the process (target: each operation under 0.3 s, memory under 100 MB).
#include "data/ScanPointList.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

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

void PeakMemory(benchmark::State& state) {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MB"] = usage.ru_maxrss / 1024.0; // kilobytes on Linux
}

void LoadDriveFile(benchmark::State& state) {
    const QString path = DriveFile();
    for (auto _ : state) {
        ScanPointList list;
        benchmark::DoNotOptimize(list.loadDriveFile(path));
        if (list.GetSize() != kPoints)
            state.SkipWithError("drive file did not load whole");
    }
    PeakMemory(state);
}

void SaveObservations(benchmark::State& state) {
    ScanPointList list;
    list.loadDriveFile(DriveFile());
    MeasureAll(list);
    const QString path = Folder().filePath("QUELT_X_S_P0_01-01-26.csv");
    for (auto _ : state)
        benchmark::DoNotOptimize(list.saveObservations(path));
    PeakMemory(state);
}

void LoadObservations(benchmark::State& state) {
    ScanPointList source;
    source.loadDriveFile(DriveFile());
    MeasureAll(source);
    const QString path = Folder().filePath("QUELT_X_S_P0_01-01-27.csv");
    source.saveObservations(path);
    for (auto _ : state) {
        ScanPointList list;
        benchmark::DoNotOptimize(list.loadObservations(path));
        if (list.GetSize() != kPoints)
            state.SkipWithError("observation file did not load whole");
    }
    PeakMemory(state);
}

void SaveMeasurements(benchmark::State& state) {
    ScanPointList list;
    list.loadDriveFile(DriveFile());
    MeasureAll(list);
    const QString path = Folder().filePath("X_S_P0_01-01-26.csv");
    for (auto _ : state)
        benchmark::DoNotOptimize(list.saveMeasurements(path));
    PeakMemory(state);
}

} // namespace

BENCHMARK(LoadDriveFile)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveObservations)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadObservations)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveMeasurements)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
