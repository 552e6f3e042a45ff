/*
 * Writes a seeded archive of thickness reports, one job after another, through the same path and
 * report code as the rest of the program. The template's drive file supplies the points; each
 * point's excess is the sum of its bias, the part's offset, fresh noise and the planted changes.
 * The report is saved first and its file time set afterwards, and the first failure ends the run,
 * leaving the jobs written so far in place.
 */
#include "trend/DemoArchive.h"

#include "job/JobPaths.h"
#include "points/ScanPointList.h"
#include "trend/SimulatedReport.h"
#include "zel/ZelCsvWriter.h"

#include <QFile>
#include <cmath>
#include <random>
#include <vector>

namespace DemoArchive {
namespace {

// Normal numbers by Box-Muller on the standard engine: the library's own distribution may differ
// between library versions, and one seed must give one archive everywhere.
class Normal {
public:
    explicit Normal(int seed) : engine(std::uint32_t(seed)) {}
    double operator()(double sigma) {
        // The engine yields 0 to 4294967295, so adding one keeps u1 above zero, where the
        // logarithm would be infinite.
        const double u1 = (double(engine()) + 1.0) / 4294967296.0;
        const double u2 = double(engine()) / 4294967296.0;
        return sigma * std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * M_PI * u2);
    }

private:
    std::mt19937 engine;
};

bool SetTime(const QString& path, const QDateTime& time) {
    QFile f(path);
    // Opened for reading and writing because Qt sets times only on an open file, and this mode
    // does not truncate the report.
    return f.open(QIODevice::ReadWrite) && f.setFileTime(time, QFileDevice::FileModificationTime);
}

} // namespace

QString Serial(int index) {
    return QStringLiteral("SN%1").arg(index + 1, 4, 10, QLatin1Char('0'));
}

bool Write(const QString& root, const Options& o, QString& error) {
    JobFields fields;
    fields.dataRoot = fields.serverPath = root;
    fields.partNumber = o.part;
    const QString drive = JobPaths(fields).FindDriveFile();
    ScanPointList points;
    if (!points.loadDriveFile(drive) || points.GetSize() == 0) {
        error = QStringLiteral("no readable drive file of %1 in %2")
                    .arg(o.part, JobPaths(fields).partTemplateFolder());
        return false;
    }
    // One generator serves all draws, so their order is part of the result: biases first, then per
    // job the part offset and each point's noise. An extra draw anywhere shifts every number after
    // it.
    Normal normal(o.seed);
    std::vector<double> bias, creep, step;
    for (int i = 0; i < points.GetSize(); ++i) {
        const ScanPoint& p = *points.GetAt(i);
        bias.push_back(normal(o.pointBiasSigma));
        creep.push_back(p.subGroup().compare(o.creepingGroup, Qt::CaseInsensitive) == 0 ? 1.0 : 0.0);
        step.push_back(p.subGroup().compare(o.steppedGroup, Qt::CaseInsensitive) == 0 ? 1.0 : 0.0);
    }
    for (int job = 0; job < o.jobs; ++job) {
        const double part = normal(o.partSigma);
        // The first creeping job already gets one step: with the defaults job 120 has 0.0001
        // inches and job 299 has 180 * 0.0001 = 0.018.
        const double crept = std::max(0, job - o.creepFrom + 1) * o.creepPerSerial;
        const double stepped = job >= o.stepAt ? o.step : 0.0;
        std::vector<double> excess(size_t(points.GetSize()));
        for (int i = 0; i < points.GetSize(); ++i)
            excess[size_t(i)] = bias[size_t(i)] + part + normal(o.measurementSigma) +
                                creep[size_t(i)] * crept + step[size_t(i)] * stepped;
        const CsvWriter report =
            SimulatedReport::Build(points, [&excess](int i) { return excess[size_t(i)]; });

        fields.serialNumber = Serial(job);
        const JobPaths paths(fields);
        // Job 3 at eight hours apart is dated 24 hours after the start. This time also gives the
        // date in the report's name.
        const QDateTime time = o.start.addSecs(qint64(job) * o.hoursBetweenJobs * 3600);
        const QString name = paths.thicknessReportName(JobPaths::DateText(time.date()));
        const auto write = [&](const QString& path) {
            return report.SaveToFile(path) && SetTime(path, time);
        };
        if (o.backupCopies) {
            const JobPaths::DualWriteResult written =
                paths.WriteBothCopies(paths.backupRecordFolder(), paths.jobRecordFolder(), name, write);
            if (!written.AllOk()) {
                // Names the copy that failed, the server's first if both did.
                error = QStringLiteral("cannot write %1")
                            .arg(written.server.ok ? written.backup.path : written.server.path);
                return false;
            }
        } else if (!paths.MakeFolderForWriting(paths.jobRecordFolder()) ||
                   !write(paths.jobRecordFolder() + name)) {
            error = QStringLiteral("cannot write %1").arg(paths.jobRecordFolder() + name);
            return false;
        }
    }
    return true;
}

} // namespace DemoArchive
