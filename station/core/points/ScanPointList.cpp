/*
 * Turns drive files and observation files into scan points, writes the points out as rows or
 * files, and runs the checks for duplicate names, unmeasured sub-groups and outliers. The two load
 * methods get each line as cells and pass it to DrivePoint or ObservationPoint, which return a
 * point or null. Rows built for callers and rows saved to files go through the same write
 * functions, so both hold the same cells. The drive file load and the outlier check collect their
 * results aside and change the list only at the end. The other checks only read the points.
 */
#include "points/ScanPointList.h"

#include "log/LogSink.h"
#include "points/LoadProgress.h"
#include "points/NumberText.h"
#include "points/OutlierBand.h"
#include "zel/ZelRuntime.h"
#include "zel/ZelText.h"

#include <QSet>
#include <algorithm>
#include <memory>

namespace {

constexpr int kDriveCells = 10;
// An unmeasured point needs nine cells, up to and including its status; a measured one needs the
// full row.
constexpr int kObservationShortCells = 9;
constexpr int kObservationCells = 20;

// The column order is also the order of the indices in ObservationPoint: name 0, nominal 1-3,
// direction 4-6, thickness 7, status 8, measured 9-11. Moving a column means changing that
// function too.
const QStringList& ObservationHeader() {
    static const QStringList header = {QStringLiteral("// Name"),
                                       QStringLiteral("Nominal X"),
                                       QStringLiteral("Nominal Y"),
                                       QStringLiteral("Nominal Z"),
                                       QStringLiteral("Nominal dX"),
                                       QStringLiteral("Nominal dY"),
                                       QStringLiteral("Nominal dZ"),
                                       QStringLiteral("Nominal Thickness"),
                                       QStringLiteral("Status (0 none, 1 measured)"),
                                       QStringLiteral("Measured X"),
                                       QStringLiteral("Measured Y"),
                                       QStringLiteral("Measured Z"),
                                       QStringLiteral("Error (along axis)"),
                                       QStringLiteral("Horiz Meas (deg)"),
                                       QStringLiteral("Vert Meas (deg)"),
                                       QStringLiteral("Dist Meas (inches)"),
                                       QStringLiteral("Inst Serial Number"),
                                       QStringLiteral("Temperature (deg F)"),
                                       QStringLiteral("Quality"),
                                       QStringLiteral("Time")};
    return header;
}

// A row's cells come as text (CsvFieldSplitter) or as a plain ASCII file's bytes (AsciiCells); each
// check below reads both alike, so a row gives the same point, or the same reason, either way.

template <class Cells> bool ReadVector(const Cells& items, int start, Vector& v) {
    // Read into a local first, so v keeps its old value when a cell is unreadable or not finite.
    Vector read;
    if (!read.SetFromStrings(items.Fields(), start) || !read.IsFinite())
        return false;
    v = read;
    return true;
}

// A line of separators and blanks such as " , ," counts as blank too, not only an empty one.
template <class Cells> bool IsBlankRow(const Cells& items) {
    for (const auto cell : items.Fields())
        if (!cell.trimmed().isEmpty())
            return false;
    return true;
}

// A header or title row: named "name", or no number where the point's numbers belong.
template <class Cells> bool IsTitleRow(const Cells& items) {
    if (StringHelper::NameCompare(CellText(items[0]), u"name"))
        return true;
    double unused = 0.0;
    // The name cell is left out, so digits in a name do not count as a number. The smaller bound
    // keeps short rows in range: "A12,1.5" has a number and is no title, while a lone "A12" has
    // none and passes as one.
    for (int i = 1; i < std::min(items.Count(), kDriveCells); ++i)
        if (ReadLeadingDouble(items[i], unused))
            return false;
    return true;
}

bool HasControlCharacter(QStringView text) {
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // ASCII is decided by value alone; the Unicode category is looked up only for other
        // characters, which catches controls such as U+0085.
        if (u < 0x80 ? u < 0x20 || u == 0x7F : c.category() == QChar::Other_Control)
            return true; // the ASCII controls are 0x00-0x1F and 0x7F
    }
    return false;
}

// A cell as a message may quote it: a huge cell is cut.
template <class View> QString Quoted(View cell) {
    // A cell of 30 characters is shown as its first 24 followed by three dots; one of exactly 24
    // is shown whole.
    constexpr qsizetype kShown = 24;
    return QLatin1Char('\'') +
           (cell.size() > kShown ? CellText(cell.left(kShown)) + QStringLiteral("...") : CellText(cell)) +
           QLatin1Char('\'');
}

// Indexed by cell, so the entry for number v[i] in DrivePoint is i + 1.
const char* const kDriveCellNames[kDriveCells] = {"name",        "tool X",     "tool Y", "tool Z",
                                                  "IML X",       "IML Y",      "IML Z",  "nominal thickness",
                                                  "lower limit", "upper limit"};

// The point of one drive-file row, or null with the reason when the row gives none.
template <class Cells> std::unique_ptr<ScanPoint> DrivePoint(const Cells& items, QString& why) {
    // This must come first, as the code below reads cells 0 to 9 without checking again. The first
    // test that fails gives the reason, and every null return sets one, because the caller reuses
    // the same string from row to row.
    if (items.Count() < kDriveCells) {
        why = QStringLiteral("%1 fields where 10 are needed").arg(items.Count());
        return nullptr;
    }
    QString name = CellText(items[0]);
    if (StringHelper::NameCompare(name, u"name")) {
        why = QStringLiteral("a header row");
        return nullptr;
    }
    // Blanks are trimmed for the test only; the point keeps its name as the file has it.
    if (QStringView(name).trimmed().isEmpty()) {
        why = QStringLiteral("no name");
        return nullptr;
    }
    if (HasControlCharacter(name)) {
        why = QStringLiteral("the name holds a control character");
        return nullptr;
    }
    // v[i] is cell i + 1: 0-2 tool point, 3-5 IML point, 6 thickness, 7 and 8 the limits. The row
    // "A12,0,0,0,0,0,0.25,0.25,-0.01,0.01" gives nominal (0,0,0), IML nominal (0,0,0.25),
    // direction (0,0,1), thickness 0.25 and a band from -0.01 to 0.01.
    double v[kDriveCells - 1];
    for (int i = 0; i < kDriveCells - 1; ++i) {
        if (!ReadLeadingDouble(items[i + 1], v[i])) {
            why = QStringLiteral("%1 is not a finite number: %2")
                      .arg(QLatin1String(kDriveCellNames[i + 1]), Quoted(items[i + 1]));
            return nullptr;
        }
    }
    std::unique_ptr<ScanPoint> point(new ScanPoint); // every member has its initial value
    point->name = std::move(name);
    point->nominal = Vector(v[0], v[1], v[2]);
    point->imlNominal = Vector(v[3], v[4], v[5]);
    point->direction = point->imlNominal - point->nominal;
    if (!point->direction.Normalize() || !point->direction.IsFinite()) {
        why = QStringLiteral("no normal: the tool and IML points coincide or are out of range");
        return nullptr;
    }
    point->nominalThickness = v[6];
    if (v[6] < 0.0) {
        why = QStringLiteral("negative nominal thickness");
        return nullptr;
    }
    // Equal limits pass, giving a band of no width.
    if (v[7] > v[8]) {
        why = QStringLiteral("lower limit above the upper limit");
        return nullptr;
    }
    point->tolerance = Tolerance(v[7], v[8]);
    return point;
}

template <class Cells> std::unique_ptr<ScanPoint> ObservationPoint(const Cells& items) {
    if (items.Count() < kObservationShortCells)
        return nullptr;
    auto point = std::make_unique<ScanPoint>();
    if (!ReadVector(items, 1, point->nominal) || !ReadVector(items, 4, point->direction) ||
        !ReadLeadingDouble(items[7], point->nominalThickness))
        return nullptr;
    int status = 0;
    // Any other status, even an unreadable one, does not reject the row: the point is kept as
    // unmeasured and its later cells are not looked at.
    point->status = ReadLeadingInt(items[8], status) && status == 1;
    if (point->status && (items.Count() < kObservationCells || !ReadVector(items, 9, point->measured)))
        return nullptr;
    point->name = CellText(items[0]);
    return point;
}

// Why a drive file that was there gave no list: its size, or the operator stopped its load; empty
// when it could not be read.
QString DriveFileRefusal(const QString& path, const BoundedRead& read, const DriveFileLimits& limits) {
    switch (read.result) {
    case BoundedRead::Result::TooLarge:
        return DriveFileTooManyBytesText(path, read, limits);
    case BoundedRead::Result::Stopped:
        return DriveFileLoadStoppedText(path);
    default:
        return {};
    }
}

// The scan measurement row: name and measured point, or an empty row for an unmeasured point.
void WriteMeasurementRow(CsvWriter& row, const ScanPoint& p) {
    // An unmeasured point adds no cell, but the caller still ends the row or appends its text,
    // which yields the empty line.
    if (p.status)
        row.Text(p.name).Coordinates(p.measured);
}

void WriteObservationRow(CsvWriter& row, const ScanPoint& p) {
    p.writeCsvRow(row);
}

} // namespace

QString DriveFileLoadStoppedText(const QString& path) {
    return QStringLiteral("Loading the drive file %1 was stopped.").arg(path);
}

bool ScanPointList::loadDriveFile(const QString& path, ReadCounts* counts, std::vector<RowProblem>* problems,
                                  const DriveFileLoad& load) {
    // Cleared first, so a load that succeeds does not leave the message of an earlier failure
    // behind.
    readProblem.clear();
    LoadProgress* const progress = load.progress;
    qint64 rowsRead = 0; // line ends come in the pieces read, a little ahead of the rows taken
    ReadObserver observer;
    // Without a progress object the observer stays empty. The lambda holds rowsRead by reference,
    // so that counter has to live as long as the reader that calls it.
    if (progress)
        observer = [&](QByteArrayView piece, qint64 read, qint64 size) {
            rowsRead += CountLineFeeds(piece);
            return progress->Reading(rowsRead, read, size);
        };
    TextFileLineReader lines;
    if (!OpenRows(path, lines, load.limits.Bytes(), observer)) {
        readProblem = DriveFileRefusal(path, lines.Read(), load.limits);
        return false;
    }
    // The points are made aside, so that a file refused half way leaves the list as it was.
    ZELObArray<ScanPoint> read;
    std::vector<RowProblem> skipped;
    RowCounts seen;
    QString why;
    bool tooManyRows = false;
    int number = 0; // the rows taken so far
    const bool whole = ForEachRow(lines, [&](const auto& cells, int line) {
        number = line;
        // A file with exactly the permitted number of rows still loads; the first row beyond it
        // stops the loop. Header, title and blank lines count as rows here.
        if (double(number) > load.limits.rows) {
            tooManyRows = true;
            return false;
        }
        if (std::unique_ptr<ScanPoint> point = DrivePoint(cells, why)) {
            read.Add(point.release());
            ++seen.kept;
        } else {
            ++seen.skipped;
            // Every refused row is counted, but only those meant as points are listed. A header, a
            // blank line, three good rows and "A12,1,2" give 3 kept, 3 skipped and one problem.
            if (problems && !IsBlankRow(cells) && !IsTitleRow(cells))
                skipped.push_back({number, why});
        }
        return true;
    });
    if (!whole) {
        // Beyond the rows a part can have the file is only counted, so that the refusal gives its
        // size; a device or a pipe that goes on meets the byte limit meanwhile.
        const qsizetype rows = tooManyRows ? number + lines.SkipRest() : number;
        readProblem = tooManyRows && lines.Read().Ok() ? DriveFileTooManyRowsText(path, rows, load.limits)
                                                       : DriveFileRefusal(path, lines.Read(), load.limits);
        return false;
    }
    // Nothing below can fail, so the list, `problems` and `counts` change together or not at all.
    points.Swap(read); // the old points go with `read`
    if (problems)
        *problems = std::move(skipped);
    if (counts)
        *counts = seen;
    return true;
}

QStringList ScanPointList::duplicatedNames() const {
    // Two sets are needed: one finds the repeat, the other keeps a third occurrence from being
    // listed again. "A1", "a1 ", "A1" gives the single entry "a1 ", spelled as at its second
    // occurrence.
    QSet<QString> seen, reported;
    QStringList duplicated;
    for (const ScanPoint* p : points) {
        const QString key = p->name.trimmed().toCaseFolded();
        if (!seen.contains(key)) {
            seen.insert(key);
        } else if (!reported.contains(key)) {
            reported.insert(key);
            duplicated << p->name;
        }
    }
    return duplicated;
}

bool ScanPointList::loadObservations(const QString& path, ReadCounts* counts) {
    // The lambda lets ObservationPoint, a template, be called with either kind of cells. It gives
    // no reason for a refusal, so skipped rows show only in the counts.
    return ReadRows(
        path, [](const auto& cells) { return ObservationPoint(cells); }, counts, WhenUnreadable::Empty);
}

QStringList ScanPointList::observationRows() const {
    return HeaderedRows(ObservationHeader(), WriteObservationRow);
}

QStringList ScanPointList::measurementRows() const {
    QStringList rows;
    rows.reserve(points.GetSize());
    for (const ScanPoint* p : points) {
        CsvWriter row;
        WriteMeasurementRow(row, *p);
        rows.append(row.ToString());
    }
    return rows;
}

QStringList ScanPointList::surfaceRows() const {
    QStringList rows;
    for (const ScanPoint* p : points) {
        if (!p->status)
            continue;
        CsvWriter row;
        WriteMeasurementRow(row, *p);
        rows.append(row.ToString());
    }
    return rows;
}

bool ScanPointList::saveObservations(const QString& path) const {
    return HeaderedFile(ObservationHeader(), 200 /* a measured row's usual length */, WriteObservationRow)
        .SaveToFile(path);
}
bool ScanPointList::saveMeasurements(const QString& path) const {
    CsvWriter file;
    // Widened before multiplying: at 56 characters each, 40 million points come to 2.24 billion,
    // more than an int holds.
    file.Reserve(qsizetype(points.GetSize()) * 56); // name and three coordinates
    for (const ScanPoint* p : points) {
        WriteMeasurementRow(file, *p);
        file.EndRow();
    }
    return file.SaveToFile(path);
}

bool ScanPointList::saveSurfaceMeasurements(const QString& path, LogSink* log) const {
    // Built once, so the log shows exactly the lines that are written. Logging comes before
    // saving, so the entries are there even when the save fails.
    const QStringList rows = surfaceRows();
    if (log) {
        log->AddLogEntry(QStringLiteral("Writing surface points to: %1").arg(path));
        log->AddLogEntries(rows);
    }
    return TextFileContainer(rows).SaveToFile(path);
}

bool ScanPointList::checkSubGroups(QStringList& messages) const {
    // The measured groups are gathered in a pass of their own, because the measured point may
    // stand after the unmeasured one. With A12 unmeasured and A13 measured, group A1 is covered;
    // with B11 and B12 both unmeasured, B1 is reported twice.
    QSet<QString> measuredGroups;
    for (const ScanPoint* p : points)
        if (p->status)
            measuredGroups.insert(p->subGroup().toCaseFolded());
    bool missing = false;
    for (const ScanPoint* p : points) {
        const QString group = p->subGroup();
        if (p->status || group.isEmpty() || measuredGroups.contains(group.toCaseFolded()))
            continue;
        messages << QStringLiteral("No points measured for sub-group '%1'").arg(group);
        missing = true;
    }
    return missing;
}

bool ScanPointList::checkImlOutliers(double sigmaLevel, LogSink* log, ProgressPresenter* progress) {
    const auto logEntry = [log](const QString& text) {
        if (log)
            log->AddLogEntry(text);
    };
    logEntry(QStringLiteral("** IML measurement outlier check (based on distance to nominal) **"));
    // The points change only once the check is through, so a cancelled check leaves them as they were.
    const int count = points.GetSize();
    // Both passes share one scale: the first ticks 0 to count - 1, the second count to 2 * count -
    // 1.
    ProgressTicker ticker(progress, 2 * count);
    DoubleArray values;
    for (int i = 0; i < count; ++i) {
        if (!ticker.Tick(i))
            return false;
        const ScanPoint* p = points.GetAt(i);
        // An unmeasured point still has its initial error of 0.0, which would distort the band if
        // it were added.
        if (!p->status)
            continue;
        values.Add(p->error);
        logEntry(QStringLiteral("Point: %1, error = %2").arg(p->name, FormatF(p->error)));
    }
    const OutlierBand band = OutlierBand::FromValues(values, sigmaLevel);
    logEntry(band.LogLine());
    // The band needs all values, so outliers are found in a second pass and kept as list indices
    // until the verdict is set.
    std::vector<std::pair<int, QString>> flagged; // point, reason
    for (int i = 0; i < count; ++i) {
        if (!ticker.Tick(count + i))
            return false;
        const ScanPoint* p = points.GetAt(i);
        if (!p->status || !band.IsOutlier(p->error))
            continue;
        flagged.emplace_back(i, band.Reason(p->name, QStringLiteral("distance to nominal"), p->error));
        logEntry(QStringLiteral("OUTLIER Detected:  '%1':  Error = %2").arg(p->name, FormatF(p->error)));
        logEntry(flagged.back().second);
    }
    // Reached only when neither pass was cancelled. Entries logged before a cancel remain in the
    // log.
    setOutliers(flagged);
    return !flagged.empty();
}

void ScanPointList::setOutliers(const std::vector<std::pair<int, QString>>& flagged) {
    // Flags are cleared on all points, measured or not, so no verdict of an earlier check remains.
    // The indices in `flagged` must come from this list as it now stands.
    for (ScanPoint* p : points) {
        p->outlier = false;
        p->outlierReason.clear();
    }
    for (const auto& [i, reason] : flagged) {
        points.GetAt(i)->outlier = true;
        points.GetAt(i)->outlierReason = reason;
    }
}

void ScanPointList::ShareNamesWith(const ScanPointList& other) {
    const int count = std::min(GetSize(), other.GetSize());
    for (int i = 0; i < count; ++i) {
        QString& name = points.GetAt(i)->name;
        // QString shares its text between copies, so assigning an equal string drops this point's
        // own buffer and refers to the other's. The comparison is exact: a name that differs in
        // case or blanks is left alone.
        const QString& same = other.GetAt(i)->name;
        if (name == same)
            name = same;
    }
}
