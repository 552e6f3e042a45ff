#pragma once
// The index that lets a trend over a large archive answer at once: the values of every thickness
// report it has read, in an embedded SQLite database, so that a later trend reads only the reports
// that are new or changed (by path, size and modification time) since.
//
// The reports stay the only source of truth: the index is each reader's own cache, kept in the
// user's cache folder (never in the data tree, which many stations share), one file per data
// root, and an index that is deleted, damaged or of another layout is simply built again. A report
// that cannot be read is remembered with its reason, so it is named on every trend without being
// read again until it changes.

#include "trend/ArchivedReports.h"
#include "trend/TrendAnalysis.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class DriveRevisions;

class TrendIndex {
public:
    TrendIndex();
    ~TrendIndex();
    TrendIndex(const TrendIndex&) = delete;
    TrendIndex& operator=(const TrendIndex&) = delete;

    // The station's cache folder for the index ($XDG_CACHE_HOME and the platform's rules apply).
    static QString DefaultCacheFolder();
    // The index file of `root` in `cacheFolder`: named after the root's absolute path, so two
    // data roots never share one.
    static QString IndexFile(const QString& cacheFolder, const QString& root);

    // Opens the index of `root`, creating the folder and the database as needed, and building it
    // again when it cannot be used. False with `error` when no index can be made there.
    bool Open(const QString& cacheFolder, const QString& root, QString& error);

    struct Update {
        int read = 0;        // reports read (new or changed)
        int unchanged = 0;   // reports the index already held as they are
        int removed = 0;     // reports the index held that are gone (or no longer the job's newest)
        QStringList skipped; // "<path>: <reason>" of every report that cannot be read
    };
    // Brings the index's reports of the template and job type to what `reports`
    // (ArchivedReports::Find) lists: reads the new and changed ones (on every processor), forgets
    // those no longer listed. The drive file revision of each report read is found then.
    Update Refresh(const QString& part, bool postComp, const std::vector<ArchivedReport>& reports,
                   const DriveRevisions& revisions);
    // The indexed values of the reports of `wanted` (after Refresh; a subset of its list, e.g. those
    // since a date) that could be read, in `wanted`'s order.
    std::vector<TrendJob> Jobs(const QString& part, bool postComp, const std::vector<ArchivedReport>& wanted);

private:
    struct Database;
    std::unique_ptr<Database> db;
};
