#pragma once
// The trend of one template and job type across its serials: per group and per point the values
// in serial order with their capability (TrendStatistics), and per group the control chart
// (ControlChart) against limits from a baseline of serials. Points get no chart: a part has many
// more points than groups, and the rules' false alarms grow with every series they watch.
//
// The bands and positions come from one revision of the drive file: the one the newest job whose
// files tell it used, else the newest revision. `notes` says which, and how many jobs used another
// revision or could not tell.

#include "trend/ControlChart.h"
#include "trend/DriveRevisions.h"
#include "trend/ThicknessReportValues.h"
#include "trend/TrendStatistics.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class CsvWriter;

// The excess thickness of a report's groups or points. The names are shared by every report that
// lists the same names in the same order (a template's reports nearly always do), so a trend over
// ten thousand reports holds each name once and eight bytes a value.
struct TrendValues {
    std::shared_ptr<const QStringList> names;
    std::vector<double> excess; // one per name

    static TrendValues From(const std::vector<NamedExcess>& list);
    qsizetype Size() const {
        return names ? std::min<qsizetype>(names->size(), qsizetype(excess.size())) : 0;
    }
};

// One job's report as the trend reads it, in serial order.
struct TrendJob {
    QString serial;
    QString path;
    QDateTime modified;
    QString driveFile; // the revision the job used; empty when its files do not tell
    TrendValues groups, points;
};

struct TrendSeries {
    bool group = false;
    QString name;
    bool hasBand = false; // the drive file names it
    Tolerance band;
    Vector position;
    std::vector<int> jobs;      // index into TrendResult::jobs of each value
    std::vector<double> values; // excess thickness, inches
    TrendStatistics stats;
    ControlLimits limits;              // groups only
    std::vector<ControlSignal> alarms; // groups only
    int outOfControlFrom = -1;         // ControlChart::SustainedFrom: index into values, -1 none
    int signallingValues = 0;          // values at which a rule signals (each once)

    bool OutOfControl() const { return outOfControlFrom >= 0; }
    bool NotCapable() const { return hasBand && stats.NotCapable(); }
    // The serial where the sustained signals begin; empty while the group is in control.
    QString OutOfControlSerial(const std::vector<TrendJob>& jobs) const;
    // The rule that signalled first at that serial.
    ControlRule OutOfControlRule() const;
};

struct TrendOptions {
    // The baseline's serials: from the first job of serial `baselineFrom` to the last of
    // `baselineTo`; both empty: the first ControlChart::kBaselineSerials jobs.
    QString baselineFrom, baselineTo;
};

struct TrendResult {
    std::vector<TrendJob> jobs;
    TrendBands bands;
    QStringList notes;
    std::vector<TrendSeries> groups;
    std::vector<TrendSeries> points;
    int baselineFirst = 0, baselineLast = -1; // job indices of the baseline

    // Every statistic of every group and point, one row each, groups first.
    CsvWriter StatisticsCsv() const;
};

namespace TrendAnalysis {
// False with `error` when a baseline serial is not among the jobs.
bool Analyse(std::vector<TrendJob> jobs, const DriveRevisions& revisions, const TrendOptions& options,
             TrendResult& result, QString& error);
} // namespace TrendAnalysis
