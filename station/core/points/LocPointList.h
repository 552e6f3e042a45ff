#pragma once
// The tooling balls of a tool in file order, and their three file forms:
//  A  tool definition (read only): name, X, Y, Z per line, other lines skipped;
//  B  tooling ball measurement file: a header, then 5 fields per point (name, nominal, status)
//     or 19 for a measured point (adds measured, ignore flag, delta, reading, instrument serial
//     number, temperature, quality, time);
//  C  measured centres in the part frame: name, X, Y, Z per measured point, no header.

#include "points/LocPoint.h"
#include "points/PointListFrame.h"

#include <QStringList>

class CsvFieldSplitter;
class LogSink;
class Transform;

// A row of format A: at least four fields whose fields 2 to 4 start with a number. False for any
// other row (titles, comments, blank lines); `name` and `nominal` are then unchanged.
bool ReadToolDefinitionRow(const CsvFieldSplitter& items, QString& name, Vector& nominal);

class LocPointList : public PointListFrame<LocPoint> {
public:
    // Replaces the points by copies (same class, LocPoint::copyFrom) of other's.
    void copyFrom(const LocPointList& other) { CopyFrom(other); }

    // Format A. False when the file cannot be read (the list is then unchanged); otherwise the
    // list holds one point per line with at least four fields whose fields 2 to 4 start with a
    // number, and the result is true even when no line gave a point.
    bool loadNominals(const QString& path, ReadCounts* counts = nullptr);
    // Format B, whole file or nothing (an empty list gives an empty file).
    bool save(const QString& path) const;
    // Format B. Empties the list first; false when the file cannot be read. Rows without a
    // readable nominal, and measured rows without all 19 fields or with an unreadable measured,
    // delta or reading, are dropped. Serial number, temperature, quality and time are not read.
    bool load(const QString& path, ReadCounts* counts = nullptr);
    // Format C with `instrumentToPart` applied to each measured centre. Logs "Writing points to:
    // <path>" and then the rows as one entry before writing.
    bool saveMeasuredInPartFrame(const QString& path, const Transform& instrumentToPart, LogSink* log) const;

    // Distance between the two nominal centres farthest apart; 0.0 with fewer than two points.
    double toolSize() const;
    // Points with status measured.
    int measuredCount() const;
    // Points with status measured that are not left out of the fit.
    int usedInFitCount() const;

    // The rows of format B (header first unless the list is empty) and of format C.
    QStringList measurementRows() const;
    QStringList partFrameRows(const Transform& instrumentToPart) const;
};
