#include "points/ScanPointList.h"

#include "log/LogSink.h"
#include "points/NumberText.h"
#include "points/OutlierBand.h"
#include "zel/ZelRuntime.h"
#include "zel/ZelText.h"

#include <QSet>
#include <algorithm>
#include <memory>

namespace {

constexpr int kDriveCells = 10;
constexpr int kObservationShortCells = 9;
constexpr int kObservationCells = 20;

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

bool ReadVector(const CsvFieldSplitter& items, int start, Vector& v) {
    Vector read;
    if (!read.SetFromStrings(items.Fields(), start) || !read.IsFinite())
        return false;
    v = read;
    return true;
}

bool IsBlankRow(const CsvFieldSplitter& items) {
    for (QStringView cell : items.Fields())
        if (!cell.trimmed().isEmpty())
            return false;
    return true;
}

// A header or title row: named "name", or no number where the point's numbers belong.
bool IsTitleRow(const CsvFieldSplitter& items) {
    if (StringHelper::NameCompare(items[0], u"name"))
        return true;
    double unused = 0.0;
    for (int i = 1; i < std::min(items.Count(), kDriveCells); ++i)
        if (ReadLeadingDouble(items[i], unused))
            return false;
    return true;
}

bool HasControlCharacter(QStringView text) {
    for (QChar c : text)
        if (c.category() == QChar::Other_Control)
            return true;
    return false;
}

// A cell as a message may quote it: a huge cell is cut.
QString Quoted(QStringView cell) {
    constexpr qsizetype kShown = 24;
    return QLatin1Char('\'') +
           (cell.size() > kShown ? cell.left(kShown).toString() + QStringLiteral("...") : cell.toString()) +
           QLatin1Char('\'');
}

const char* const kDriveCellNames[kDriveCells] = {"name",        "tool X",     "tool Y", "tool Z",
                                                  "IML X",       "IML Y",      "IML Z",  "nominal thickness",
                                                  "lower limit", "upper limit"};

// The point of one drive-file row, or null with the reason when the row gives none.
std::unique_ptr<ScanPoint> DrivePoint(const CsvFieldSplitter& items, QString& why) {
    if (items.Count() < kDriveCells) {
        why = QStringLiteral("%1 fields where 10 are needed").arg(items.Count());
        return nullptr;
    }
    const QStringView name = items[0];
    if (StringHelper::NameCompare(name, u"name")) {
        why = QStringLiteral("a header row");
        return nullptr;
    }
    if (name.trimmed().isEmpty()) {
        why = QStringLiteral("no name");
        return nullptr;
    }
    if (HasControlCharacter(name)) {
        why = QStringLiteral("the name holds a control character");
        return nullptr;
    }
    double v[kDriveCells - 1];
    for (int i = 0; i < kDriveCells - 1; ++i) {
        if (!ReadLeadingDouble(items[i + 1], v[i])) {
            why = QStringLiteral("%1 is not a finite number: %2")
                      .arg(QLatin1String(kDriveCellNames[i + 1]), Quoted(items[i + 1]));
            return nullptr;
        }
    }
    auto point = std::make_unique<ScanPoint>();
    point->name = name.toString();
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
    if (v[7] > v[8]) {
        why = QStringLiteral("lower limit above the upper limit");
        return nullptr;
    }
    point->tolerance = Tolerance(v[7], v[8]);
    return point;
}

std::unique_ptr<ScanPoint> ObservationPoint(const CsvFieldSplitter& items) {
    if (items.Count() < kObservationShortCells)
        return nullptr;
    auto point = std::make_unique<ScanPoint>();
    if (!ReadVector(items, 1, point->nominal) || !ReadVector(items, 4, point->direction) ||
        !ReadLeadingDouble(items[7], point->nominalThickness))
        return nullptr;
    int status = 0;
    point->status = ReadLeadingInt(items[8], status) && status == 1;
    if (point->status && (items.Count() < kObservationCells || !ReadVector(items, 9, point->measured)))
        return nullptr;
    point->name = items[0].toString();
    return point;
}

// The scan measurement row: name and measured point, or an empty row for an unmeasured point.
void WriteMeasurementRow(CsvWriter& row, const ScanPoint& p) {
    if (p.status)
        row.Text(p.name).Coordinates(p.measured);
}

void WriteObservationRow(CsvWriter& row, const ScanPoint& p) {
    p.writeCsvRow(row);
}

} // namespace

bool ScanPointList::loadDriveFile(const QString& path, ReadCounts* counts,
                                  std::vector<RowProblem>* problems) {
    TextFileLineReader lines;
    if (!OpenRows(path, lines))
        return false;
    points.DeleteAll();
    if (problems)
        problems->clear();
    RowCounts seen;
    CsvFieldSplitter cells;
    QStringView line;
    QString why;
    for (int number = 1; lines.Next(line); ++number) {
        cells.Split(line);
        if (std::unique_ptr<ScanPoint> point = DrivePoint(cells, why)) {
            points.Add(point.release());
            ++seen.kept;
            continue;
        }
        ++seen.skipped;
        if (problems && !IsBlankRow(cells) && !IsTitleRow(cells))
            problems->push_back({number, why});
    }
    if (counts)
        *counts = seen;
    return true;
}

QStringList ScanPointList::duplicatedNames() const {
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
    return ReadRows(path, ObservationPoint, counts, WhenUnreadable::Empty);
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
    file.Reserve(qsizetype(points.GetSize()) * 56); // name and three coordinates
    for (const ScanPoint* p : points) {
        WriteMeasurementRow(file, *p);
        file.EndRow();
    }
    return file.SaveToFile(path);
}

bool ScanPointList::saveSurfaceMeasurements(const QString& path, LogSink* log) const {
    const QStringList rows = surfaceRows();
    if (log) {
        log->AddLogEntry(QStringLiteral("Writing surface points to: %1").arg(path));
        log->AddLogEntries(rows);
    }
    return TextFileContainer(rows).SaveToFile(path);
}

bool ScanPointList::checkSubGroups(QStringList& messages) const {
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
    ProgressTicker ticker(progress, 2 * count);
    DoubleArray values;
    for (int i = 0; i < count; ++i) {
        if (!ticker.Tick(i))
            return false;
        const ScanPoint* p = points.GetAt(i);
        if (!p->status)
            continue;
        values.Add(p->error);
        logEntry(QStringLiteral("Point: %1, error = %2").arg(p->name, FormatF(p->error)));
    }
    const OutlierBand band = OutlierBand::FromValues(values, sigmaLevel);
    logEntry(band.LogLine());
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
    for (ScanPoint* p : points) {
        p->outlier = false;
        p->outlierReason.clear();
    }
    for (const auto& [i, reason] : flagged) {
        points.GetAt(i)->outlier = true;
        points.GetAt(i)->outlierReason = reason;
    }
    return !flagged.empty();
}

void ScanPointList::ShareNamesWith(const ScanPointList& other) {
    const int count = std::min(GetSize(), other.GetSize());
    for (int i = 0; i < count; ++i) {
        QString& name = points.GetAt(i)->name;
        const QString& same = other.GetAt(i)->name;
        if (name == same)
            name = same;
    }
}
