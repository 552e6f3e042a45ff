#pragma once
// The scan journal of a job phase: every accepted tooling ball and scan point measurement,
// appended as it is taken, so that a crash, a lost instrument or an Exit loses at most the point
// being measured. It lies in the local record folder beside the phase's files and never replaces
// them: the phase still ends by writing its files and its completion record, after which the
// journal is renamed aside (JobPaths::FinishedJournalName).
//
// Each row reaches the operating system in one write before the next point is measured, so a crash
// of the station loses none. The disk itself is synced at once when its last sync is at least
// SyncInterval old, else within that interval (by a timer where the thread runs an event loop,
// else at the next row), at Close and when the journal ends. At the instrument's own pace, 0.3 s a
// point and more, every row is on the disk before the next point is measured; a fast scan does not
// pay a disk sync per point, and a power cut loses at most the rows of the last SyncInterval.
//
// One CSV row per record, each written whole with its line end; a row cut short by a crash is
// ignored when the journal is read:
//   "QUELT scan journal",1,<phase>,<job type>           first row
//   locate,<points in the scan>,<time>,<r00..r22>,<tx,ty,tz>   the locate the next points are taken under
//   ball,<name>,<measured xyz>,<reading>,<serial>,<temperature>,<quality>,<time>
//   scan,<name>,<instrument xyz>,<part xyz>,<error>,<reading>,<serial>,<temperature>,<quality>,<time>
//   restart,<time>                                       the scan starts again: earlier points void
// Numbers are written so that they read back to the same double: a continued phase writes the
// files an uninterrupted one would.

#include "job/JobPaths.h"
#include "zel/ZelGeometry.h"

#include <QDateTime>
#include <QFile>
#include <QString>
#include <QTimer>
#include <chrono>
#include <map>
#include <optional>

class LocPoint;
class LogSink;
class ScanPoint;
class ScanPointList;

class ScanJournal {
public:
    // Appends to `path` (created with its first row when new). Nothing is opened before the first
    // record; a journal that cannot be written is logged once through `log`, and the measuring goes
    // on without it.
    ScanJournal(const QString& path, JobPhase phase, const QString& jobType, LogSink* log);
    ~ScanJournal(); // syncs what is not yet on the disk

    using Duration = std::chrono::steady_clock::duration;
    static constexpr Duration kSyncInterval = std::chrono::milliseconds(200);

    // An accepted ball measurement.
    void Ball(const LocPoint& ball);
    // An accepted scan point measurement taken under `instrumentToPart`, in a scan of `total`
    // points (a locate row first when the transform is not the last one written).
    void Scan(const ScanPoint& point, const Transform& instrumentToPart, int total);
    // The scan starts again from no measured point (the drift check relocated the instrument).
    void Restart();

    const QString& Path() const { return path; }
    // Syncs what is not yet on the disk and closes the file; the next record opens it again.
    void Close();

    void SetSyncInterval(Duration interval) { syncInterval = interval; }
    // Rows written but not yet synced to the disk, and the syncs made so far.
    bool HasUnsyncedRows() const { return unsynced; }
    int Syncs() const { return syncs; }

private:
    bool Append(const QByteArray& row);
    // Syncs the rows not yet on the disk, if any; false (logged once) when the disk refuses it, and
    // the file is then closed.
    bool Sync();
    void Failed(const QString& what, const QString& reason);

    QString path;
    JobPhase phase;
    QString jobType;
    LogSink* log;
    QFile file;
    std::optional<Transform> lastLocate;
    bool failureLogged = false;
    Duration syncInterval = kSyncInterval;
    std::optional<std::chrono::steady_clock::time_point> lastSync; // none before the first
    bool unsynced = false;
    int syncs = 0;
    QTimer syncTimer; // the deferred sync
};

// What a journal holds, as a continued phase takes it up.
struct JournalPoint {
    Vector measuredInstrument, measured, reading;
    double error = 0.0, temperatureF = 0.0, quality = 0.0;
    QString serialNumber;
    QDateTime time;
    int locate = 0; // which locate row (counted from 1) it was taken under
};

struct JournalContents {
    bool read = false; // the file was there and began with the journal's first row
    JobPhase phase = JobPhase::Iml;
    int total = 0;                          // points in the scan, from its last locate row
    int locates = 0;                        // locate rows
    int balls = 0;                          // ball rows
    Transform lastLocate;                   // the transform of the last locate row
    std::map<QString, JournalPoint> points; // the scan's points since its last restart, last reading of each
    QDateTime lastTime;                     // of the last record
    int unreadRows = 0;                     // rows cut short or not understood, skipped
};

JournalContents ReadScanJournal(const QString& path);

// Takes the journal's points into the scan's points of the same names as measured points; returns
// how many were taken. Names the drive file no longer has are counted in `unknown`.
int TakeJournalInto(const JournalContents& journal, ScanPointList& points, int* unknown = nullptr);

// "IML scan: 1,204 of 3,000 points measured before the station stopped at 10:42"
QString JournalSummary(const JournalContents& journal);

// Renames the phase's journal to its finished name; true when there was none or it was renamed.
// Logged.
bool SetJournalAside(const QString& path, const QString& stamp, LogSink* log);
