#pragma once
// The thickness reports of one template and job type in a data root's job tree, one per job.
//
// Only the job tree (Serial_Jobs below the root; a job's record folder, else its folder when the
// record folder holds no report) is read:
// the backup tree holds copies of the same jobs, and reading both would count each job twice. A job run again
// keeps its earlier reports beside the new one (their names differ only in the date, which has no time of
// day), so the newest file of a job is its report. Reports come in the order of their files' modification
// times, which is the order the parts were measured in.

#include <QDateTime>
#include <QString>
#include <vector>

struct ArchivedReport {
    QString serial;
    QString path;
    QString jobFolder; // the folder the report is in (the job's record folder), ending in '/'
    qint64 size = 0;
    QDateTime modified;
};

namespace ArchivedReports {
// `root` is the data root whose Serial_Jobs tree holds the jobs (the server's or the local one).
std::vector<ArchivedReport> Find(const QString& root, const QString& part, bool postComp);
// "Pre-Comp" or "Post-Comp".
QString JobTypeText(bool postComp);
} // namespace ArchivedReports
