#pragma once
// Where the data layer writes its log entries. The station's application log implements it;
// a null sink pointer means "do not log".
//
// An entry reaches the files at once, except in two kinds of batch:
// - a listing (BeginBatch/EndBatch, LogBatch): every entry made meanwhile waits for its end;
// - a measuring loop's point (BeginPoint/EndPoint, PointLines): only the entries made with
//   AddPointEntry wait, until the point ends or, should it stall, for a short while at most (the
//   log says how long). These are the lines the loop makes for each point it plans and takes,
//   which the scan journal and the drive file give again after a crash; a message, an error, a
//   lost instrument or a decision is an AddLogEntry and is written at once, after what waited.
// Either way each entry stays an entry of its own, in its order, with its time and user.

#include <QString>
#include <QStringList>

class LogSink {
public:
    virtual ~LogSink() = default;
    // One entry; a text with line breaks becomes a multi-line entry.
    virtual void AddLogEntry(const QString& text) = 0;
    // One multi-line entry, one line per element; nothing for an empty list.
    virtual void AddLogEntries(const QStringList& lines) = 0;
    // Entries made between the two may reach the files together at EndBatch: for a listing the
    // station can make again from what it holds (a check's list of points), never for a
    // measurement. Batches nest; the outermost end writes.
    virtual void BeginBatch() {}
    virtual void EndBatch() {}
    // One point of a measuring loop's pass. Points nest; the outermost end writes.
    virtual void BeginPoint() {}
    virtual void EndPoint() {}
    // A line of the point being measured (its plan, its accepted measurement), one entry. Outside
    // a point it is an entry like any other.
    virtual void AddPointEntry(const QString& text) { AddLogEntry(text); }
};

// Calls `Begin` on the sink now and `End` when the object goes (nothing for a null sink).
template <void (LogSink::*Begin)(), void (LogSink::*End)()> class LogSinkScope {
public:
    explicit LogSinkScope(LogSink* sink) : sink(sink) {
        if (sink)
            (sink->*Begin)();
    }
    ~LogSinkScope() {
        if (sink)
            (sink->*End)();
    }
    LogSinkScope(const LogSinkScope&) = delete;
    LogSinkScope& operator=(const LogSinkScope&) = delete;

private:
    LogSink* sink;
};

// A batch of entries for the life of the object.
using LogBatch = LogSinkScope<&LogSink::BeginBatch, &LogSink::EndBatch>;
// The lines of one point of a pass, for the life of the object.
using PointLines = LogSinkScope<&LogSink::BeginPoint, &LogSink::EndPoint>;
