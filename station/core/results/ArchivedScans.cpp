/*
 * Loads the drive file once into a local list, then both observation files, and lays the drive
 * rows over each observed list in turn. Both observation files must be loaded before either list
 * is paired, and the first failing step ends the chain, so `error` tells of that step alone. The
 * steps work directly on the caller's lists, so after a false return these can be partly filled or
 * partly overlaid and are not to be used.
 */
#include "results/ArchivedScans.h"

#include "points/ScanPairing.h"
#include "points/ScanPointList.h"
#include "zel/ZelNumbers.h"

namespace {

// `read` fills `list` from `path`; false when it cannot read the file or refused it.
template <class Read>
bool LoadPoints(Read read, const QString& kind, const QString& path, ScanPointList& list, QString& error) {
    if (!read(list, path)) {
        // A file refused for its size says so, with its size and the limit.
        error = list.ReadProblem().isEmpty() ? QStringLiteral("cannot read the %1 %2").arg(kind, path)
                                             : list.ReadProblem();
        return false;
    }
    // A file that reads without trouble but gives no point must fail here: pairing an empty
    // observed list would find nothing unmatched and pass.
    if (list.GetSize() == 0) {
        error = QStringLiteral("no scan point in the %1 %2").arg(kind, path);
        return false;
    }
    return true;
}

bool LoadObservations(const QString& path, ScanPointList& list, QString& error) {
    return LoadPoints([](ScanPointList& l, const QString& p) { return l.loadObservations(p); },
                      QStringLiteral("scan observation file"), path, list, error);
}

// Gives every observed point its drive-file values; false on the first point that does not fit.
bool TakeDriveRows(ScanPointList& observed, const QString& path, const ScanPointList& drive,
                   const QString& drivePath, QString& error) {
    // The observed list takes the pairing's IML side and the drive file its tool side, whichever
    // surface was scanned. Only observed points without a row are refused; drive rows that nobody
    // observed are let through.
    const ScanPairing pairing = PairScanPointsByName(observed, drive);
    if (!pairing.imlOnly.isEmpty()) {
        error = QStringLiteral("point %1 of %2 is not in the drive file %3")
                    .arg(pairing.imlOnly.first(), path, drivePath);
        return false;
    }
    for (const ScanPairing::Pair& pair : pairing.pairs) {
        ScanPoint& point = *observed.GetAt(pair.iml);
        const ScanPoint& row = *drive.GetAt(pair.tool);
        const double off = point.nominal.Distance(row.nominal);
        // Written as a negated `<=` so that a distance that is not a number is refused too. With
        // the limit at 0.001, a point 0.0004 off passes and one 0.002 off fails.
        if (!(off <= ArchivedScans::kNominalMismatch)) {
            error = QStringLiteral("point %1 of %2 lies %3 in from its nominal in the drive file %4")
                        .arg(point.name, path, FixedText(off, 4), drivePath);
            return false;
        }
        // The measured position is not touched. Points are overwritten as the loop goes, so a
        // later mismatch leaves the earlier ones already changed.
        point.nominal = row.nominal;
        point.imlNominal = row.imlNominal;
        point.direction = row.direction;
        point.nominalThickness = row.nominalThickness;
        point.tolerance = row.tolerance;
    }
    return true;
}

} // namespace

bool ArchivedScans::Load(const QString& imlObservations, const QString& toolObservations,
                         const QString& driveFile, ScanPointList& iml, ScanPointList& tool, QString& error) {
    ScanPointList drive;
    if (!LoadPoints([](ScanPointList& l, const QString& p) { return l.loadDriveFile(p); },
                    QStringLiteral("drive file"), driveFile, drive, error))
        return false;
    return LoadObservations(imlObservations, iml, error) && LoadObservations(toolObservations, tool, error) &&
           TakeDriveRows(iml, imlObservations, drive, driveFile, error) &&
           TakeDriveRows(tool, toolObservations, drive, driveFile, error);
}
