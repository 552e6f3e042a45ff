#include "scan/MovedDrivePoints.h"

#include "points/ScanPairing.h"
#include "points/ScanPointList.h"
#include "zel/ZelNumbers.h"

#include <algorithm>

std::vector<MovedDrivePoint> PointsMovedInDriveFile(const ScanPointList& observed,
                                                    const ScanPointList& drive) {
    std::vector<MovedDrivePoint> moved;
    const ScanPairing pairing = PairScanPointsByName(observed, drive);
    for (const ScanPairing::Pair& pair : pairing.pairs) {
        const ScanPoint& was = *observed.GetAt(pair.iml);
        const ScanPoint& is = *drive.GetAt(pair.tool);
        // The measurement lies on the line from the tool point along the normal; along that line the
        // place is the same whatever the thickness column says, so both take the observation's.
        const double depth = was.nominalThickness;
        const double off =
            std::max(was.nominal.Distance(is.nominal),
                     (was.nominal + was.direction * depth).Distance(is.nominal + is.direction * depth));
        if (!(off <= kDrivePointMoved))
            moved.push_back({was.name, off});
    }
    return moved;
}

QString MovedDrivePointsText(const std::vector<MovedDrivePoint>& moved, int shown) {
    QStringList items;
    for (size_t i = 0; i < moved.size() && int(i) < shown; ++i)
        items << QStringLiteral("%1 (%2 in)").arg(moved[i].name, FixedText(moved[i].off, 4));
    if (int(moved.size()) > shown)
        items << QStringLiteral("and %1 more").arg(moved.size() - size_t(shown));
    return items.join(QStringLiteral(", "));
}
