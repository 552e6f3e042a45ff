#include "trend/ArchivedReports.h"

#include "job/JobPaths.h"
#include "zel/ZelText.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace ArchivedReports {

std::vector<ArchivedReport> Find(const QString& root, const QString& part, bool postComp,
                                 const QDate& since) {
    std::vector<ArchivedReport> reports;
    JobFields fields;
    fields.dataRoot = fields.serverPath = root;
    fields.partNumber = part;
    fields.postComp = postComp;
    const QString partFolder = JobPaths(fields).serialJobsFolder() +
                               JobPaths::ResolveExistingCase(JobPaths(fields).serialJobsFolder(), part) +
                               QLatin1Char('/');
    const QStringList serials = QDir(partFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& serial : serials) {
        fields.serialNumber = serial;
        const JobPaths paths(fields);
        ArchivedReport newest;
        // The station writes a job's reports into its record folder; one copied by hand into the
        // job folder itself is the same job's too.
        for (const QString& folder : {paths.jobRecordFolder(), paths.jobFolder()}) {
            if (folder.isEmpty())
                continue;
            for (const QString& name : GetFilesInDirectory(
                     folder + paths.thicknessReportName(QString::fromLatin1(JobPaths::kAnyDate)))) {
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
        if (newest.path.isEmpty())
            continue;
        if (since.isValid() && newest.modified.toLocalTime().date() < since)
            continue;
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
