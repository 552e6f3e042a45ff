#include "trend/ArchivedReports.h"

#include "job/JobPaths.h"
#include "zel/ZelText.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace ArchivedReports {

std::vector<ArchivedReport> Find(const QString& root, const QString& part, bool postComp) {
    std::vector<ArchivedReport> reports;
    JobFields fields;
    fields.dataRoot = fields.serverPath = root;
    fields.partNumber = part;
    fields.postComp = postComp;
    const QString jobs = JobPaths(fields).serialJobsFolder();
    if (jobs.isEmpty())
        return reports;
    const QString partFolder =
        jobs + JobPaths::ResolveExistingCase(jobs, PurifyJobIdentifier(part)) + QLatin1Char('/');
    // An archive holds thousands of jobs: each is one or two folder listings, composed here rather
    // than through JobPaths' folders, which look at every level of the path.
    const QStringList serials = QDir(partFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    reports.reserve(size_t(serials.size()));
    const QString record = QStringLiteral("QUELT");
    for (const QString& serial : serials) {
        fields.serialNumber = serial;
        const QString pattern = JobPaths(fields).thicknessReportName(QString::fromLatin1(JobPaths::kAnyDate));
        const QString jobFolder = partFolder + serial + QLatin1Char('/');
        QString recordFolder = jobFolder + record + QLatin1Char('/');
        if (!QFileInfo(recordFolder).isDir())
            recordFolder = jobFolder + JobPaths::ResolveExistingCase(jobFolder, record) + QLatin1Char('/');
        ArchivedReport newest;
        // The station writes a job's reports into its record folder; one copied by hand into the
        // job folder itself stands in only where the record folder has none, which saves a listing
        // for nearly every job.
        for (const QString& folder : {recordFolder, jobFolder}) {
            if (!newest.path.isEmpty())
                break;
            for (const QString& name : GetFilesInDirectory(folder + pattern)) {
                const QFileInfo info(folder + name);
                if (!info.isFile())
                    continue;
                const QDateTime modified = info.lastModified().toUTC();
                if (newest.path.isEmpty() || modified > newest.modified ||
                    (modified == newest.modified && name > QFileInfo(newest.path).fileName())) {
                    newest = {serial, folder + name, folder, info.size(), modified};
                }
            }
        }
        if (!newest.path.isEmpty())
            reports.push_back(std::move(newest));
    }
    std::stable_sort(reports.begin(), reports.end(), [](const ArchivedReport& a, const ArchivedReport& b) {
        return a.modified < b.modified;
    });
    return reports;
}

QString JobTypeText(bool postComp) {
    return postComp ? QStringLiteral("Post-Comp") : QStringLiteral("Pre-Comp");
}

} // namespace ArchivedReports
