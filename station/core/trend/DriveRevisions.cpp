/*
 * Loads the revisions of a template's drive file, turns each into bands and positions by name, and
 * works out which revision a job was measured with. Load fills the list and sorts it oldest first;
 * Newest, Names and the search in RevisionOfJob depend on that order. Names pass through BandKey
 * both when stored and when looked up, so letter case and outer spaces do not matter.
 */
#include "trend/DriveRevisions.h"

#include "job/JobPaths.h"
#include "points/ScanPointList.h"
#include "results/ArchivedScans.h"
#include "zel/ZelText.h"

#include <QFileInfo>
#include <algorithm>

const TrendBand* TrendBands::Point(const QString& name) const {
    // The pointer refers to the entry inside the hash, so it holds only while these bands live
    // unchanged. An unknown name gives null.
    const auto it = points.constFind(BandKey(name));
    return it == points.constEnd() ? nullptr : &it.value();
}

const TrendBand* TrendBands::Group(const QString& name) const {
    const auto it = groups.constFind(BandKey(name));
    return it == groups.constEnd() ? nullptr : &it.value();
}

namespace {

TrendBands BandsOf(const QString& name, const ScanPointList& list) {
    TrendBands bands;
    bands.driveFile = name;
    QHash<QString, int> groupSize;
    for (int i = 0; i < list.GetSize(); ++i) {
        const ScanPoint& p = *list.GetAt(i);
        const QString key = TrendBands::BandKey(p.name);
        // The first point of a name wins; a repeat is skipped entirely and so does not weigh on
        // its group's mean either.
        if (bands.points.contains(key))
            continue;
        bands.points.insert(key, {p.tolerance, p.nominal, p.nominalThickness});
        bands.pointOrder.push_back(p.name.trimmed());
        const QString groupKey = TrendBands::BandKey(p.subGroup());
        TrendBand& group = bands.groups[groupKey];
        const int n = ++groupSize[groupKey];
        // Overwritten by each point of the group, which leaves the values of the last one.
        group.tolerance = p.tolerance;
        group.nominalThickness = p.nominalThickness;
        // Running mean, so no second pass is needed: positions 0, 3 and 6 along an axis give 0,
        // then 1.5, then 1.5 * 2/3 + 6 * 1/3 = 3.
        group.position = group.position * (double(n - 1) / n) + p.nominal * (1.0 / n);
    }
    return bands;
}

int RevisionNumber(const QString& name) {
    static const QString marker = QStringLiteral("_VGLR_R");
    const int at = name.toUpper().lastIndexOf(marker);
    if (at < 0)
        return 0;
    // Reads at most two characters and stops at the first that is no digit: R07 gives 7, R1A gives
    // 1, and RXX gives 0, the same as a name without the marker.
    const QString digits = name.mid(at + marker.size(), 2);
    int value = 0;
    for (QChar c : digits) {
        if (!c.isDigit())
            break;
        value = value * 10 + c.digitValue();
    }
    return value;
}

} // namespace

DriveRevisions DriveRevisions::Load(const QString& root, const QString& part, QStringList* problems) {
    DriveRevisions result;
    JobFields fields;
    fields.dataRoot = fields.serverPath = root;
    fields.partNumber = part;
    const QString folder = JobPaths(fields).partTemplateFolder();
    if (folder.isEmpty())
        return result;
    for (const QString& name : GetFilesInDirectory(folder + part + QStringLiteral("_VGLR_R??.csv"))) {
        ScanPointList list;
        if (!list.loadDriveFile(folder + name) || list.GetSize() == 0) {
            if (problems)
                *problems
                    << QStringLiteral("Drive file %1 cannot be read or holds no point").arg(folder + name);
            // An unreadable revision is reported and left out, and the others still load.
            continue;
        }
        result.revisions.push_back({name, RevisionNumber(name), BandsOf(name, list)});
    }
    // Equal revision numbers: the later name wins, as the station's own choice of drive file.
    std::stable_sort(result.revisions.begin(), result.revisions.end(),
                     [](const Revision& a, const Revision& b) { return a.number < b.number; });
    return result;
}

QString DriveRevisions::Newest() const {
    return revisions.empty() ? QString() : revisions.back().name;
}

QStringList DriveRevisions::Names() const {
    QStringList names;
    for (const Revision& r : revisions)
        names << r.name;
    return names;
}

QString DriveRevisions::RevisionOfJob(const QString& jobFolder, const QString& part, const QString& serial,
                                      bool postComp) const {
    if (revisions.empty())
        return {};
    JobFields fields;
    fields.partNumber = part;
    fields.serialNumber = serial;
    fields.postComp = postComp;
    const QStringList names = GetFilesInDirectory(
        jobFolder + JobPaths(fields).scanObservationName(true, QString::fromLatin1(JobPaths::kAnyDate)));
    QString newestName;
    QDateTime newestTime;
    for (const QString& name : names) {
        const QDateTime t = QFileInfo(jobFolder + name).lastModified().toUTC();
        // With equal times the file listed later is taken.
        if (newestName.isEmpty() || t >= newestTime) {
            newestName = name;
            newestTime = t;
        }
    }
    ScanPointList observed;
    // An observation file without points must stop here: the loop below would find nothing to
    // contradict and accept the newest revision.
    if (newestName.isEmpty() || !observed.loadObservations(jobFolder + newestName) || observed.GetSize() == 0)
        return {};
    // Goes from newest to oldest, so when several revisions fit the job the newest is returned.
    // One point that is missing from a revision or lies too far off rules that revision out.
    for (auto r = revisions.rbegin(); r != revisions.rend(); ++r) {
        bool all = true;
        for (int i = 0; i < observed.GetSize() && all; ++i) {
            const ScanPoint& p = *observed.GetAt(i);
            const TrendBand* band = r->bands.Point(p.name);
            all = band && (band->position - p.nominal).Length() <= ArchivedScans::kNominalMismatch;
        }
        if (all)
            return r->name;
    }
    return {};
}

TrendBands DriveRevisions::Bands(const QString& fileName) const {
    // Returns a copy, which stays usable after this object is gone.
    for (const Revision& r : revisions)
        if (r.name.compare(fileName, Qt::CaseInsensitive) == 0)
            return r.bands;
    return {};
}
