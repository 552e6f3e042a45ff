/*
 * Reads the analysis application's nominals and status, and writes the measurement files that go
 * back to it. Parsing runs from the status through the bracket lines to the surface lines, filling
 * local lists that reach the caller only after the last line has passed. One strict whole-number
 * reader serves both status checks, while coordinates go through a shared reader of three
 * consecutive items.
 */
#include "revalue/AnalysisFiles.h"

#include "log/LogSink.h"
#include "points/LocPointList.h"
#include "points/NumberText.h"
#include "points/ScanPointList.h"
#include "zel/ZelText.h"

namespace AnalysisFiles {
namespace {

const QString kInvalidFormat = QStringLiteral("Invalid format");

// A status item: a whole number and nothing else, so a damaged file never reads as success.
bool ReadWholeNumber(const QString& item, int& value) {
    // " 0 " reads as 0, but "0.0", "0abc" and an empty item are refused; `value` then keeps what
    // it held.
    bool ok = false;
    const int read = item.trimmed().toInt(&ok);
    if (ok)
        value = read;
    return ok;
}

// The caller must have checked that items `start` to `start` + 2 exist: a start of 4 needs seven
// items. A failure at the second or third number leaves `v` partly written.
bool ReadCoordinates(const QStringList& items, int start, Vector& v) {
    return ReadLeadingDouble(items[start], v.x) && ReadLeadingDouble(items[start + 1], v.y) &&
           ReadLeadingDouble(items[start + 2], v.z);
}

QStringList Items(const QString& line) {
    QStringList items;
    StringHelper::GetCSVItems(line, items);
    return items;
}

} // namespace

bool ParseNominals(const TextFileContainer& file, LogSink* log, QString& error, LocPointList& brackets,
                   ScanPointList& surface) {
    const QStringList& lines = file.Lines();
    if (log)
        log->AddLogEntries(lines);
    int status = 0;
    // The line count is tested first because both the status and the message line are indexed
    // below. A failure status therefore also needs its second line, even a blank one, to be
    // reported as such.
    if (lines.size() < 2 || !ReadWholeNumber(Items(lines[0])[0], status)) {
        error = kInvalidFormat;
        return false;
    }
    if (status != 0) {
        // A failure without its message would show the operator an empty box.
        error = Items(lines[1])[0].trimmed();
        if (error.isEmpty())
            error = QStringLiteral("The analysis application failed with status %1 and gave no message.")
                        .arg(status);
        return false;
    }
    // Two header lines and four bracket lines make six. A file of exactly six is accepted and
    // gives an empty surface list.
    if (lines.size() < 2 + kBracketPointCount) {
        error = kInvalidFormat;
        return false;
    }
    LocPointList readBrackets;
    for (int i = 2; i < 2 + kBracketPointCount; ++i) {
        const QStringList items = Items(lines[i]);
        auto* point = new LocPoint;
        // Added before its line is checked, so that an early return leaves the point in the list
        // and not loose.
        readBrackets.Add(point);
        point->name = items[0];
        if (items.size() < 4 || !ReadCoordinates(items, 1, point->nominal)) {
            error = kInvalidFormat;
            return false;
        }
    }
    ScanPointList readSurface;
    for (int i = 2 + kBracketPointCount; i < lines.size(); ++i) {
        const QStringList items = Items(lines[i]);
        auto* point = new ScanPoint;
        readSurface.Add(point);
        point->name = items[0];
        // A normal of no length gives the scan no direction to measure along.
        if (items.size() < 7 || !ReadCoordinates(items, 1, point->nominal) ||
            !ReadCoordinates(items, 4, point->direction) || !point->direction.Normalize()) {
            error = kInvalidFormat;
            return false;
        }
        // Until a measurement replaces it, the measured position equals the nominal, so the point
        // shows no deviation.
        point->imlNominal = point->nominal;
        point->measured = point->nominal;
    }
    // Nothing below can refuse the file, so the caller's two lists change together or not at all.
    brackets.copyFrom(readBrackets);
    surface.copyFrom(readSurface);
    return true;
}

bool WriteMeasurements(const QString& workFolder, const Transform& instrumentToPart,
                       const LocPointList& balls, const LocPointList& brackets, const ScanPointList& surface,
                       LogSink* log) {
    // The names are appended with no separator, hence the folder's closing '/'. Files written
    // before a failure stay in the folder.
    return balls.saveMeasuredInPartFrame(workFolder + kBallMeasurements, instrumentToPart, log) &&
           brackets.saveMeasuredInPartFrame(workFolder + kBracketMeasurements, instrumentToPart, log) &&
           surface.saveSurfaceMeasurements(workFolder + kSurfaceMeasurements, log);
}

bool ReadResultsStatus(const TextFileContainer& results, int& status) {
    if (results.GetLineCount() == 0)
        return false;
    return ReadWholeNumber(Items(results.Lines().first())[0], status);
}

bool ReadFileWhole(const QString& path, QByteArray& bytes) {
    // The size limit applies here as well: a file beyond kTextFileMaxBytes gives false, not a
    // shortened copy.
    return ReadFileWithin(path, kTextFileMaxBytes, bytes).Ok();
}

bool CopyFileWhole(const QString& from, const QString& to) {
    QByteArray bytes;
    // The target is not touched until the source has been read completely.
    return ReadFileWhole(from, bytes) && SaveFileAtomically(to, bytes);
}

} // namespace AnalysisFiles
