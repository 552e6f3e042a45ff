#include "data/LocPointList.h"

#include "data/LogSink.h"
#include "data/NumberText.h"
#include "data/PointCopies.h"
#include "zel/ZelText.h"

#include <memory>

namespace {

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

bool ReadFile(const QString& path, TextFileContainer& file) {
    return !path.isEmpty() && file.LoadFromFile(path, TextFileContainer::LineMode::Physical);
}

} // namespace

void LocPointList::copyFrom(const LocPointList& other) { CopyPoints(other.points, points); }

bool LocPointList::loadNominals(const QString& path) {
    TextFileContainer file;
    if (!ReadFile(path, file))
        return false;
    points.DeleteAll();
    QString line;
    QStringList items;
    while (file.GetNextLine(line)) {
        items.clear();
        if (StringHelper::GetCSVItems(line, items) < 4)
            continue;
        Vector nominal;
        if (!ReadLeadingDouble(items[1], nominal.x) || !ReadLeadingDouble(items[2], nominal.y) ||
            !ReadLeadingDouble(items[3], nominal.z))
            continue; // titles, comments and blank lines
        auto* point = new LocPoint;
        point->name = items[0];
        point->nominal = nominal;
        points.Add(point);
    }
    return true;
}

QStringList LocPointList::measurementRows() const {
    QStringList rows;
    if (points.IsEmpty())
        return rows;
    rows.append(StringHelper::SetCSVItemsIntoRow(Header()));
    for (const LocPoint* p : points) {
        QStringList items{p->name};
        p->nominal.GetAsStrings(items, false);
        items.append(FormatD(p->status));
        if (p->status == LocPoint::kMeasured) {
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

bool LocPointList::load(const QString& path) {
    points.DeleteAll();
    TextFileContainer file;
    if (!ReadFile(path, file))
        return false;
    QString line;
    QStringList items;
    while (file.GetNextLine(line)) {
        items.clear();
        if (StringHelper::GetCSVItems(line, items) < kShortFields)
            continue;
        Vector nominal;
        if (!nominal.SetFromStrings(items, 1) || !nominal.IsFinite())
            continue; // the header row
        int status = 0;
        if (!ReadLeadingInt(items[4], status))
            status = 0;
        auto point = std::make_unique<LocPoint>();
        point->name = items[0];
        point->nominal = nominal;
        point->status = status;
        if (status == LocPoint::kMeasured) {
            if (items.size() < kMeasuredFields)
                continue;
            if (!point->measured.SetFromStrings(items, 5) || !point->delta.SetFromStrings(items, 9) ||
                !point->reading.SetFromStrings(items, 12) || !point->measured.IsFinite() ||
                !point->delta.IsFinite() || !point->reading.IsFinite())
                continue;
            int ignore = 0;
            point->ignoreInFit = ReadLeadingInt(items[8], ignore) && ignore == 1;
        }
        points.Add(point.release());
    }
    return true;
}

QStringList LocPointList::partFrameRows(const Transform& instrumentToPart) const {
    QStringList rows;
    for (const LocPoint* p : points) {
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
    const QStringList rows = partFrameRows(instrumentToPart);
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
    for (const LocPoint* p : points)
        if (p->status == LocPoint::kMeasured && !p->ignoreInFit)
            ++count;
    return count;
}
