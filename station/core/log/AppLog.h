#pragma once
// The application log "log.csv": one CSV row per line with the items Time, User and Entry, no
// header. A multi-line entry is written as several rows; only the first carries time and user.
//
// Every entry goes to the main log and, while a process runs, to the two record logs of the job
// (backup record folder first, then the job record folder). Each log file is kept open, so a write
// costs one system call per file, straight to the system. An entry is written at once, with two
// exceptions (LogSink): a listing's entries reach the files together at the listing's end, and a
// measuring pass's lines of one point (AddPointEntry between BeginPoint and EndPoint) together when
// the point is done, or once kPointBatchLimit has passed since the first of them: the next entry
// that finds them that old writes them, and so does a timer of the thread's event loop should none
// come. Any entry written at once first writes what waits, so the files keep the order in which
// the entries were made. So a crash of the program loses nothing already logged but what waits: a
// listing not yet ended, which the station makes again from what it holds, and at most one point's
// plan and accepted measurement, which the scan journal and the drive file give again. The appends
// are independent of each other, so a main log that cannot be written loses no record-log entry
// and the reverse.
//
// A log that cannot be written (the server's share is gone, a full disk) is reported once, in the
// logs that can still be written, and tried again every RetryInterval: the first write it takes
// again is followed by a report of its return, and its copy lacks the entries made meanwhile (the
// other logs have them). A report follows the write it is about, so after a batch, not inside it.
// An open file is checked every CheckInterval to still be the file at its path, so a share that
// was unmounted or a folder that was moved away is noticed even where the old descriptor still
// takes writes.
//
// The log also keeps the rows it made, so that a viewer opened at any time can show the whole log
// of this run: the newest kKeptRows of them, with a count of the older ones it let go (the files
// keep every row), held compactly as their bytes (KeptLogRows). The listener is told each row as it
// is made, before it reaches the files.

#include "log/KeptLogRows.h"
#include "log/LogSink.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringEncoder>
#include <QStringList>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class AppendingFile;
class QTimer;

class AppLog : public LogSink {
public:
    // What an entry needs from the station at the moment it is written. Asked at every entry, so
    // a provider keeps it at hand rather than working out paths on the disk each time.
    struct Destination {
        QString user;              // the "User" item
        QStringList recordFolders; // folders of the record logs while a process runs, else empty
        // Makes a record folder before its log is first opened, and again after it failed (true
        // when it is there); none: the folder is created as needed. The station's rule never
        // creates a server root.
        std::function<bool(const QString& folder)> makeFolder = {};
    };
    using DestinationProvider = std::function<Destination()>;
    // Called with each row (a CSV row of three items) in order, before the files are written.
    using Listener = std::function<void(const QString& row)>;
    using Clock = std::function<QDateTime()>;
    using Duration = std::chrono::steady_clock::duration;
    using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;

    static constexpr const char* kFileName = "log.csv";
    static constexpr int kKeptRows = 100000;
    static constexpr Duration kCheckInterval = std::chrono::seconds(1);
    static constexpr Duration kRetryInterval = std::chrono::seconds(10);
    static constexpr Duration kPointBatchLimit = std::chrono::milliseconds(500);

    // `dataRoot` holds the main log; it is not created here. `keptRows`: how many rows it keeps.
    explicit AppLog(const QString& dataRoot = QString(), int keptRows = kKeptRows);
    ~AppLog() override;

    void SetDataRoot(const QString& dataRoot);
    QString MainLogPath() const { return mainLogPath; }
    void SetDestinationProvider(DestinationProvider provider) { destination = std::move(provider); }
    void SetListener(Listener l) { listener = std::move(l); }
    // The time of the entries (the "Time" item); the computer's by default.
    void SetClock(Clock c);
    // What the intervals below are measured with; the steady clock by default.
    void SetSteadyClock(SteadyClock c) { steadyClock = std::move(c); }
    // How often an open file is checked against its path, and a failed one tried again.
    void SetIntervals(Duration check, Duration retry);
    // How long a point's lines may wait at most.
    void SetPointBatchLimit(Duration limit) { pointBatchLimit = limit; }

    void AddLogEntry(const QString& text) override;
    void AddLogEntries(const QStringList& lines) override;
    void AddPointEntry(const QString& text) override;
    void BeginBatch() override { ++batchDepth; }
    void EndBatch() override;
    void BeginPoint() override { ++pointDepth; }
    void EndPoint() override;

    // Every row made since this log was created, oldest first, less the DroppedRows() oldest:
    // KeptRowCount() of them, each read by itself with KeptRow (0 the oldest kept) or all at once.
    QStringList KeptRows() const { return kept.All(); }
    qint64 KeptRowCount() const { return kept.Count(); }
    QString KeptRow(qint64 i) const { return kept.At(i); }
    qint64 DroppedRows() const { return kept.Dropped(); }

private:
    struct Target; // one log file and what is known of its state
    // Entries made but not yet written, all for the same folders.
    struct Pending {
        QByteArray bytes;
        Destination destination; // the latest entry's
        QString time;            // the first entry's
        std::chrono::steady_clock::time_point since{};
        bool points = false; // a point's lines (else a listing's entries)
    };
    static QString FolderFile(const QString& folder);
    std::chrono::steady_clock::time_point SteadyNow() const;
    void AddEntry(const QString* lines, qsizetype count, bool pointLine);
    // Sets `timeText` for an entry made now and gives what comes before a first row's entry: its
    // time and user, each followed by its comma.
    const QString& RowPrefix(const QString& user);
    // Writes what waits, if anything.
    void WritePending();
    void StartPendingTimer();
    void PendingTimerFired();
    // Appends to one target; a report of its loss or return, when there is one, into `reports`.
    void Write(Target& target, const QByteArray& bytes, const Destination& dest, const QString& now,
               std::chrono::steady_clock::time_point clockNow, QStringList& reports);
    Target& TargetFor(const QString& path, const QString& folder);
    // Writes the rows' bytes to the main log and the destination's record logs.
    void WriteToFiles(const QByteArray& bytes, const Destination& dest, const QString& now);

    QString mainLogPath;
    DestinationProvider destination;
    Listener listener;
    Clock clock;
    SteadyClock steadyClock;
    KeptLogRows kept;
    Duration checkInterval = kCheckInterval;
    Duration retryInterval = kRetryInterval;
    Duration pointBatchLimit = kPointBatchLimit;
    std::map<QString, std::unique_ptr<Target>> targets; // by file path
    std::vector<Target*> current; // the main log, then the record logs of `recordFolders`
    QStringList recordFolders;
    bool targetsKnown = false;
    int batchDepth = 0;
    int pointDepth = 0;
    Pending pending;
    std::unique_ptr<QTimer> pendingTimer; // made once the thread has an event loop
    // The time text of the second last asked for, with the prefix of its first rows for `prefixUser`.
    qint64 timeSecond = 0;
    bool timeKnown = false;
    QString timeText, prefix, prefixUser;
    // As EncodeText writes UTF-8, row by row: a row never ends inside a character.
    QStringEncoder utf8{QStringEncoder::Utf8, QStringConverter::Flag::Stateless};
};
