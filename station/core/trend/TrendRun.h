#pragma once
// One trend from a data root, as `queltctl trend` and the results step ask for it: the template's
// reports of the job type found in the job tree, brought into the index (reading only what is new
// or changed), taken from the index since the date, and analysed.

#include "trend/TrendAnalysis.h"
#include "trend/TrendIndex.h"

#include <QDate>
#include <QString>
#include <QStringList>

struct TrendRequest {
    QString root; // data root whose Serial_Jobs and Part_Templates are read
    QString part; // template (planning part number)
    bool postComp = false;
    QDate since;         // invalid: every report
    QString cacheFolder; // empty: TrendIndex::DefaultCacheFolder()
    TrendOptions options;
    // Only the newest `lastJobs` jobs (0: all), leaving out the job of serial `excludeSerial`
    // (a part compared with the ones before it).
    int lastJobs = 0;
    QString excludeSerial;
};

struct TrendOutcome {
    TrendResult result;
    TrendIndex::Update update;
    QStringList problems; // drive files that cannot be read, reports skipped
};

namespace TrendRun {
// False with `error` when the index cannot be made or the options do not fit the jobs; a report
// or drive file that cannot be read only adds a line to `problems`.
bool Compute(const TrendRequest& request, TrendOutcome& outcome, QString& error);
} // namespace TrendRun
