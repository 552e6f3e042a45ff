#pragma once
// The one way the point lists read a CSV file: every physical line is split into its cells and
// handed to a row parser, which makes a point of it or refuses it. What was kept and what was
// skipped is counted, so tools that check files report the same figures the station reads.
// Lines and cells are views, so a row costs no string but the point's own. A file of plain ASCII
// (every file the station writes, and the usual drive file) is split as its bytes: a row parser
// takes either kind of cells, and a line with a quote goes through the CSV splitter as text.

#include "zel/ZelObArray.h"
#include "zel/ZelText.h"

#include <QLatin1StringView>
#include <QString>
#include <QStringView>
#include <memory>
#include <span>
#include <vector>

struct RowCounts {
    int kept = 0;
    int skipped = 0; // rows that gave no point (header, titles and blank lines included)
};

// A row that was skipped although it was meant to be a point: its line number (from 1) and why.
struct RowProblem {
    int line = 0;
    QString reason;
};

// The cells of a line of plain ASCII without a quote, as views of its bytes: every comma
// separates, as CsvFieldSplitter splits such a line.
class AsciiCells {
public:
    // False for a line with a quote, whose cells only CsvFieldSplitter finds; an empty line is one
    // empty cell.
    bool Split(QLatin1StringView line);
    int Count() const { return static_cast<int>(cells.size()); }
    QLatin1StringView operator[](int i) const { return cells[i]; }
    std::span<const QLatin1StringView> Fields() const { return cells; }

private:
    std::vector<QLatin1StringView> cells;
};

// A cell's text as a string of its own.
inline QString CellText(QStringView cell) {
    return cell.toString();
}
inline QString CellText(QLatin1StringView cell) {
    return QString(cell);
}

// Opens `path` for reading its rows within `limit` bytes; false for an empty path or a file that
// cannot be opened or is refused for its size (lines.Read() says which).
inline bool OpenRows(const QString& path, TextFileLineReader& lines, qint64 limit = kTextFileMaxBytes,
                     const ReadObserver& observer = {}) {
    return !path.isEmpty() && lines.Open(path, limit, observer);
}

// Hands `row` (a callable taking the cells, AsciiCells or CsvFieldSplitter, and the line number
// from 1, and returning false to stop) every physical line of an open file in order; a line end
// inside quotes still ends the row, as the station's files never hold one. True when every line
// was handed out and the file read whole; false when `row` stopped, or the reading ended early
// (lines.Read() says why).
template <class Row> bool ForEachRow(TextFileLineReader& lines, Row row) {
    CsvFieldSplitter quoted;
    AsciiCells cells;
    QString text;
    TextFileLineReader::Line line;
    for (int number = 1; lines.Next(line); ++number) {
        if (!line.ascii) {
            quoted.Split(line.text);
            if (!row(quoted, number))
                return false;
        } else if (cells.Split(line.bytes)) {
            if (!row(cells, number))
                return false;
        } else {
            text = QString(line.bytes); // a quoted field may hold commas: the CSV splitter decides
            quoted.Split(text);
            if (!row(quoted, number))
                return false;
        }
    }
    return lines.Read().Ok();
}

// Adds a point for every physical line that `parse` (taking either kind of cells and returning
// std::unique_ptr<Point>, null to skip) accepts, in file order; `counts` (when given) gets the
// kept and skipped rows. False when the reading ended early.
template <class Point, class Parse>
bool AddParsedRows(TextFileLineReader& lines, ZELObArray<Point>& points, Parse parse, RowCounts* counts) {
    RowCounts seen;
    const bool whole = ForEachRow(lines, [&](const auto& cells, int) {
        if (std::unique_ptr<Point> point = parse(cells)) {
            points.Add(point.release());
            ++seen.kept;
        } else {
            ++seen.skipped;
        }
        return true;
    });
    if (counts && whole)
        *counts = seen;
    return whole;
}
