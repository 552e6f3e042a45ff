// The whole demo job of the large part (QD-200) through the station's real windows, offscreen,
// at several sizes of drive file: `bench_job [--no-extras] [POINTS...]` (default 1000 10000 100000),
// always with a 100-point job beside them for what a job costs whatever its size. Each job runs in
// a process of its own (this program again, `--job`), so its CPU and peak memory are the kernel's
// figures for the station alone; the simulator, at time scale 0, serves from a thread of this
// process. Per size it prints the station's CPU per drive point ((CPU of the N-point job - CPU of
// the 100-point job) / (N - 100)), wall time, peak resident memory, log bytes per point, the PDF's
// pages and the seconds "Export PDF" took, the thickness map's repaint, the results list's fill (its
// first rows to its last) and the time from the results step's start to its list populated (the
// analysis, its files and the list), then the growth of each cost per point from one size
// to ten times it. Then, unless --no-extras: a 100,000-point drive file through the station's
// reader against a plain std::from_chars loader of the same bytes, a 1,000,000-row drive file
// (beyond the station's limits) timed until the reader returns with what the station says, and
// the cold start to the job entry window's first paint against a bare Qt Widgets window's.
// A 100,000-point job takes a minute or two; no test runs this program.
#include "../common/SimThread.h"
#include "ChildProcess.h"
#include "ColdStart.h"
#include "DriveFileLoads.h"
#include "JobRun.h"
#include "SimDemoLarge.h"
#include "settings/QueltSettings.h"
#include "settings/SettingsFile.h"
#include "zel/ZelRuntime.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace {

// Points of the job whose cost is the fixed part of every job. The walkthrough's job needs its
// spoiled reading flagged by the scan's outlier check at 4 sigma, which no point of 10 can ever be
// (one value in n lies at most sqrt(n) of their spread about zero from it), nor with the three
// planted spots among a few dozen: 100 points is the smallest job of the same shape.
constexpr int kFixedJob = 100;

struct JobResult {
    int points = 0;
    ChildCost cost;
    JobFigures figures;
    qint64 logBytes = 0;
    int pdfPages = -1;

    double Cpu() const { return cost.cpuSeconds - figures.probeCpuSeconds; }
    double Wall() const { return cost.wallSeconds - figures.probeWallSeconds; }
};

std::map<QString, QString> ChildEnvironment(const QString& base) {
    // The job's settings, caches and single-instance lock stay in the benchmark's folder.
    for (const char* sub : {"tmp", "config", "cache", "data", "runtime"})
        QDir().mkpath(base + "/" + sub);
    QFile::setPermissions(base + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return {{"QT_QPA_PLATFORM", "offscreen"},      {"TMPDIR", base + "/tmp"},
            {"XDG_CONFIG_HOME", base + "/config"}, {"XDG_CACHE_HOME", base + "/cache"},
            {"XDG_DATA_HOME", base + "/data"},     {"XDG_RUNTIME_DIR", base + "/runtime"}};
}

int PdfPages(const QString& pdf) {
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    if (!info.waitForFinished(60000) || info.exitCode() != 0)
        return -1;
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral(R"(^Pages:\s+(\d+))"), QRegularExpression::MultilineOption)
            .match(QString::fromUtf8(info.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Writes the large part's data root for `points` and runs its job in a process of its own.
bool RunJob(const QString& base, int points, JobResult& result) {
    result.points = points;
    const QString folder = QStringLiteral("%1/job-%2").arg(base).arg(points);
    const QString root = folder + "/QUELT Data/";
    SimScene scene = SimDemo::BuildLargeScene(points);
    scene.timeScale = 0;
    SimThread sim(scene);
    QString error;
    if (sim.Port() == 0 || !SimDemo::WriteSized(folder + "/demo", points, error, root, sim.Port())) {
        std::printf("  cannot set up the %d-point job: %s\n", points, qPrintable(error));
        return false;
    }
    QueltSettings settings;
    settings.checklistPreIml = QStringList{QStringLiteral("Clean the tool and its tooling balls.")};
    settings.checklistPreTool = QStringList{QStringLiteral("Remove the part and the release film.")};
    if (!SettingsFile::Save(root + "QUELT_Config/" + SettingsFile::kFileName, settings, nullptr).ok) {
        std::printf("  cannot write the settings of the %d-point job\n", points);
        return false;
    }
    const QString resultFile = folder + "/figures.json", output = folder + "/walkthrough.txt";
    result.cost =
        RunChild({"--job", root, QString::number(sim.Port()), resultFile}, ChildEnvironment(base), output);
    QFile figures(resultFile);
    if (figures.open(QIODevice::ReadOnly))
        result.figures = JobFigures::FromJson(QJsonDocument::fromJson(figures.readAll()).object());
    if (!result.cost.started || result.cost.exitCode != 0 || !result.figures.ok) {
        std::printf("  the %d-point job FAILED (exit %d); its lines are in %s:\n%s\n", points,
                    result.cost.exitCode, qPrintable(output), qPrintable(result.figures.failure));
        return false;
    }
    result.logBytes = QFileInfo(result.figures.jobFolder + "QUELT/log.csv").size();
    result.pdfPages = PdfPages(result.figures.pdf);
    return true;
}

// Cost per point of a size beyond the fixed job's: what it adds to the fixed job, per point added.
double PerPoint(double atSize, double atFixed, int points) {
    return (atSize - atFixed) / (points - kFixedJob);
}

void PrintJobs(const std::vector<JobResult>& jobs) {
    const JobResult& fixed = jobs.front();
    std::printf("\nThe demo job of the large part %s (the walkthrough's job: two locates, three scans, three "
                "drift checks, the results and their PDF), station only:\n",
                qPrintable(SimDemo::kLargePart));
    std::printf("%9s %10s %12s %9s %9s %9s %6s %8s %11s %11s %10s %10s\n", "points", "CPU s", "CPU us/pt",
                "wall s", "peak MB", "log B/pt", "pages", "PDF s", "map ms", "(first)", "fill ms", "step ms");
    for (const JobResult& j : jobs) {
        const QString perPoint =
            j.points == kFixedJob ? QStringLiteral("(fixed)")
                                  : QString::number(PerPoint(j.Cpu(), fixed.Cpu(), j.points) * 1e6, 'f', 0);
        std::printf("%9d %10.2f %12s %9.1f %9.1f %9.0f %6d %8.2f %11.1f %11.1f %10.1f %10.1f\n", j.points,
                    j.Cpu(), qPrintable(perPoint), j.Wall(), j.cost.peakRssMb, double(j.logBytes) / j.points,
                    j.pdfPages, j.figures.pdfSeconds, j.figures.mapMs, j.figures.mapFirstMs, j.figures.fillMs,
                    j.figures.stepMs);
    }
    std::printf("The %d-point job's CPU, %.2f s, is what every job costs whatever its size; CPU us/pt is "
                "what each point beyond it adds.\n",
                kFixedJob, fixed.Cpu());
    // Growth: the cost per point at ten times the size over the cost per point at the size.
    bool header = false;
    for (const JobResult& a : jobs)
        for (const JobResult& b : jobs)
            if (a.points > kFixedJob && b.points == 10 * a.points) {
                if (!header) {
                    // The map repaints from its picture whatever the size: its repaint has no cost per
                    // point, and its own figure above is what counts; so is the list's fill, a few
                    // insertions whatever the rows. The results step's time is per point.
                    std::printf(
                        "\nGrowth of the cost per point from a size to ten times it (1.0: it stays flat):\n");
                    std::printf("%17s %9s %9s %9s %9s %9s %9s\n", "sizes", "CPU", "wall", "memory", "log",
                                "PDF", "results");
                    header = true;
                }
                const auto growth = [&](double va, double vb, double vfixed) {
                    return PerPoint(vb, vfixed, b.points) / PerPoint(va, vfixed, a.points);
                };
                std::printf("%8d->%-8d %9.2f %9.2f %9.2f %9.2f %9.2f %9.2f\n", a.points, b.points,
                            growth(a.Cpu(), b.Cpu(), fixed.Cpu()), growth(a.Wall(), b.Wall(), fixed.Wall()),
                            growth(a.cost.peakRssMb, b.cost.peakRssMb, fixed.cost.peakRssMb),
                            (double(b.logBytes) / b.points) / (double(a.logBytes) / a.points),
                            growth(a.figures.pdfSeconds, b.figures.pdfSeconds, fixed.figures.pdfSeconds),
                            growth(a.figures.stepMs, b.figures.stepMs, fixed.figures.stepMs));
            }
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Seconds from starting the process to the first paint it reports; negative when it reported none.
double ColdStart(const QString& base, const QStringList& arguments) {
    const QString resultFile = base + "/cold.txt";
    QFile::remove(resultFile);
    const ChildCost cost =
        RunChild(arguments + QStringList{resultFile}, ChildEnvironment(base), base + "/cold-output.txt");
    QFile paint(resultFile);
    if (!paint.open(QIODevice::ReadOnly) || cost.exitCode != 0)
        return -1;
    return paint.readAll().toDouble() - cost.startedAt;
}

void PrintExtras(const QString& base, const QString& fixedRoot) {
    std::printf("\nThe drive file reader:\n");
    const QString large = base + "/drive-100000.csv";
    if (WriteLargeDriveFile(large, 100000)) {
        const LoadComparison c = CompareDriveFileLoads(large);
        std::printf(
            "  %d points (%.1f MB): the station's reader %.3f s, a plain std::from_chars loader %.3f s; "
            "ratio %.1f\n",
            c.points, QFileInfo(large).size() / 1e6, c.stationSeconds, c.plainSeconds,
            c.stationSeconds / c.plainSeconds);
    }
    const QString huge = base + "/drive-1000000.csv";
    if (WriteLargeDriveFile(huge, 1000000)) {
        const BeyondLimits b = LoadBeyondLimits(huge, 1000000);
        std::printf("  %d rows (%.1f MB, beyond the 500,000 rows \"QUELT Station.ini\" allows by default): "
                    "the reader returned after "
                    "%.3f s (%s, %d points, %.0f MB added at its peak); the station says:\n",
                    b.rows, b.bytes / 1e6, b.seconds, b.loaded ? "loaded" : "refused", b.points, b.addedMb);
        if (b.message.isEmpty())
            std::printf("    (nothing: the file is read as any other)\n");
        for (const QString& line : b.message.mid(0, 5))
            std::printf("    %s\n", qPrintable(line));
    }
    QFile::remove(huge);

    std::vector<double> station, bare;
    for (int i = 0; i < 5; ++i) {
        station.push_back(ColdStart(base, {"--cold-station", fixedRoot}));
        bare.push_back(ColdStart(base, {"--cold-bare"}));
    }
    const double s = Median(station), w = Median(bare);
    std::printf(
        "\nCold start to the first paint (median of 5, %s platform): the job entry window %.3f s, a bare "
        "QWidget %.3f s; ratio %.1f\n",
        qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM").constData(), s, w,
        w > 0 && s > 0 ? s / w : 0.0);
}

int RunChildMode(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    UseQtEventLoop(); // as the station
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Corvane"));
    QCoreApplication::setApplicationName(QStringLiteral("QUELT Bench"));
    const QStringList args = app.arguments();
    if (args.value(1) == "--job" && args.size() == 5)
        return RunJobProcess(args[2], static_cast<quint16>(args[3].toUInt()), args[4]);
    if (args.value(1) == "--cold-station" && args.size() == 4)
        return RunStationColdStart(args[2], args[3]);
    if (args.value(1) == "--cold-bare" && args.size() == 3)
        return RunBareWindowColdStart(args[2]);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && (QByteArray(argv[1]) == "--job" || QByteArray(argv[1]).startsWith("--cold-")))
        return RunChildMode(argc, argv);
    QCoreApplication app(argc, argv);
    std::vector<int> sizes;
    bool extras = true;
    for (const QString& arg : app.arguments().mid(1)) {
        bool ok = false;
        const int n = arg.toInt(&ok);
        if (arg == "--no-extras")
            extras = false;
        else if (ok && n > kFixedJob && n <= SimDemo::kMaxSizedPoints)
            sizes.push_back(n);
        else {
            std::fprintf(stderr,
                         "usage: bench_job [--no-extras] [POINTS...]  (each %d to %d; default 1000 10000 "
                         "100000)\n",
                         kFixedJob + 1, SimDemo::kMaxSizedPoints);
            return 2;
        }
    }
    if (sizes.empty())
        sizes = {1000, 10000, 100000};
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "bench_job: cannot make a temporary folder\n");
        return 1;
    }
    const QString base = dir.path();
    sizes.insert(sizes.begin(), kFixedJob);
    std::vector<JobResult> jobs;
    for (const int points : sizes) {
        std::printf("The %d-point job...\n", points);
        std::fflush(stdout);
        JobResult result;
        if (!RunJob(base, points, result)) {
            dir.setAutoRemove(false); // for the job's files and lines
            return 1;
        }
        std::printf("  done in %.1f s, peak %.1f MB\n", result.Wall(), result.cost.peakRssMb);
        std::fflush(stdout);
        jobs.push_back(result);
    }
    PrintJobs(jobs);
    if (extras)
        PrintExtras(base, QStringLiteral("%1/job-%2/QUELT Data/").arg(base).arg(kFixedJob));
    return 0;
}
