/*
 * Reads and writes tooling ball lists as CSV in two layouts: nominals alone, and measurements,
 * whose rows are longer for a measured ball than for the others. Both loaders pass each row to a
 * parser that returns a point or null, and a null row is skipped, so titles and blank lines need
 * no handling of their own. The column positions are shared by Header, measurementRows and
 * MeasurementPoint, and a change to one must be made in all three.
 */
#include "data/LocPointList.h"

#include "data/LogSink.h"
#include "data/NumberText.h"
#include "data/PointCopies.h"
#include "data/RowReader.h"
#include "zel/ZelText.h"

#include <memory>

namespace {

// Name, three nominal coordinates and status make 5. A measured row adds three measured
// coordinates, the ignore flag, three deltas, three reading values and four record cells: 5 + 3 +
// 1 + 3 + 3 + 4 = 19.
constexpr int kShortFields = 5;
constexpr int kMeasuredFields = 19;

const QStringList& Header() {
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

// Format A: name and a leading number in each of fields 2 to 4; titles, comments and blank
// lines give none.
std::unique_ptr<LocPoint> NominalPoint(const QStringList& items) {
    // Checked before the cells are indexed. Further cells are ignored, so a longer row still gives
    // its nominal.
    if (items.size() < 4)
        return nullptr;
    Vector nominal;
    if (!ReadLeadingDouble(items[1], nominal.x) || !ReadLeadingDouble(items[2], nominal.y) ||
        !ReadLeadingDouble(items[3], nominal.z))
        return nullptr;
    auto point = std::make_unique<LocPoint>();
    point->name = items[0];
    point->nominal = nominal;
    return point;
}

// Format B: the header row fails the nominal; a measured row needs all its fields.
std::unique_ptr<LocPoint> MeasurementPoint(const QStringList& items) {
    if (items.size() < kShortFields)
        return nullptr;
    Vector nominal;
    // Finiteness is tested apart from the parse, so a nan or infinite coordinate rejects the row.
    if (!nominal.SetFromStrings(items, 1) || !nominal.IsFinite())
        return nullptr;
    // An unreadable status counts as 0, which keeps the row as an unmeasured ball instead of
    // losing it.
    int status = 0;
    if (!ReadLeadingInt(items[4], status))
        status = 0;
    auto point = std::make_unique<LocPoint>();
    point->name = items[0];
    point->nominal = nominal;
    point->status = status;
    if (status == LocPoint::kMeasured) {
        if (items.size() < kMeasuredFields)
            return nullptr;
        // Cells 5 to 7 are the measured position, 8 the ignore flag, 9 to 11 the delta and 12 to
        // 14 the reading. One bad number here drops the whole row, its nominal included.
        if (!point->measured.SetFromStrings(items, 5) || !point->delta.SetFromStrings(items, 9) ||
            !point->reading.SetFromStrings(items, 12) || !point->measured.IsFinite() ||
            !point->delta.IsFinite() || !point->reading.IsFinite())
            return nullptr;
        int ignore = 0;
        // Only a 1 takes the ball out of the fit; a blank or unreadable cell leaves it in.
        point->ignoreInFit = ReadLeadingInt(items[8], ignore) && ignore == 1;
    }
    return point;
}

} // namespace

void LocPointList::copyFrom(const LocPointList& other) { CopyPoints(other.points, points); }

bool LocPointList::loadNominals(const QString& path, ReadCounts* counts) {
    TextFileContainer file;
    if (!LoadRows(path, file))
        return false;
    // Cleared only once the file has been read, so a failed load keeps the earlier nominals.
    points.DeleteAll();
    AddParsedRows(file, points, NominalPoint, counts);
    return true;
}

QStringList LocPointList::measurementRows() const {
    QStringList rows;
    // An empty list gives no header row either.
    if (points.IsEmpty())
        return rows;
    rows.append(StringHelper::SetCSVItemsIntoRow(Header()));
    for (const LocPoint* p : points) {
        QStringList items{p->name};
        p->nominal.GetAsStrings(items, false);
        items.append(FormatD(p->status));
        if (p->status == LocPoint::kMeasured) {
            // The cells must follow the order of Header and the positions MeasurementPoint reads.
            p->measured.GetAsStrings(items, false);
            items.append(FormatD(p->ignoreInFit ? 1 : 0));
            p->delta.GetAsStrings(items, false);
            p->reading.GetAsStrings(items, false);
            items.append(p->serialNumber);
            items.append(FormatF(p->temperatureF));
            items.append(FormatF(p->quality));
            items.append(StringHelper::GetStringFromCTime(p->time));
        }
        rows.append(StringHelper::SetCSVItemsIntoRow(items));
    }
    return rows;
}

bool LocPointList::save(const QString& path) const {
    return TextFileContainer(measurementRows()).SaveToFile(path);
}

bool LocPointList::load(const QString& path, ReadCounts* counts) {
    // Unlike loadNominals, this clears before reading: after a failure the list is empty and holds
    // no balls of an earlier file.
    points.DeleteAll();
    TextFileContainer file;
    if (!LoadRows(path, file))
        return false;
    AddParsedRows(file, points, MeasurementPoint, counts);
    return true;
}

QStringList LocPointList::partFrameRows(const Transform& instrumentToPart) const {
    QStringList rows;
    for (const LocPoint* p : points) {
        // Balls ignored in the fit are still written; only those without a measurement are left
        // out.
        if (p->status != LocPoint::kMeasured)
            continue;
        QStringList items{p->name};
        (instrumentToPart * p->measured).GetAsStrings(items, false);
        rows.append(StringHelper::SetCSVItemsIntoRow(items));
    }
    return rows;
}

bool LocPointList::saveMeasuredInPartFrame(const QString& path, const Transform& instrumentToPart,
                                           LogSink* log) const {
    // Built once, so the log shows the same rows the file gets. They are logged before the save,
    // and so appear even if it fails.
    const QStringList rows = partFrameRows(instrumentToPart);
    if (log) {
        log->AddLogEntry(QStringLiteral("Writing points to: %1").arg(path));
        log->AddLogEntries(rows);
    }
    return TextFileContainer(rows).SaveToFile(path);
}

// The largest distance between two nominal positions, whether or not the balls were measured; 0
// when no pair is found.
double LocPointList::toolSize() const {
    VectorArray nominals;
    for (const LocPoint* p : points)
        nominals.push_back(p->nominal);
    int first = 0, second = 0;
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

// Can be less than measuredCount: of five balls with four measured and one of those ignored, that
// gives 4 and this gives 3.
int LocPointList::usedInFitCount() const {
    int count = 0;
    for (const LocPoint* p : points)
        if (p->status == LocPoint::kMeasured && !p->ignoreInFit)
            ++count;
    return count;
}
