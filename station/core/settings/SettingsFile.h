#pragma once
// Loading and saving the station's settings record with the log entries that go with them.
// Message boxes are the caller's: it logs and shows the texts these give back.

#include <QString>

class LogSink;
class QueltSettings;

namespace SettingsFile {

constexpr const char* kFileName = "QUELT Settings.queltbin";

struct Result {
    bool ok = false;
    QString statusLine;      // "<SUCCESS|FAILED> - loading/saving QUELT settings file: <path>"
    QString operatorMessage; // text for the operator's message box; empty when none is due
    QString reason;          // why it failed, for tools and diagnostics
};

// Reads `path` into `settings`. On failure `settings` holds exactly a new record's values
// (nothing read before the failure is kept). Logs one entry: the status line, on failure
// "Using DEFAULT values:", then the dump. On failure operatorMessage is
// "Failed to load QUELT settings file:\n<path>\nUsing default values.".
Result Load(const QString& path, QueltSettings& settings, LogSink* log);

// Writes `settings` to `path` whole or not at all. On success logs the status line and the dump
// as one entry. operatorMessage is the status line in both cases (the caller shows it).
Result Save(const QString& path, const QueltSettings& settings, LogSink* log);

} // namespace SettingsFile
