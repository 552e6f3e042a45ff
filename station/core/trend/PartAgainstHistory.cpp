/*
 * Scores one part against a trend of earlier parts. The history's point and group series are
 * indexed by band key, then the part's items and groups are looked up in them. Both result lists
 * run parallel to the analysis' own lists, so an entry without a match keeps its neutral value
 * instead of being dropped.
 */
#include "trend/PartAgainstHistory.h"

#include "trend/DriveRevisions.h"

#include <QHash>
#include <cmath>
#include <limits>

PartAgainstHistory PartAgainstHistory::Compare(const ThicknessAnalysis& part, const TrendResult& history) {
    PartAgainstHistory c;
    c.parts = int(history.jobs.size());
    if (!history.jobs.empty()) {
        c.firstSerial = history.jobs.front().serial;
        c.lastSerial = history.jobs.back().serial;
    }
    // The hashes hold pointers into `history`, which outlives them in this call. A missing name
    // yields null.
    QHash<QString, const TrendSeries*> points, groups;
    for (const TrendSeries& s : history.points)
        points.insert(TrendBands::BandKey(s.name), &s);
    for (const TrendSeries& s : history.groups)
        groups.insert(TrendBands::BandKey(s.name), &s);

    c.pointScore.assign(size_t(part.items.GetSize()), std::numeric_limits<double>::quiet_NaN());
    for (int i = 0; i < part.items.GetSize(); ++i) {
        const ThicknessItem& item = *part.items.GetAt(i);
        const TrendSeries* s = points.value(TrendBands::BandKey(item.name));
        // An excess of 0.004 against a mean of 0.001 and a deviation of 0.0015 scores 2. A zero
        // deviation leaves NaN, as it cannot be divided by.
        if (item.BothValid() && s && s->stats.sd > 0)
            c.pointScore[size_t(i)] = (item.excessThickness - s->stats.mean) / s->stats.sd;
    }
    c.groupBeyond.assign(size_t(part.groups.GetSize()), 0);
    for (int g = 0; g < part.groups.GetSize(); ++g) {
        const ThicknessGroupItem& group = *part.groups.GetAt(g);
        const TrendSeries* s = groups.value(TrendBands::BandKey(group.name));
        if (!group.HasData() || !s)
            continue;
        const ControlLimits limits = ControlChart::Limits(s->values, {0, int(s->values.size())});
        if (!limits.Valid())
            continue;
        // The report's own group excess, as the trend reads it from every earlier report.
        const double excess = group.thicknesses.Average() - group.nominalThickness;
        c.groupBeyond[size_t(g)] = excess > limits.Upper() ? 1 : excess < limits.Lower() ? -1 : 0;
    }
    return c;
}

QString PartAgainstHistory::BeyondText(int beyond, int parts) {
    if (beyond == 0)
        return {};
    return QStringLiteral("%1 the last %2 parts' control limits")
        .arg(beyond > 0 ? QStringLiteral("above") : QStringLiteral("below"))
        .arg(parts);
}
