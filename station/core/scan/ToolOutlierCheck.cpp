/*
 * Flags tool points whose excess thickness stands out from that of the other pairs. A first pass
 * computes and collects the values, the band is then formed from all of them, and a second pass
 * judges each value against it. Flags are gathered in a local list and handed to the tool points
 * in one call at the end.
 */
#include "scan/ToolOutlierCheck.h"

#include "log/LogSink.h"
#include "points/NumberText.h"
#include "points/OutlierBand.h"
#include "points/ScanPairing.h"
#include "points/ScanPointList.h"
#include "scan/ThicknessItem.h"
#include "zel/ZelRuntime.h"

#include <utility>

bool CheckToolOutliers(ScanPointList& tool, const ScanPointList& iml, double sigmaLevel, double filmThickness,
                       LogSink* log, ProgressPresenter* progress) {
    const auto logEntry = [log](const QString& text) {
        if (log)
            log->AddLogEntry(text);
    };
    logEntry(QStringLiteral("** Tool measurement outlier check (based on thickness computation) **"));

    const ScanPairing pairing = PairScanPointsByName(iml, tool);
    if (log)
        log->AddLogEntries(pairing.UnpairedLines());

    // The points change only once the check is through, so a cancelled check leaves them as they were.
    struct Value {
        int tool;
        double excess;
    };
    const int pairs = static_cast<int>(pairing.pairs.size());
    // Both passes share one progress range. With 10 pairs of which 8 are judged, the first ticks 0
    // to 9 and the second 10 to 17, so the range need not be used up.
    ProgressTicker ticker(progress, 2 * pairs);
    std::vector<Value> judged;
    DoubleArray values;
    for (int k = 0; k < pairs; ++k) {
        if (!ticker.Tick(k))
            return false;
        const ScanPairing::Pair& pair = pairing.pairs[size_t(k)];
        ThicknessItem item;
        item.compute(*iml.GetAt(pair.iml), *tool.GetAt(pair.tool), filmThickness);
        if (!item.BothValid())
            continue;
        values.Add(item.excessRounded);
        // The tool index is kept with the value because skipped pairs make positions here differ
        // from those in the pairing.
        judged.push_back({pair.tool, item.excessRounded});
        logEntry(QStringLiteral("Point: %1, extraThickness (rounded) = %2")
                     .arg(tool.GetAt(pair.tool)->name, FormatF(item.excessRounded)));
    }
    const OutlierBand band = OutlierBand::FromValues(values, sigmaLevel);
    logEntry(band.LogLine());
    std::vector<std::pair<int, QString>> flagged; // tool point, reason
    for (size_t k = 0; k < judged.size(); ++k) {
        if (!ticker.Tick(pairs + int(k)))
            return false;
        const Value& v = judged[k];
        if (!band.IsOutlier(v.excess))
            continue;
        const QString& name = tool.GetAt(v.tool)->name;
        flagged.emplace_back(v.tool, band.Reason(name, QStringLiteral("extra thickness"), v.excess));
        logEntry(
            QStringLiteral("OUTLIER Detected:  '%1':  Extra Thickness = %2").arg(name, FormatF(v.excess)));
        logEntry(flagged.back().second);
    }
    // Called with an empty list too, so flags left by an earlier check are cleared.
    tool.setOutliers(flagged);
    return !flagged.empty();
}
