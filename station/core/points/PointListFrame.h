#pragma once
// What the tooling ball list and the scan point list share: an owning list of points in file
// order, read from a CSV file one row at a time and written as a header followed by one row per
// point. Each list adds its own file forms on top.

#include "points/PointCopies.h"
#include "points/RowReader.h"
#include "zel/ZelCsvWriter.h"
#include "zel/ZelObArray.h"
#include "zel/ZelText.h"

#include <QStringList>

template <class Point> class PointListFrame {
public:
    // What a reader kept and skipped, for tools that check files.
    using ReadCounts = RowCounts;

    PointListFrame() = default;
    virtual ~PointListFrame() = default;
    PointListFrame(const PointListFrame&) = delete;
    PointListFrame& operator=(const PointListFrame&) = delete;

    int GetSize() const { return points.GetSize(); }
    Point* GetAt(int i) const { return points.GetAt(i); }
    void Add(Point* point) { points.Add(point); }
    // Deletes the point at `i`; the points after it move up one place.
    void RemoveAt(int i) { points.RemoveAt(i); }
    void clear() { points.DeleteAll(); }
    // Why the last load gave no list although its file was there: the file was refused for its
    // size (both named) or, a drive file's, its load was stopped. Empty after a load that read its
    // file or found none to read.
    const QString& ReadProblem() const { return readProblem; }

protected:
    // Whether a file that cannot be read leaves the list as it was or empty.
    enum class WhenUnreadable { KeepPoints, Empty };

    // Replaces the list by the points `parse` (the row's cells, AsciiCells or CsvFieldSplitter ->
    // std::unique_ptr<Point>, null to skip) makes of the rows of `path`; false when the file cannot
    // be read or is refused for its size (ReadProblem).
    template <class Parse>
    bool ReadRows(const QString& path, Parse parse, RowCounts* counts, WhenUnreadable unreadable) {
        if (unreadable == WhenUnreadable::Empty)
            points.DeleteAll();
        readProblem.clear();
        TextFileLineReader lines;
        ZELObArray<Point> read; // aside, so that a file that ends its reading early changes nothing
        if (!OpenRows(path, lines) || !AddParsedRows(lines, read, parse, counts)) {
            readProblem = lines.Refusal(path);
            return false;
        }
        points.Swap(read); // the old points go with `read`
        return true;
    }

    // The file's bytes: `header` first unless the list is empty, then each point's row as
    // `writeRow` (CsvWriter&, const Point&) writes it; `rowLength` is a row's usual length.
    template <class WriteRow>
    CsvWriter HeaderedFile(const QStringList& header, qsizetype rowLength, WriteRow writeRow) const {
        CsvWriter file;
        if (points.IsEmpty())
            return file;
        file.Reserve(qsizetype(points.GetSize() + 1) * rowLength);
        file.Texts(header).EndRow();
        for (const Point* p : points) {
            writeRow(file, *p);
            file.EndRow();
        }
        return file;
    }

    // The same rows as texts, for the log and the checks.
    template <class WriteRow> QStringList HeaderedRows(const QStringList& header, WriteRow writeRow) const {
        QStringList rows;
        if (points.IsEmpty())
            return rows;
        rows.reserve(points.GetSize() + 1);
        rows.append(StringHelper::SetCSVItemsIntoRow(header));
        for (const Point* p : points) {
            CsvWriter row;
            writeRow(row, *p);
            rows.append(row.ToString());
        }
        return rows;
    }

    // Replaces the points by copies (same class) of other's.
    void CopyFrom(const PointListFrame& other) { CopyPoints(other.points, points); }

    ZELObArray<Point> points;
    QString readProblem;
};
