/*
 * Turns CSV rows into tooling ball points and back, and derives counts and an extent from the
 * list. Both loaders hand a row parser to ReadRows, which gathers the parsed points aside and
 * swaps them in once the file has been read; a null from the parser skips the row. Format B has
 * one row writer behind both the saved file and the text rows, so their columns agree. The column
 * positions in the header, the parser and the writer must change together.
 */
#include "points/LocPointList.h"

#include "log/LogSink.h"
#include "points/NumberText.h"
#include "zel/ZelCsvWriter.h"
#include "zel/ZelText.h"

#include <memory>

namespace {

// Name, three nominal coordinates and status make 5. A measured row adds 3 measured, 1 flag, 3
// delta, 3 reading and 4 closing fields: 5 + 14 = 19.
constexpr int kShortFields = 5;
constexpr int kMeasuredFields = 19;

const QStringList& Header() {
    // One title per field of a measured row; a short row fills just the first five columns.
    static const QStringList header = {QStringLiteral("// Name"),
                                       QStringLiteral("Nominal X"),
                                       QStringLiteral("Nominal Y"),
                                       QStringLiteral("Nominal Z"),
                                       QStringLiteral("Status (0 none, 1 measured, 2 failed)"),
                                       QStringLiteral("Measured X (inst coord)"),
                                       QStringLiteral("Measured Y (inst coord)"),
                                       QStringLiteral("Measured Z (inst coord)"),
                                       QStringLiteral("Ignore In Fit"),
                                       QStringLiteral("Delta X (inst coord)"),
                                       QStringLiteral("Delta Y (inst coord)"),
                                       QStringLiteral("Delta Z (inst coord)"),
                                       QStringLiteral("Horiz Meas (deg)"),
                                       QStringLiteral("Vert Meas (deg)"),
                                       QStringLiteral("Dist Meas (inches)"),
                                       QStringLiteral("Inst Serial Number"),
                                       QStringLiteral("Temperature (deg F)"),
                                       QStringLiteral("Quality"),
                                       QStringLiteral("Time")};
    return header;
}

// A row's cells come as text (CsvFieldSplitter) or as a plain ASCII file's bytes (AsciiCells); both
// read alike.
template <class Cells> bool ToolDefinitionRow(const Cells& items, QString& name, Vector& nominal) {
    if (items.Count() < 4)
        return false;
    // Parsed into a local, so a row that fails at its third coordinate has not yet touched the
    // caller's values.
    Vector read;
    if (!ReadLeadingDouble(items[1], read.x) || !ReadLeadingDouble(items[2], read.y) ||
        !ReadLeadingDouble(items[3], read.z))
        return false;
    name = CellText(items[0]);
    nominal = read;
    return true;
}

// The point keeps its default status, kNone, so loading a tool definition yields unmeasured
// points.
template <class Cells> std::unique_ptr<LocPoint> NominalPoint(const Cells& items) {
    auto point = std::make_unique<LocPoint>();
    if (!ToolDefinitionRow(items, point->name, point->nominal))
        return nullptr;
    return point;
}

// Format B: the header row fails the nominal; a measured row needs all its fields.
template <class Cells> std::unique_ptr<LocPoint> MeasurementPoint(const Cells& items) {
    if (items.Count() < kShortFields)
        return nullptr;
    Vector nominal;
    if (!nominal.SetFromStrings(items.Fields(), 1) || !nominal.IsFinite())
        return nullptr;
    int status = 0;
    // An unreadable status does not cost the row: the point is kept with its nominal, as not
    // measured.
    if (!ReadLeadingInt(items[4], status))
        status = 0;
    auto point = std::make_unique<LocPoint>();
    point->nominal = nominal;
    point->status = status;
    if (status == LocPoint::kMeasured) {
        if (items.Count() < kMeasuredFields)
            return nullptr;
        // Fields count from 0: 5 to 7 measured, 9 to 11 delta, 12 to 14 reading. Fields 15 to 18
        // have to be present for the count above, but the point keeps its defaults for them.
        if (!point->measured.SetFromStrings(items.Fields(), 5) ||
            !point->delta.SetFromStrings(items.Fields(), 9) ||
            !point->reading.SetFromStrings(items.Fields(), 12) || !point->measured.IsFinite() ||
            !point->delta.IsFinite() || !point->reading.IsFinite())
            return nullptr;
        int ignore = 0;
        // Only the number 1 sets the flag; an unreadable cell or another number leaves the point
        // in the fit and keeps the row.
        point->ignoreInFit = ReadLeadingInt(items[8], ignore) && ignore == 1;
    }
    point->name = CellText(items[0]);
    return point;
}

// Format B's row of one point.
void WriteMeasurementRow(CsvWriter& row, const LocPoint& p) {
    row.Text(p.name).Coordinates(p.nominal).Int(p.status);
    // A point with another status ends after five fields, even if it still holds values from an
    // earlier measurement.
    if (p.status == LocPoint::kMeasured)
        row.Coordinates(p.measured)
            .Int(p.ignoreInFit ? 1 : 0)
            .Coordinates(p.delta)
            .Coordinates(p.reading)
            .Text(p.serialNumber)
            .Fixed(p.temperatureF)
            .Fixed(p.quality)
            .Time(p.time);
}

} // namespace

bool ReadToolDefinitionRow(const CsvFieldSplitter& items, QString& name, Vector& nominal) {
    return ToolDefinitionRow(items, name, nominal);
}

bool LocPointList::loadNominals(const QString& path, ReadCounts* counts) {
    // The generic lambda is needed because ReadRows may pass either kind of cells, and the name of
    // a function template cannot itself be passed as an argument.
    return ReadRows(
        path, [](const auto& cells) { return NominalPoint(cells); }, counts, WhenUnreadable::KeepPoints);
}

QStringList LocPointList::measurementRows() const {
    return HeaderedRows(Header(), WriteMeasurementRow);
}

bool LocPointList::save(const QString& path) const {
    // The length only sizes the reservation: 10 points ask for (10 + 1) * 200 = 2,200, the header
    // counted as a row.
    return HeaderedFile(Header(), 200 /* a measured row's usual length */, WriteMeasurementRow)
        .SaveToFile(path);
}

// Unlike loadNominals, this deletes the old points before opening the file, so a failed load
// cannot leave an earlier file's measurements in the list.
bool LocPointList::load(const QString& path, ReadCounts* counts) {
    return ReadRows(
        path, [](const auto& cells) { return MeasurementPoint(cells); }, counts, WhenUnreadable::Empty);
}

QStringList LocPointList::partFrameRows(const Transform& instrumentToPart) const {
    QStringList rows;
    for (const LocPoint* p : points) {
        // Status alone decides; a measured point that is ignored in the fit is still written.
        if (p->status != LocPoint::kMeasured)
            continue;
        CsvWriter row;
        row.Text(p->name).Coordinates(instrumentToPart * p->measured);
        rows.append(row.ToString());
    }
    return rows;
}

bool LocPointList::saveMeasuredInPartFrame(const QString& path, const Transform& instrumentToPart,
                                           LogSink* log) const {
    const QStringList rows = partFrameRows(instrumentToPart);
    // The log is optional. It gets the same rows as the file, and gets them even if the save then
    // fails.
    if (log) {
        log->AddLogEntry(QStringLiteral("Writing points to: %1").arg(path));
        log->AddLogEntries(rows);
    }
    return TextFileContainer(rows).SaveToFile(path);
}

double LocPointList::toolSize() const {
    VectorArray nominals;
    for (const LocPoint* p : points)
        nominals.push_back(p->nominal);
    int first = 0, second = 0;
    // The call sets two indices into nominals. Centres at x = 0, 3 and 10 on one axis give a size
    // of 10; unmeasured points count too.
    if (!nominals.Find2FarthestPoints(first, second))
        return 0.0;
    return nominals[first].Distance(nominals[second]);
}

int LocPointList::measuredCount() const {
    int count = 0;
    for (const LocPoint* p : points)
        if (p->status == LocPoint::kMeasured)
            ++count;
    return count;
}

int LocPointList::usedInFitCount() const {
    int count = 0;
    // Both conditions are needed: with five points, four measured and one of those ignored, the
    // result is 3, and an ignored point that was never measured changes nothing.
    for (const LocPoint* p : points)
        if (p->status == LocPoint::kMeasured && !p->ignoreInFit)
            ++count;
    return count;
}
