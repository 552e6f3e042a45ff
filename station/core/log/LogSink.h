#pragma once
// Where the data layer writes its log entries. The station's application log implements it;
// a null sink pointer means "do not log".

#include <QString>
#include <QStringList>

class LogSink {
public:
    virtual ~LogSink() = default;
    // One entry; a text with line breaks becomes a multi-line entry.
    virtual void AddLogEntry(const QString& text) = 0;
    // One multi-line entry, one line per element; nothing for an empty list.
    virtual void AddLogEntries(const QStringList& lines) = 0;
    // Entries made between the two may reach the files together at EndBatch, each still an entry
    // of its own: for a listing the station can make again from what it holds (a check's list of
    // points), never for a measurement, whose entry must be on the disk before the next is taken.
    // Batches nest; the outermost end writes.
    virtual void BeginBatch() {}
    virtual void EndBatch() {}
};

// A batch of entries for the life of the object (none for a null sink).
class LogBatch {
public:
    explicit LogBatch(LogSink* sink) : sink(sink) {
        if (sink)
            sink->BeginBatch();
    }
    ~LogBatch() {
        if (sink)
            sink->EndBatch();
    }
    LogBatch(const LogBatch&) = delete;
    LogBatch& operator=(const LogBatch&) = delete;

private:
    LogSink* sink;
};
