#pragma once
// The one way the point lists read a CSV file: every physical line is split into its cells and
// handed to a row parser, which makes a point of it or refuses it. What was kept and what was
// skipped is counted, so tools that check files report the same figures the station reads.
// Lines and cells are views, so a row costs no string but the point's own.

#include "zel/ZelObArray.h"
#include "zel/ZelText.h"

#include <QString>
#include <QStringView>
#include <memory>

struct RowCounts {
    int kept = 0;
    int skipped = 0; // rows that gave no point (header, titles and blank lines included)
};

// A row that was skipped although it was meant to be a point: its line number (from 1) and why.
struct RowProblem {
    int line = 0;
    QString reason;
};

// Opens `path` for reading its rows; false for an empty path or a file that cannot be read.
inline bool OpenRows(const QString& path, TextFileLineReader& lines) {
    return !path.isEmpty() && lines.Open(path);
}

// Adds a point for every physical line (a line end inside quotes still ends the row, as the
// station's files never hold one) that `parse` (const CsvFieldSplitter& -> std::unique_ptr<Point>,
// null to skip) accepts, in file order; `counts` (when given) gets the kept and skipped rows.
template <class Point, class Parse>
void AddParsedRows(TextFileLineReader& lines, ZELObArray<Point>& points, Parse parse, RowCounts* counts) {
    RowCounts seen;
    CsvFieldSplitter cells;
    QStringView line;
    while (lines.Next(line)) {
        cells.Split(line);
        if (std::unique_ptr<Point> point = parse(cells)) {
            points.Add(point.release());
            ++seen.kept;
        } else {
            ++seen.skipped;
        }
    }
    if (counts)
        *counts = seen;
}
