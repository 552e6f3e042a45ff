/*
 * Turns the jobs' report values into one series per group and per point, with statistics, and for
 * groups also control limits and alarms. Analyse settles the baseline, chooses the drive-file
 * revision for the bands, collects the series and then charts the groups. Each series keeps two
 * parallel lists, the values and the indices of their jobs, because a job may lack a name;
 * positions in a series therefore have to be translated to jobs through that list. StatisticsCsv
 * writes the finished result.
 */
#include "trend/TrendAnalysis.h"

#include "zel/ZelCsvWriter.h"

#include <QHash>
#include <cmath>
#include <unordered_map>

TrendValues TrendValues::From(const std::vector<NamedExcess>& list) {
    // The names sit behind a shared pointer, apart from the values, so that reports with the same
    // list can share one copy. Entry i of `excess` belongs to name i.
    auto names = std::make_shared<QStringList>();
    TrendValues values;
    names->reserve(qsizetype(list.size()));
    values.excess.reserve(list.size());
    for (const NamedExcess& v : list) {
        names->append(v.name);
        values.excess.push_back(v.excess);
    }
    values.names = std::move(names);
    return values;
}

QString TrendSeries::OutOfControlSerial(const std::vector<TrendJob>& all) const {
    // Two steps: outOfControlFrom is a position in this series, `jobs` turns it into an index into
    // all jobs, and that job has the serial. `all` must be the list the series was collected from.
    return outOfControlFrom < 0 ? QString() : all[size_t(jobs[size_t(outOfControlFrom)])].serial;
}

ControlRule TrendSeries::OutOfControlRule() const {
    // Takes the first alarm at that value. Signals puts Beyond before Run before Trend, so a value
    // that breaks several rules is named by the first of these.
    for (const ControlSignal& a : alarms)
        if (a.index == outOfControlFrom)
            return a.rule;
    return ControlRule::Beyond;
}

namespace {

// The revision the bands come from and the note that says so.
TrendBands ChooseBands(const std::vector<TrendJob>& jobs, const DriveRevisions& revisions,
                       QStringList& notes) {
    if (revisions.IsEmpty()) {
        notes << QStringLiteral(
            "No drive file of the template can be read: no tolerance bands, no Cp or Cpk");
        return {};
    }
    QString chosen;
    // Walks back from the last job to the nearest one whose drive file is known, so a newest job
    // without that knowledge does not force the fallback.
    for (auto job = jobs.rbegin(); job != jobs.rend() && chosen.isEmpty(); ++job)
        chosen = job->driveFile;
    // Only jobs that name a different file count as `other`. When no job names one, all are
    // unknown and `other` stays 0.
    int unknown = 0, other = 0;
    for (const TrendJob& job : jobs) {
        if (job.driveFile.isEmpty())
            ++unknown;
        else if (job.driveFile.compare(chosen, Qt::CaseInsensitive) != 0)
            ++other;
    }
    TrendBands bands;
    if (!chosen.isEmpty()) {
        bands = revisions.Bands(chosen);
        notes
            << QStringLiteral("Bands and positions from %1, the drive file the newest job used").arg(chosen);
    } else {
        bands = revisions.Bands(revisions.Newest());
        notes << QStringLiteral("Bands and positions from %1, the newest drive file: no job's files tell "
                                "which revision it used")
                     .arg(revisions.Newest());
    }
    if (!chosen.isEmpty() && unknown > 0)
        notes << QStringLiteral("%1 of %2 jobs do not tell their drive file").arg(unknown).arg(jobs.size());
    if (other > 0)
        notes << QStringLiteral("%1 of %2 jobs used another revision of the drive file")
                     .arg(other)
                     .arg(jobs.size());
    return bands;
}

void Collect(const std::vector<TrendJob>& jobs, bool groups, const TrendBands& bands,
             std::vector<TrendSeries>& series) {
    // Maps a band key to a position in `series`. Positions are used instead of pointers because
    // the vector may move its elements while it grows.
    QHash<QString, int> index;
    if (!groups) {
        // Drive-file order first, so the listing follows the part's own order.
        for (const QString& name : bands.pointOrder) {
            index.insert(TrendBands::BandKey(name), int(series.size()));
            // A series is made for each point of the drive file even if no job measured it; those
            // still empty are removed at the end.
            series.push_back({});
            series.back().name = name;
        }
        series.reserve(series.size() + 64);
    }
    // Reports share their lists of names: each list is matched to the series once.
    std::unordered_map<const QStringList*, std::vector<int>> seriesOfName;
    for (int j = 0; j < int(jobs.size()); ++j) {
        const TrendValues& values = groups ? jobs[j].groups : jobs[j].points;
        if (!values.names)
            continue;
        std::vector<int>& map = seriesOfName[values.names.get()];
        // An empty map means this list has not been matched yet. Afterwards map[i] is the series
        // of the list's i-th name, and later jobs with the same list need no lookup by name.
        if (map.empty()) {
            for (const QString& name : *values.names) {
                const QString key = TrendBands::BandKey(name);
                auto it = index.find(key);
                // A name outside the drive file, and every group name, gets its series when it is
                // first met.
                if (it == index.end()) {
                    it = index.insert(key, int(series.size()));
                    series.push_back({});
                    series.back().name = name;
                }
                map.push_back(*it);
                // Nearly every job has every name: room for all at once, not grown value by value.
                TrendSeries& s = series[size_t(*it)];
                if (s.values.capacity() == 0) {
                    s.values.reserve(jobs.size() - size_t(j));
                    s.jobs.reserve(jobs.size() - size_t(j));
                }
            }
        }
        for (qsizetype i = 0; i < values.Size(); ++i) {
            TrendSeries& s = series[size_t(map[size_t(i)])];
            // Jobs are visited in order, so the indices in s.jobs never decrease. Analyse needs
            // this for its binary searches.
            s.jobs.push_back(j);
            s.values.push_back(values.excess[size_t(i)]);
        }
    }
    // Only now may series be removed: doing so earlier would shift the positions held in `index`
    // and in the maps.
    std::erase_if(series, [](const TrendSeries& s) { return s.values.empty(); });
    for (TrendSeries& s : series) {
        s.group = groups;
        // A name without a band keeps hasBand false, and its statistics are still computed.
        if (const TrendBand* band = groups ? bands.Group(s.name) : bands.Point(s.name)) {
            s.hasBand = true;
            s.band = band->tolerance;
            s.position = band->position;
        }
        s.stats = TrendStatistics::Of(s.values, s.band);
    }
}

bool BaselineJobs(const std::vector<TrendJob>& jobs, const TrendOptions& options, int& first, int& last,
                  QString& error) {
    if (options.baselineFrom.isEmpty() && options.baselineTo.isEmpty()) {
        first = 0;
        // 300 jobs give the baseline 0 to 19, and 8 jobs give 0 to 7. No jobs give a last index of
        // -1, which makes an empty baseline.
        last = std::min<int>(int(jobs.size()), ControlChart::kBaselineSerials) - 1;
        return true;
    }
    first = -1;
    last = -1;
    for (int j = 0; j < int(jobs.size()); ++j) {
        // The start takes the first job with its serial and the end the last one with its own, so
        // a serial that occurs twice widens the baseline to take in both.
        if (first < 0 && jobs[j].serial.compare(options.baselineFrom, Qt::CaseInsensitive) == 0)
            first = j;
        if (jobs[j].serial.compare(options.baselineTo, Qt::CaseInsensitive) == 0)
            last = j;
    }
    if (first < 0 || last < 0) {
        error = QStringLiteral("the baseline serial %1 is not among the jobs")
                    .arg(first < 0 ? options.baselineFrom : options.baselineTo);
        return false;
    }
    if (last < first) {
        error = QStringLiteral("the baseline's last serial %1 comes before its first %2")
                    .arg(options.baselineTo, options.baselineFrom);
        return false;
    }
    return true;
}

} // namespace

namespace TrendAnalysis {

bool Analyse(std::vector<TrendJob> jobs, const DriveRevisions& revisions, const TrendOptions& options,
             TrendResult& result, QString& error) {
    TrendResult r;
    // Must come before the jobs are moved into the result below. On failure `result` is left
    // untouched.
    if (!BaselineJobs(jobs, options, r.baselineFirst, r.baselineLast, error))
        return false;
    r.jobs = std::move(jobs);
    r.bands = ChooseBands(r.jobs, revisions, r.notes);
    Collect(r.jobs, true, r.bands, r.groups);
    Collect(r.jobs, false, r.bands, r.points);
    for (TrendSeries& g : r.groups) {
        BaselineRange baseline;
        // The baseline is given in jobs, but Limits wants positions in this series. With g.jobs 0,
        // 2, 3, 5 and baseline jobs 1 to 3, the bounds are 1 and 3, so the baseline is the two
        // values of jobs 2 and 3. A group absent from all baseline jobs gets count 0 and thus
        // invalid limits and no alarms.
        baseline.first =
            int(std::lower_bound(g.jobs.begin(), g.jobs.end(), r.baselineFirst) - g.jobs.begin());
        baseline.count =
            int(std::upper_bound(g.jobs.begin(), g.jobs.end(), r.baselineLast) - g.jobs.begin()) -
            baseline.first;
        g.limits = ControlChart::Limits(g.values, baseline);
        g.alarms = ControlChart::Signals(g.values, g.limits);
        g.outOfControlFrom = ControlChart::SustainedFrom(g.alarms);
        // Counts values, not alarms: alarms of one value stand next to each other, so alarms at 7,
        // 7 and 8 count as 2.
        for (size_t i = 0; i < g.alarms.size(); ++i)
            g.signallingValues += (i == 0 || g.alarms[i].index != g.alarms[i - 1].index) ? 1 : 0;
    }
    result = std::move(r);
    return true;
}

} // namespace TrendAnalysis

CsvWriter TrendResult::StatisticsCsv() const {
    CsvWriter csv;
    csv.Texts({QStringLiteral("Kind"), QStringLiteral("Name"), QStringLiteral("Count"),
               QStringLiteral("Mean"), QStringLiteral("Standard Deviation"), QStringLiteral("Min"),
               QStringLiteral("Max"), QStringLiteral("Tolerance Lower"), QStringLiteral("Tolerance Upper"),
               QStringLiteral("Cp"), QStringLiteral("Cpk"), QStringLiteral("Slope per Serial"),
               QStringLiteral("Centre Line"), QStringLiteral("Lower Control Limit"),
               QStringLiteral("Upper Control Limit"), QStringLiteral("Signalling Values"),
               QStringLiteral("Out of Control from Serial"), QStringLiteral("Rule")});
    csv.EndRow();
    // A value that is not finite becomes an empty cell, so the columns after it stay in place.
    const auto number = [&csv](double v) {
        if (std::isfinite(v))
            csv.Fixed(v);
        else
            csv.Text(QString());
    };
    for (const auto* list : {&groups, &points}) {
        for (const TrendSeries& s : *list) {
            csv.Text(s.group ? QStringLiteral("Group") : QStringLiteral("Point"))
                .Text(s.name)
                .Int(s.stats.count);
            number(s.stats.mean);
            number(s.stats.sd);
            number(s.stats.min);
            number(s.stats.max);
            // NAN stands for a limit that does not apply, which `number` writes as an empty cell.
            number(s.hasBand && s.band.IsLowerActive() ? s.band.GetLower() : NAN);
            number(s.hasBand && s.band.IsUpperActive() ? s.band.GetUpper() : NAN);
            number(s.stats.cp);
            number(s.stats.cpk);
            number(s.stats.slope);
            if (s.group && s.limits.Valid()) {
                number(s.limits.centre);
                number(s.limits.Lower());
                number(s.limits.Upper());
            } else {
                // Three empty cells replace the centre line and both limits, as points have no
                // control limits here. Without them the signal columns would slide under the wrong
                // headings.
                csv.Text(QString()).Text(QString()).Text(QString());
            }
            csv.Int(s.signallingValues).Text(s.OutOfControlSerial(jobs));
            csv.Text(s.OutOfControl() ? QString::fromLatin1(ControlChart::RuleName(s.OutOfControlRule()))
                                      : QString());
            csv.EndRow();
        }
    }
    return csv;
}
