/*
 * Runs the settings record through an ArchiveCryptic for one path and turns the outcome into a
 * status line, operator text and log entry. Load always leaves a usable record and logs it; Save
 * logs only on success.
 */
#include "settings/SettingsFile.h"

#include "log/LogSink.h"
#include "settings/ArchiveCryptic.h"
#include "settings/QueltSettings.h"

namespace {

QString StatusLine(bool ok, const char* action, const QString& path) {
    return QStringLiteral("%1 - %2 QUELT settings file: %3")
        .arg(ok ? QStringLiteral("SUCCESS") : QStringLiteral("FAILED"), QLatin1String(action), path);
}

} // namespace

namespace SettingsFile {

Result Load(const QString& path, QueltSettings& settings, LogSink* log) {
    Result result;
    ArchiveCryptic archive(path, &settings);
    result.ok = archive.Load();
    result.statusLine = StatusLine(result.ok, "loading", path);
    QStringList lines{result.statusLine};
    if (!result.ok) {
        result.reason = archive.LastError();
        // Loading can fail after some members were already overwritten, so the whole record is
        // replaced, name included.
        settings = QueltSettings();
        lines.append(QStringLiteral("Using DEFAULT values:"));
        result.operatorMessage = QStringLiteral("Failed to load QUELT settings file:\n") + path +
                                 QStringLiteral("\nUsing default values.");
    }
    // The dump follows the reset, so after a failure the log shows the defaults now in force.
    settings.DumpToLines(lines);
    if (log)
        log->AddLogEntries(lines);
    return result;
}

Result Save(const QString& path, const QueltSettings& settings, LogSink* log) {
    Result result;
    // The archive takes a pointer to a record it may change, because Serialize also loads; the
    // copy keeps the caller's record const.
    QueltSettings copy(settings);
    ArchiveCryptic archive(path, &copy);
    result.ok = archive.Save();
    result.statusLine = StatusLine(result.ok, "saving", path);
    result.operatorMessage = result.statusLine;
    if (!result.ok)
        result.reason = archive.LastError();
    if (result.ok && log) {
        QStringList lines{result.statusLine};
        settings.DumpToLines(lines);
        log->AddLogEntries(lines);
    }
    return result;
}

} // namespace SettingsFile
