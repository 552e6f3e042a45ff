#pragma once
// One part's thickness against the recent history of its template: each point's excess measured
// in standard deviations of that point over the last parts, and each group's excess against
// control limits from those parts' group values (ControlChart, all of them as the baseline). The
// results step shows it while the operator still has the part on the tool.

#include "results/ThicknessAnalysis.h"
#include "trend/TrendAnalysis.h"

#include <QString>
#include <vector>

struct PartAgainstHistory {
    static constexpr int kRecentParts = 20;

    int parts = 0;                   // earlier parts compared with
    QString firstSerial, lastSerial; // of those parts
    std::vector<double> pointScore;  // per analysis item: (excess - mean) / sd; NaN without history
    // Per analysis group: +1 above the upper control limit, -1 below the lower, 0 within or
    // without history or data.
    std::vector<int> groupBeyond;

    // `history` is the trend of the template's last parts without this one.
    static PartAgainstHistory Compare(const ThicknessAnalysis& part, const TrendResult& history);
    // "above the last 20 parts' control limits" and the like; empty within them.
    static QString BeyondText(int beyond, int parts);
};
