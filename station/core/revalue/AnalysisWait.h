#pragma once
// Waiting for an answer file of the analysis application, which runs as a process of its own and
// is never waited for directly: the station polls its work folder for the file.

#include <QString>
#include <QtGlobal>

class LogSink;
class TextFileContainer;

// A file another program writes: complete once it exists under its name and its size was the same
// at two polls in a row, so a file still being written is never read half.
class SettledFile {
public:
    explicit SettledFile(const QString& path) : path(path) {}
    // One poll; true when the file is complete now.
    bool Poll();

private:
    QString path;
    qint64 lastSize = -1; // -1: not seen at the previous poll
};

// Shows a progress window titled `title` whose Cancel sets the stop flag, logs "Watching for file:
// <path>", clears the stop flag (a Stop left over from an earlier loop must not end this wait),
// then every 0.25 s checks the flag and polls the file until it is complete and could be read into
// `file`. False when the stop flag ended the wait.
bool WaitForAnalysisFile(const QString& path, const QString& title, LogSink* log, TextFileContainer& file);
