/*
 * Appends each measurement of a phase as a CSV row to an append-only file, and reads such a file
 * back into a state a phase can continue from. On the writing side the records pass through
 * Append, which opens the file on demand, writes, and then either syncs or arms a timer; a failure
 * closes the file, so the next record tries again. On the reading side rows are replayed in file
 * order, since a scan row belongs to the last locate row before it and a restart row voids the
 * points so far. The cell order of the writing methods and of the readers must stay the same, as
 * no row names its columns.
 */
#include "job/ScanJournal.h"

#include "log/LogSink.h"
#include "points/LocPoint.h"
#include "points/ScanPoint.h"
#include "points/ScanPointList.h"
#include "zel/ZelCsvWriter.h"
#include "zel/ZelText.h"

#include <QAbstractEventDispatcher>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <unistd.h>

namespace {

// Append writes this cell and ReadScanJournal compares it, so a changed text makes journals
// already on disk come back with `read` false.
const QString kFirstCell = QStringLiteral("QUELT scan journal");
constexpr int kVersion = 1;

// Written so that it reads back to the same vector.
void Exact(CsvWriter& row, const Vector& v) {
    row.Exact(v.x).Exact(v.y).Exact(v.z);
}

// Reads the cells of one row in order; any cell that does not read leaves `ok` false.
class Cells {
public:
    // Keeps a reference to the splitter, so one Cells serves one row and must not be used after
    // the next Split.
    explicit Cells(const CsvFieldSplitter& fields) : fields(fields) {}
    // Once false it stays false, so a caller can read a whole row and test it once at the end.
    bool ok = true;
    int Left() const { return fields.Count() - next; }
    // A cell past the end of the row clears `ok`; a cell that is there but empty is accepted as
    // text, though not as a number or a time.
    QString Text() { return next < fields.Count() ? fields[next++].toString() : (ok = false, QString()); }
    double Number() {
        bool read = false;
        const double value = Text().toDouble(&read);
        if (!read || !std::isfinite(value))
            ok = false;
        return value;
    }
    Vector Coordinates() {
        // Three initialised variables fix the order of the reads; as arguments of an ordinary
        // call, x, y and z could be read in any order.
        const double x = Number(), y = Number(), z = Number();
        return {x, y, z};
    }
    int Int() {
        bool read = false;
        const int value = Text().toInt(&read);
        ok = ok && read;
        return value;
    }
    QDateTime Time() {
        const QDateTime time = QDateTime::fromString(Text(), Qt::ISODateWithMs);
        ok = ok && time.isValid();
        return time;
    }

private:
    const CsvFieldSplitter& fields;
    int next = 1; // after the record's kind
};

// Reads into locals and touches `journal` only when the whole row was good, so a damaged row
// leaves no half-replaced transform.
bool ReadLocate(Cells& cells, JournalContents& journal) {
    const int total = cells.Int();
    const QDateTime time = cells.Time();
    double r[3][3];
    for (auto& row : r)
        for (double& value : row)
            value = cells.Number();
    const Vector t = cells.Coordinates();
    if (!cells.ok || total < 0)
        return false;
    journal.total = total;
    journal.lastLocate = Transform::FromRotationTranslation(r, t);
    journal.lastTime = time;
    ++journal.locates;
    return true;
}

bool ReadScanPoint(Cells& cells, JournalContents& journal) {
    const QString name = cells.Text();
    JournalPoint point;
    point.measuredInstrument = cells.Coordinates();
    point.measured = cells.Coordinates();
    point.error = cells.Number();
    point.reading = cells.Coordinates();
    point.serialNumber = cells.Text();
    point.temperatureF = cells.Number();
    point.quality = cells.Number();
    point.time = cells.Time();
    // Locates are counted from 1 and the count goes on across restarts: a point after the second
    // locate row gets 2.
    point.locate = journal.locates;
    // A scan row with no locate row before it is refused, as nothing tells which transform its
    // part coordinates came from.
    if (!cells.ok || journal.locates == 0)
        return false;
    // Assignment lets a later reading replace an earlier one: rows for A, B, A leave two points, A
    // with its second reading.
    journal.points[name] = point;
    journal.lastTime = point.time;
    return true;
}

} // namespace

ScanJournal::ScanJournal(const QString& path, JobPhase phase, const QString& jobType, LogSink* log)
    : path(path), phase(phase), jobType(jobType), log(log) {
    syncTimer.setSingleShot(true);
    // The timer is a member, so the connection ends with the journal. Qt starts and stops a timer
    // only in the thread it lives in, so records must come from the thread that built the journal.
    QObject::connect(&syncTimer, &QTimer::timeout, [this] { Sync(); });
}

ScanJournal::~ScanJournal() {
    // A failed sync still logs here, so the log sink must outlive the journal.
    Sync();
}

void ScanJournal::Ball(const LocPoint& ball) {
    CsvWriter row;
    row.Text(u"ball").Text(ball.name);
    Exact(row, ball.measured);
    Exact(row, ball.reading);
    row.Text(ball.serialNumber);
    row.Exact(ball.temperatureF);
    row.Exact(ball.quality);
    // The reader rejects a row without a valid time, so a missing one is replaced by the current
    // time. Scan does the same.
    row.IsoTime(ball.time.isValid() ? ball.time : QDateTime::currentDateTime());
    row.EndRow();
    Append(row.Bytes().toByteArray());
}

void ScanJournal::Scan(const ScanPoint& point, const Transform& instrumentToPart, int total) {
    CsvWriter row;
    // The comparison is exact, without tolerance, so a difference in the last bit starts a new
    // locate. The file must also be open: after a failure closed it, the locate is repeated, since
    // its earlier row may not have arrived. Three points under one transform and a fourth under
    // another give locate, scan, scan, scan, locate, scan.
    const bool sameLocate = lastLocate && file.isOpen() && [&] {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                if (lastLocate->Rotation(r, c) != instrumentToPart.Rotation(r, c))
                    return false;
        const Vector a = lastLocate->GetTranslation(), b = instrumentToPart.GetTranslation();
        return a.x == b.x && a.y == b.y && a.z == b.z;
    }();
    if (!sameLocate) {
        row.Text(u"locate").Int(total);
        row.IsoTime(QDateTime::currentDateTime());
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                row.Exact(instrumentToPart.Rotation(r, c));
        Exact(row, instrumentToPart.GetTranslation());
        row.EndRow();
    }
    // Goes into the same buffer as the locate row, so both reach the file in one write.
    row.Text(u"scan").Text(point.name);
    Exact(row, point.measuredInstrument);
    Exact(row, point.measured);
    row.Exact(point.error);
    Exact(row, point.reading);
    row.Text(point.serialNumber);
    row.Exact(point.temperatureF);
    row.Exact(point.quality);
    row.IsoTime(point.time.isValid() ? point.time : QDateTime::currentDateTime());
    row.EndRow();
    // Remembered only after success; otherwise the next point writes its locate again.
    if (Append(row.Bytes().toByteArray()))
        lastLocate = instrumentToPart;
}

void ScanJournal::Restart() {
    CsvWriter row;
    row.Text(u"restart");
    row.IsoTime(QDateTime::currentDateTime());
    row.EndRow();
    Append(row.Bytes().toByteArray());
    lastLocate.reset(); // the next point names its locate again
}

void ScanJournal::Close() {
    // Must come before the close, because the sync needs the open file's handle.
    Sync();
    file.close();
    lastLocate.reset();
}

bool ScanJournal::Append(const QByteArray& row) {
    QByteArray bytes;
    if (!file.isOpen()) {
        file.setFileName(path);
        // Has to be decided before the open, which creates a missing file. An empty file, as left
        // by a crash between creation and the first write, also gets the first row.
        const bool isNew = !QFileInfo::exists(path) || QFileInfo(path).size() == 0;
        // Append keeps the rows of an earlier run, and Unbuffered passes each write straight to
        // the system instead of holding it in QFile's buffer.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
            if (!failureLogged && log)
                log->AddLogEntry(
                    QStringLiteral("The scan journal could not be opened: %1 (%2).  Measuring goes "
                                   "on; a crash now loses what was measured since the phase began.")
                        .arg(path, file.errorString()));
            failureLogged = true;
            return false;
        }
        if (isNew) {
            CsvWriter first;
            first.Text(kFirstCell).Int(kVersion).Text(JobPaths::PhaseText(phase)).Text(jobType);
            first.EndRow();
            bytes = first.Bytes().toByteArray();
        }
    }
    bytes += row;
    // One write: the row is with the system before the next point is measured.
    if (file.write(bytes) != bytes.size()) {
        Failed(QStringLiteral("written"), file.errorString());
        return false;
    }
    unsynced = true;
    const auto now = std::chrono::steady_clock::now();
    // With the 200 ms interval and a last sync at 0, a row at 50 ms arms the timer for 150 ms, a
    // row at 120 ms finds it running and adds nothing, and the sync at 200 ms covers both. The
    // very first row has no last sync and is synced at once. A thread without an event dispatcher
    // gets no timer, as it would never fire.
    if (!lastSync || now - *lastSync >= syncInterval) {
        if (!Sync())
            return false;
    } else if (!syncTimer.isActive() && QAbstractEventDispatcher::instance()) {
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*lastSync + syncInterval - now);
        syncTimer.start(std::max(wait, std::chrono::milliseconds(0)));
    }
    // A success after a logged failure is reported and rearms the log, so each outage gives one
    // failure entry rather than one per point.
    if (failureLogged && log)
        log->AddLogEntry(QStringLiteral("The scan journal is written again: %1").arg(path));
    failureLogged = false;
    return true;
}

bool ScanJournal::Sync() {
    if (!unsynced)
        return true;
    // A sync from any caller makes the pending timer needless. The time and flag are set before
    // the attempt, so a failed sync also counts as the last one and is not repeated for the same
    // rows.
    syncTimer.stop();
    lastSync = std::chrono::steady_clock::now();
    unsynced = false;
    // fdatasync also brings the new file size to the disk, without which appended rows could not
    // be read back, but skips metadata such as the modification time.
    if (!file.isOpen() || ::fdatasync(file.handle()) != 0) {
        Failed(QStringLiteral("synced to the disk"), QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    ++syncs;
    return true;
}

void ScanJournal::Failed(const QString& what, const QString& reason) {
    if (!failureLogged && log)
        log->AddLogEntry(QStringLiteral("The scan journal could not be %1: %2 (%3).  Measuring goes on.")
                             .arg(what, path, reason));
    failureLogged = true;
    file.close(); // the next row opens it again
    // The rows are given up for syncing; left true, the flag would make the destructor attempt a
    // sync on the closed file.
    unsynced = false;
    syncTimer.stop();
}

JournalContents ReadScanJournal(const QString& path) {
    JournalContents journal;
    QByteArray bytes; // a device or a pipe in its place is read no further than a text file's limit
    if (!ReadFileWithin(path, kTextFileMaxBytes, bytes).Ok())
        return journal;
    const QString text = QString::fromUtf8(bytes);
    CsvFieldSplitter fields;
    qsizetype start = 0;
    bool first = true;
    while (start < text.size()) {
        const qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0) { // cut short by a crash
            ++journal.unreadRows;
            break;
        }
        QStringView line = QStringView(text).mid(start, end - start);
        start = end + 1;
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        fields.Split(line);
        if (first) {
            first = false;
            // The first row has four cells: the tag, a number, the phase and the job type.
            // Anything else returns with `read` still false and nothing taken.
            if (fields.Count() < 4 || fields[0] != kFirstCell)
                return journal;
            journal.read = true;
            const QStringView phase = fields[2];
            journal.phase = phase == JobPaths::PhaseText(JobPhase::Tool) ? JobPhase::Tool : JobPhase::Iml;
            continue;
        }
        Cells cells(fields);
        const QStringView kind = fields[0];
        // Stays false for a kind not listed below, so such a row is counted as unread and the
        // reading goes on.
        bool ok = false;
        if (kind == u"locate") {
            ok = ReadLocate(cells, journal);
        } else if (kind == u"scan") {
            ok = ReadScanPoint(cells, journal);
        } else if (kind == u"ball") {
            // The cells are read only to check the row, in the order Ball writes them; the journal
            // keeps the count and the time, not the measurements.
            cells.Text();
            cells.Coordinates();
            cells.Coordinates();
            cells.Text();
            cells.Number();
            cells.Number();
            const QDateTime time = cells.Time();
            ok = cells.ok;
            if (ok) {
                ++journal.balls;
                journal.lastTime = time;
            }
        } else if (kind == u"restart") {
            const QDateTime time = cells.Time();
            ok = cells.ok;
            if (ok) {
                // Only the points go; the locate count and last transform stay until the next
                // locate row replaces them.
                journal.points.clear();
                journal.lastTime = time;
            }
        }
        if (!ok)
            ++journal.unreadRows;
    }
    return journal;
}

int TakeJournalInto(const JournalContents& journal, ScanPointList& points, int* unknown) {
    int taken = 0;
    int missing = 0;
    // The pointers still belong to the list. emplace keeps the first point of a repeated name, so
    // a second one with that name stays unchanged.
    std::map<QString, ScanPoint*> byName;
    for (int i = 0; i < points.GetSize(); ++i)
        byName.emplace(points.GetAt(i)->name, points.GetAt(i));
    // With P1, P2 and P9 in the journal and P1, P2 and P3 in the list, two are taken, one is
    // unknown, and P3 keeps its state.
    for (const auto& [name, measured] : journal.points) {
        const auto found = byName.find(name);
        if (found == byName.end()) {
            ++missing;
            continue;
        }
        ScanPoint& point = *found->second;
        point.status = true;
        point.outlier = false;
        point.outlierReason.clear();
        point.remeasured = false;
        point.measuredInstrument = measured.measuredInstrument;
        // Part coordinates are taken as recorded, not computed again from a transform, so points
        // from different locates can be mixed.
        point.measured = measured.measured;
        point.error = measured.error;
        point.reading = measured.reading;
        point.serialNumber = measured.serialNumber;
        point.temperatureF = measured.temperatureF;
        point.quality = measured.quality;
        point.time = measured.time;
        ++taken;
    }
    if (unknown)
        *unknown = missing;
    return taken;
}

QString JournalSummary(const JournalContents& journal) {
    // A fixed locale keeps the digit grouping the same whatever the system's settings: 1204 reads
    // "1,204".
    const QLocale english(QLocale::English);
    return QStringLiteral("%1 scan: %2 of %3 points measured before the station stopped at %4")
        .arg(journal.phase == JobPhase::Iml ? QStringLiteral("IML") : QStringLiteral("Tool"),
             english.toString(static_cast<qlonglong>(journal.points.size())), english.toString(journal.total),
             journal.lastTime.toString(QStringLiteral("HH:mm")));
}

bool SetJournalAside(const QString& path, const QString& stamp, LogSink* log) {
    const QFileInfo info(path);
    if (!info.exists())
        return true;
    const QString aside =
        info.absolutePath() + QLatin1Char('/') + JobPaths::FinishedJournalName(info.fileName(), stamp);
    // QFile::rename does not overwrite, so an existing file of that name makes this fail and both
    // files stay. Close a ScanJournal on this path first: its open handle would go on writing to
    // the renamed file.
    const bool renamed = QFile::rename(path, aside);
    if (log)
        log->AddLogEntry(renamed ? QStringLiteral("Scan journal set aside: %1").arg(aside)
                                 : QStringLiteral("The scan journal could not be set aside: %1").arg(path));
    return renamed;
}
