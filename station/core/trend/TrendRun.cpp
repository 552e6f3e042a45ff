#include "trend/TrendRun.h"

#include "trend/ArchivedReports.h"
#include "trend/DriveRevisions.h"

namespace TrendRun {

bool Compute(const TrendRequest& request, TrendOutcome& outcome, QString& error) {
    TrendOutcome o;
    TrendIndex index;
    if (!index.Open(request.cacheFolder.isEmpty() ? TrendIndex::DefaultCacheFolder() : request.cacheFolder,
                    request.root, error))
        return false;
    const DriveRevisions revisions = DriveRevisions::Load(request.root, request.part, &o.problems);
    // The index follows every report of the template and type, so that a later trend over another
    // span of dates finds it whole; only the trend itself keeps to the date.
    const std::vector<ArchivedReport> all =
        ArchivedReports::Find(request.root, request.part, request.postComp);
    o.update = index.Refresh(request.part, request.postComp, all, revisions);
    for (const QString& line : o.update.skipped)
        o.problems << QStringLiteral("Skipped %1").arg(line);
    std::vector<ArchivedReport> wanted;
    for (const ArchivedReport& r : all)
        if ((!request.since.isValid() || r.modified.toLocalTime().date() >= request.since) &&
            (request.excludeSerial.isEmpty() ||
             r.serial.compare(request.excludeSerial, Qt::CaseInsensitive) != 0))
            wanted.push_back(r);
    if (request.lastJobs > 0 && wanted.size() > size_t(request.lastJobs))
        wanted.erase(wanted.begin(), wanted.end() - request.lastJobs);
    if (!TrendAnalysis::Analyse(index.Jobs(request.part, request.postComp, wanted), revisions,
                                request.options, o.result, error))
        return false;
    outcome = std::move(o);
    return true;
}

} // namespace TrendRun
