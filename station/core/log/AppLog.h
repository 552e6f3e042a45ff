#pragma once
// The application log "log.csv": one CSV row per line with the items Time, User and Entry, no
// header. A multi-line entry is written as several rows; only the first carries time and user.
//
// Every entry goes to the main log and, while a process runs, to the two record logs of the job
// (backup record folder first, then the job record folder). Each log file is kept open, so an
// entry costs one write per file, straight to the system: a crash of the program loses nothing
// already logged. The appends are independent of each other, so a main log that cannot be written
// loses no record-log entry and the reverse.
//
// A log that cannot be written (the server's share is gone, a full disk) is reported once, in the
// logs that can still be written, and tried again every RetryInterval: the first entry it takes
// again is followed by a report of its return, and its copy lacks the entries made meanwhile (the
// other logs have them). An open file is checked every CheckInterval to still be the file at its
// path, so a share that was unmounted or a folder that was moved away is noticed even where the
// old descriptor still takes writes.
//
// The log also keeps the rows it made, so that a viewer opened at any time can show the whole log
// of this run: the newest kKeptRows of them, with a count of the older ones it let go (the files
// keep every row).

#include "log/LogSink.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class AppendingFile;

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

    static constexpr const char* kFileName = "log.csv";
    static constexpr int kKeptRows = 100000;
    static constexpr Duration kCheckInterval = std::chrono::seconds(1);
    static constexpr Duration kRetryInterval = std::chrono::seconds(10);

    // `dataRoot` holds the main log; it is not created here. `keptRows`: how many rows it keeps.
    explicit AppLog(const QString& dataRoot = QString(), int keptRows = kKeptRows);
    ~AppLog() override;

    void SetDataRoot(const QString& dataRoot);
    QString MainLogPath() const { return mainLogPath; }
    void SetDestinationProvider(DestinationProvider provider) { destination = std::move(provider); }
    void SetListener(Listener l) { listener = std::move(l); }
    void SetClock(Clock c) { clock = std::move(c); }
    // How often an open file is checked against its path, and a failed one tried again.
    void SetIntervals(Duration check, Duration retry);

    void AddLogEntry(const QString& text) override;
    void AddLogEntries(const QStringList& lines) override;
    void BeginBatch() override { ++batchDepth; }
    void EndBatch() override;

    // Every row made since this log was created, oldest first, less the DroppedRows() oldest.
    const QStringList& KeptRows() const { return kept; }
    qint64 DroppedRows() const { return dropped; }

    // The rows of one entry as written: first row time, user, first line; then "", "", line.
    static QStringList BuildRows(const QString& time, const QString& user, const QStringList& lines);

private:
    struct Target; // one log file and what is known of its state
    static QString FolderFile(const QString& folder);
    // Appends to one target; a report of its loss or return, when there is one, into `reports`.
    void Write(Target& target, const QByteArray& bytes, const Destination& dest, const QString& now,
               QStringList& reports);
    Target& TargetFor(const QString& path, const QString& folder);
    // Writes the rows' text to the main log and the destination's record logs.
    void WriteToFiles(const QString& text, const Destination& dest, const QString& now);
    void Keep(const QStringList& rows);

    QString mainLogPath;
    DestinationProvider destination;
    Listener listener;
    Clock clock;
    int keptRows;
    QStringList kept;
    qint64 dropped = 0;
    Duration checkInterval = kCheckInterval;
    Duration retryInterval = kRetryInterval;
    std::map<QString, std::unique_ptr<Target>> targets; // by file path
    std::vector<Target*> current; // the main log, then the record logs of `recordFolders`
    QStringList recordFolders;
    bool targetsKnown = false;
    int batchDepth = 0;
    QString batchText; // the rows of the batch's entries, not yet written
    Destination batchDestination;
    QString batchTime;
};
