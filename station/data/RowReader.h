#pragma once
// The one way the point lists read a CSV file: every physical line is split into its cells and
// handed to a row parser, which makes a point of it or refuses it. What was kept and what was
// skipped is counted, so tools that check files report the same figures the station reads.

#include "zel/ZelObArray.h"
#include "zel/ZelText.h"

#include <QString>
#include <QStringList>
#include <memory>

struct RowCounts {
    int kept = 0;
    int skipped = 0; // rows that gave no point (header, titles and blank lines included)
};

// The physical lines of `path` (a line end inside quotes still ends the row, as the station's
// files never hold one). False for an empty path or a file that cannot be read.
inline bool LoadRows(const QString& path, TextFileContainer& file) {
    return !path.isEmpty() && file.LoadFromFile(path, TextFileContainer::LineMode::Physical);
}

// Adds a point for every row that `parse` (cells -> std::unique_ptr<Point>, null to skip)
// accepts, in file order; `counts` (when given) gets the kept and skipped rows.
template <class Point, class Parse>
void AddParsedRows(TextFileContainer& file, ZELObArray<Point>& points, Parse parse, RowCounts* counts) {
    RowCounts seen;
    QString line;
    QStringList cells;
    while (file.GetNextLine(line)) {
        cells.clear();
        StringHelper::GetCSVItems(line, cells);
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
