#pragma once
// The application log "log.csv": one CSV row per line with the items Time, User and Entry, no
// header. A multi-line entry is written as several rows; only the first carries time and user.
//
// Every entry goes to the main log and, while a process runs, to the two record logs of the job
// (backup record folder first, then the job record folder). Each row set is appended and flushed
// as soon as the entry is made; the appends are independent of each other, so a main log that
// cannot be opened loses no record-log entry and the reverse. Files that cannot be written are
// skipped without a message (the listener still sees the entry).
//
// The log also keeps the rows it made, so that a viewer opened at any time can show the whole log
// of this run: the newest kKeptRows of them, with a count of the older ones it let go (the files
// keep every row).

#include "log/LogSink.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

class AppLog : public LogSink {
public:
    // What an entry needs from the station at the moment it is written.
    struct Destination {
        QString user;              // the "User" item
        QStringList recordFolders; // folders of the record logs while a process runs, else empty
        // Makes a record folder before its log is appended to (true when it is there); none:
        // the folder is created as needed. The station's rule never creates a server root.
        std::function<bool(const QString& folder)> makeFolder = {};
    };
    using DestinationProvider = std::function<Destination()>;
    // Called with each row (a CSV row of three items) in order, before the files are written.
    using Listener = std::function<void(const QString& row)>;
    using Clock = std::function<QDateTime()>;

    static constexpr const char* kFileName = "log.csv";
    static constexpr int kKeptRows = 100000;

    // `dataRoot` holds the main log; it is not created here. `keptRows`: how many rows it keeps.
    explicit AppLog(const QString& dataRoot = QString(), int keptRows = kKeptRows);

    void SetDataRoot(const QString& dataRoot) { mainLogPath = FolderFile(dataRoot); }
    QString MainLogPath() const { return mainLogPath; }
    void SetDestinationProvider(DestinationProvider provider) { destination = std::move(provider); }
    void SetListener(Listener l) { listener = std::move(l); }
    void SetClock(Clock c) { clock = std::move(c); }

    void AddLogEntry(const QString& text) override;
    void AddLogEntries(const QStringList& lines) override;

    // Every row made since this log was created, oldest first, less the DroppedRows() oldest.
    const QStringList& KeptRows() const { return kept; }
    qint64 DroppedRows() const { return dropped; }

    // The rows of one entry as written: first row time, user, first line; then "", "", line.
    static QStringList BuildRows(const QString& time, const QString& user, const QStringList& lines);

private:
    static QString FolderFile(const QString& folder);
    static bool AppendRows(const QString& path, const QStringList& rows);

    QString mainLogPath;
    DestinationProvider destination;
    Listener listener;
    Clock clock;
    int keptRows;
    QStringList kept;
    qint64 dropped = 0;
};
