// The trend over a large archive: a generated archive of REPORTS thickness reports of POINTS points
// each (default 10,000 x 1,000) in a temporary data root, then the first indexing, the update after
// one new report, a trend of the template from the index, and the peak memory of each. Then the
// control chart's false alarms on a stable process: signalling values, and groups called out of
// control, per group per 100 serials.
//
//   bench_trend [REPORTS [POINTS]]
//
// Targets (2 cores): first indexing within a minute, the update under a second, the trend under two
// seconds, memory under 500 MB.
#include "../common/MemoryProbe.h"
#include "trend/ControlChart.h"
#include "trend/DemoArchive.h"
#include "trend/DriveRevisions.h"
#include "trend/TrendRun.h"
#include "zel/ZelText.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <random>
#include <sys/resource.h>

namespace {

double PeakMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

bool WriteDrive(const QString& root, const QString& part, int points) {
    QByteArray text =
        "Name,Tool X,Tool Y,Tool Z,IML X,IML Y,IML Z,Nominal Thickness,Tolerance Lower,Tolerance Upper\r\n";
    for (int i = 0; i < points; ++i) {
        const double x = (i % 40) * 1.5, y = (i / 40) * 1.5;
        // Groups of ten: G0000 holds G00000..G00009.
        text += QString::asprintf("G%04d%d,%f,%f,0.000000,%f,%f,0.250000,0.250000,-0.010000,0.020000\r\n",
                                  i / 10, i % 10, x, y, x, y)
                    .toUtf8();
    }
    const QString folder = root + "/Part_Templates/" + part;
    return QDir().mkpath(folder) && QDir().mkpath(root + "/Serial_Jobs") &&
           SaveFileAtomically(folder + "/" + part + "_VGLR_R01.csv", text);
}

// One timed trend, with the memory it adds at its peak (the outcome included); prints its line.
void TimedTrend(const char* what, const TrendRequest& request, bool listOutOfControl = false) {
    const MemoryProbe memory;
    QElapsedTimer timer;
    timer.start();
    QString error;
    TrendOutcome outcome;
    if (!TrendRun::Compute(request, outcome, error)) {
        std::printf("%s failed: %s\n", what, qPrintable(error));
        return;
    }
    std::printf(
        "%-40s %8.3f s  (%d reports read, %d unchanged; %zu jobs, %zu groups, %zu points; %.0f MB added)\n",
        what, timer.elapsed() / 1000.0, outcome.update.read, outcome.update.unchanged,
        outcome.result.jobs.size(), outcome.result.groups.size(), outcome.result.points.size(),
        memory.AddedMb());
    if (listOutOfControl)
        for (const TrendSeries& g : outcome.result.groups)
            if (g.OutOfControl())
                std::printf("  group %s out of control from serial %s\n", qPrintable(g.name),
                            qPrintable(g.OutOfControlSerial(outcome.result.jobs)));
    std::fflush(stdout);
}

void FalseAlarms() {
    // Stable series as the groups give them: normal values, limits from the first 20.
    constexpr int kSeries = 20000, kSerials = 300;
    std::mt19937 engine(7);
    std::normal_distribution<double> normal;
    long long signalling = 0, outOfControl = 0, anySignal = 0;
    for (int s = 0; s < kSeries; ++s) {
        std::vector<double> v(kSerials);
        for (double& x : v)
            x = normal(engine);
        const std::vector<ControlSignal> alarms = ControlChart::Signals(v, ControlChart::Limits(v));
        int values = 0;
        for (size_t i = 0; i < alarms.size(); ++i)
            values += (i == 0 || alarms[i].index != alarms[i - 1].index) ? 1 : 0;
        signalling += values;
        anySignal += values > 0;
        outOfControl += ControlChart::SustainedFrom(alarms) >= 0;
    }
    const double per100 = 100.0 / (double(kSeries) * kSerials);
    std::printf("False alarms of a stable process (%d groups x %d serials, baseline the first %d):\n",
                kSeries, kSerials, ControlChart::kBaselineSerials);
    std::printf("  signalling values per group per 100 serials      %.3f\n", signalling * per100);
    std::printf("  groups with any signal in %d serials             %.1f %%\n", kSerials,
                100.0 * anySignal / kSeries);
    std::printf(
        "  groups called out of control per group per 100 serials %.4f (%.2f %% of groups in %d serials)\n",
        outOfControl * per100, 100.0 * outOfControl / kSeries, kSerials);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int reports = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int points = argc > 2 ? std::atoi(argv[2]) : 1000;
    QTemporaryDir dir;
    const QString root = dir.filePath("root"), part = QStringLiteral("BENCH-1");

    QElapsedTimer timer;
    timer.start();
    DemoArchive::Options options;
    options.part = part;
    options.jobs = reports;
    options.creepingGroup = QStringLiteral("G0003");
    options.creepFrom = reports / 2;
    options.steppedGroup = QStringLiteral("G0007");
    options.stepAt = reports * 3 / 4;
    options.backupCopies = false;
    QString error;
    if (!WriteDrive(root, part, points) || !DemoArchive::Write(root, options, error)) {
        std::printf("cannot generate the archive: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("Generated %d reports of %d points in %.1f s\n", reports, points, timer.elapsed() / 1000.0);

    TrendRequest request;
    request.root = root;
    request.part = part;
    request.cacheFolder = dir.filePath("cache");
    TimedTrend("First indexing and trend", request);

    // One more job, measured after all the others: a copy of the first job's report under a new serial.
    const QString added =
        root + "/Serial_Jobs/" + part + "/SN-NEW/QUELT/QUELT_" + part + "_SN-NEW_THICKNESS0_12-17-26.csv";
    QDir().mkpath(QFileInfo(added).path());
    const QString firstJob = root + "/Serial_Jobs/" + part + "/SN0001/QUELT/";
    QFile::copy(firstJob + QDir(firstJob).entryList({"*.csv"}).value(0), added);
    TimedTrend("Update after one new report and trend", request);
    {
        // The update alone: the job tree listed and the one new report read into the index.
        const QString another = QString(added).replace(QStringLiteral("SN-NEW"), QStringLiteral("SN-NEW2"));
        QDir().mkpath(QFileInfo(another).path());
        QFile::copy(added, another);
        QElapsedTimer timer;
        timer.start();
        TrendIndex index;
        QString error;
        index.Open(request.cacheFolder, root, error);
        const TrendIndex::Update update = index.Refresh(part, false, ArchivedReports::Find(root, part, false),
                                                        DriveRevisions::Load(root, part));
        std::printf("%-40s %8.3f s  (%d reports read, %d unchanged)\n", "Update alone after one more report",
                    timer.elapsed() / 1000.0, update.read, update.unchanged);
    }
    TimedTrend("Trend from the index (nothing new)", request, true);
    std::printf("Index file: %.1f MB; peak resident size of the whole run %.0f MB\n",
                QFileInfo(TrendIndex::IndexFile(request.cacheFolder, root)).size() / 1048576.0, PeakMb());
    FalseAlarms();
    return 0;
}
