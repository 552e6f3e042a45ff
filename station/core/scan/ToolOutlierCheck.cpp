/*
 * Flags tool points whose thickness stands out from the rest. A first pass over the name pairs
 * gathers the rounded excess of each fully measured pair; the band is built from all of those
 * values, so judging them needs a second pass. Results go into the tool list and the log, and the
 * IML list is only read.
 */
#include "scan/ToolOutlierCheck.h"

#include "log/LogSink.h"
#include "points/NumberText.h"
#include "points/OutlierBand.h"
#include "points/ScanPairing.h"
#include "points/ScanPointList.h"
#include "scan/ThicknessItem.h"

bool CheckToolOutliers(ScanPointList& tool, const ScanPointList& iml, double sigmaLevel, double filmThickness,
                       LogSink* log) {
    const auto logEntry = [log](const QString& text) {
        if (log)
            log->AddLogEntry(text);
    };
    logEntry(QStringLiteral("** Tool measurement outlier check (based on thickness computation) **"));
    // The whole list is cleared, so a tool point with no partner this time does not keep a result
    // from an earlier check.
    for (int i = 0; i < tool.GetSize(); ++i) {
        tool.GetAt(i)->outlier = false;
        tool.GetAt(i)->outlierReason.clear();
    }

    const ScanPairing pairing = PairScanPointsByName(iml, tool);
    if (log)
        log->AddLogEntries(pairing.UnpairedLines());

    struct Value {
        int tool;
        double excess;
    };
    // Keeps the tool list index with each value, because skipped pairs make positions among the
    // values differ from positions among the pairs.
    std::vector<Value> judged;
    DoubleArray values;
    for (const ScanPairing::Pair& pair : pairing.pairs) {
        ThicknessItem item;
        item.compute(*iml.GetAt(pair.iml), *tool.GetAt(pair.tool), filmThickness);
        if (!item.BothValid())
            continue;
        values.Add(item.excessRounded);
        judged.push_back({pair.tool, item.excessRounded});
        logEntry(QStringLiteral("Point: %1, extraThickness (rounded) = %2")
                     .arg(tool.GetAt(pair.tool)->name, FormatF(item.excessRounded)));
    }
    const OutlierBand band = OutlierBand::FromValues(values, sigmaLevel);
    logEntry(band.LogLine());
    bool found = false;
    for (const Value& v : judged) {
        if (!band.IsOutlier(v.excess))
            continue;
        ScanPoint* point = tool.GetAt(v.tool);
        point->outlier = true;
        point->outlierReason = band.Reason(point->name, QStringLiteral("extra thickness"), v.excess);
        found = true;
        logEntry(QStringLiteral("OUTLIER Detected:  '%1':  Extra Thickness = %2")
                     .arg(point->name, FormatF(v.excess)));
        logEntry(point->outlierReason);
    }
    return found;
}
