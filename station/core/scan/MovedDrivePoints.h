#pragma once
// A drive file revised after a scan was measured. A point read back from the scan's observation
// file whose drive-file row of the same name now puts it elsewhere was measured at a place the
// drive file no longer names: paired by name with a point measured at the new place, it would
// give the thickness between two places.

#include <QString>
#include <QStringList>
#include <vector>

class ScanPointList;

struct MovedDrivePoint {
    QString name;
    double off = 0; // inches: the larger move of the point's two places
};

// Six-decimal coordinates of one place agree far closer; a moved point does not.
constexpr double kDrivePointMoved = 0.001; // inches

// The points of `observed` (read back from an observation file, in its order) whose drive-file
// row (paired by name as PairScanPointsByName pairs) moved: its tool-surface point, or the place
// its normal line reaches at the observation's nominal thickness (the IML place), lies more than
// kDrivePointMoved from the observation's. A point the drive file does not name is not listed.
std::vector<MovedDrivePoint> PointsMovedInDriveFile(const ScanPointList& observed,
                                                    const ScanPointList& drive);

// "NAME (0.0500 in)" for each point, the first `shown` of them, then "and N more" when there are
// more.
QString MovedDrivePointsText(const std::vector<MovedDrivePoint>& moved, int shown);
