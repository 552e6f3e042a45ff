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
};
