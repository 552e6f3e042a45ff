#pragma once
// The surface scan points of a part in drive-file row order, and their file forms:
//  drive file (read): name, tool point X Y Z, IML point X Y Z, nominal thickness, the two limits
//    of the tolerance band; cells beyond the tenth are ignored;
//  scan observation file: a 20-cell header, then ScanPoint::toCsvRow per point;
//  scan measurement file: name and measured X Y Z per point, an empty line for an unmeasured
//    point, so that line i always belongs to point i;
//  surface measurement file (for the analysis application): name and measured X Y Z per
//    measured point only.
// Index i of the IML scan's list and of the tool scan's list is the same drive-file row.

#include "points/DriveFileLimits.h"
#include "points/PointListFrame.h"
#include "points/ScanPoint.h"

#include <QStringList>
#include <utility>
#include <vector>

class LoadProgress;
class LogSink;
class ProgressPresenter;

// How a drive file is loaded: the limits it must keep within, and whom to tell how far the load
// got (none: nobody; a load told to stop fails and leaves the list as it was).
struct DriveFileLoad {
    DriveFileLimits limits;
    LoadProgress* progress = nullptr;
};

// "Loading the drive file <path> was stopped."
QString DriveFileLoadStoppedText(const QString& path);

class ScanPointList : public PointListFrame<ScanPoint> {
public:
    // Replaces the points by copies (same class) of other's.
    void copyFrom(const ScanPointList& other) { CopyFrom(other); }

    // False when the file cannot be read, when it is beyond `load`'s limits (a regular file by its
    // size before it is read, any file by its rows and, a device or a pipe, by the bytes read) or
    // when its load was stopped; the list and `problems` are then unchanged and ReadProblem() says
    // why (empty for a file that cannot be read). Otherwise the list holds one point per valid
    // row and the result is true even with none. A row is valid when
    // it has at least 10 cells, is not the header (first cell "name"), its name is not empty and
    // holds no control character, its cells 2 to 10 start with finite numbers, its tool and IML
    // points differ (the normal needs a length), its nominal thickness is not negative and its
    // lower limit is not above its upper one. A row of 8 or 9 cells lacks its tolerance band, so
    // such a point could never be out of tolerance: it is skipped. `problems` gets every skipped
    // row but blank lines and title rows (a first cell "name", or no number in cells 2 to 10).
    bool loadDriveFile(const QString& path, ReadCounts* counts = nullptr,
                       std::vector<RowProblem>* problems = nullptr, const DriveFileLoad& load = {});
    // Each point named as `other`'s point of the same row takes that point's name text, so two
    // lists of one drive file hold each name once; nothing read or written changes.
    void ShareNamesWith(const ScanPointList& other);
    // Names that more than one point carries (compared as names are everywhere: without case and
    // surrounding blanks), each once, in list order.
    QStringList duplicatedNames() const;
    // Empties the list first, also when the file cannot be read (false). A line is read when it
    // has at least 9 cells, its nominal, direction and thickness read as finite numbers, and, when
    // its status cell reads 1, it has at least 20 cells and a readable measured point. Only name,
    // nominal, direction, thickness, status and measured come back.
    bool loadObservations(const QString& path, ReadCounts* counts = nullptr);

    bool saveObservations(const QString& path) const; // whole file or nothing
    bool saveMeasurements(const QString& path) const; // whole file or nothing
    // Logs "Writing surface points to: <path>" and then every line as one entry, then writes.
    bool saveSurfaceMeasurements(const QString& path, LogSink* log) const;

    // Missing critical data: for every unmeasured point with a non-empty sub-group (its name
    // without the last character) of which no point is measured, "No points measured for
    // sub-group '<sub-group>'" is appended, once per such unmeasured point. Sub-groups compare
    // without regard to letter case. True when a line was appended.
    bool checkSubGroups(QStringList& messages) const;
    // The IML scan's outlier check by each measured point's error (deviation from the nominal
    // surface): clears every point's outlier flag, then flags the measured points whose error
    // lies outside the band of OutlierBand at `sigmaLevel`. Logs the check's header, each value,
    // the band and each outlier as entries of their own, each outlier also with its reason
    // (`outlierReason`, which the check sets for each point it flags). True when a point was flagged.
    // `progress` hears of every point; when it asks to cancel, the check stops with every point as
    // it was (false).
    bool checkImlOutliers(double sigmaLevel, LogSink* log, ProgressPresenter* progress = nullptr);
    // Clears every point's outlier flag and reason, then flags each point of `flagged` (index,
    // reason): how a check that went through sets its verdict at once.
    void setOutliers(const std::vector<std::pair<int, QString>>& flagged);

    QStringList observationRows() const; // header first unless the list is empty
    QStringList measurementRows() const;
    QStringList surfaceRows() const;
};
