#include "log/AppLog.h"

#include "zel/ZelAppendingFile.h"
#include "zel/ZelText.h"

#include <QRegularExpression>
#include <algorithm>
#include <utility>

using std::chrono::steady_clock;

struct AppLog::Target {
    Target(const QString& path, const QString& folder) : file(path), folder(folder) {}
    AppendingFile file;
    QString folder; // the record folder it lies in; empty for the main log
    bool failing = false;
    QString failingSince; // the time of the first entry it missed
    steady_clock::time_point lastCheck{}, lastTry{};
};

AppLog::AppLog(const QString& dataRoot, int keptRows)
    : mainLogPath(FolderFile(dataRoot)), keptRows(std::max(keptRows, 1)) {}

AppLog::~AppLog() = default;

void AppLog::SetDataRoot(const QString& dataRoot) {
    mainLogPath = FolderFile(dataRoot);
    targetsKnown = false;
}

void AppLog::SetIntervals(Duration check, Duration retry) {
    checkInterval = check;
    retryInterval = retry;
}

QString AppLog::FolderFile(const QString& folder) {
    if (folder.isEmpty())
        return {}; // no folder, no file: never a log in whatever the working folder is
    QString path = folder;
    StringHelper::EnsureTrailingBS(path);
    return path + QLatin1String(kFileName);
}

void AppLog::AddLogEntry(const QString& text) {
    // A text holding line breaks would otherwise become one quoted CSV record across lines,
    // which a line-by-line reader of the log cannot follow.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    const bool oneLine = !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'));
    AddLogEntries(oneLine ? QStringList{text} : text.split(lineBreak));
}

QStringList AppLog::BuildRows(const QString& time, const QString& user, const QStringList& lines) {
    QStringList rows;
    rows.reserve(lines.size());
    for (int i = 0; i < lines.size(); ++i) {
        const QStringList items = i == 0 ? QStringList{time, user, lines[i]} : QStringList{{}, {}, lines[i]};
        rows.append(StringHelper::SetCSVItemsIntoRow(items));
    }
    return rows;
}

void AppLog::Keep(const QStringList& rows) {
    kept.append(rows);
    if (kept.size() > keptRows) {
        // Let go of a tenth at a time, so that a full log does not move every row at every entry.
        const qsizetype excess = kept.size() - keptRows + keptRows / 10;
        kept.remove(0, excess);
        dropped += excess;
    }
}

AppLog::Target& AppLog::TargetFor(const QString& path, const QString& folder) {
    auto& target = targets[path];
    if (!target)
        target = std::make_unique<Target>(path, folder);
    return *target;
}

void AppLog::Write(Target& target, const QByteArray& bytes, const Destination& dest, const QString& now,
                   QStringList& reports) {
    const auto clockNow = steady_clock::now();
    if (target.failing && clockNow - target.lastTry < retryInterval)
        return;
    if (target.file.IsOpen() && clockNow - target.lastCheck >= checkInterval) {
        target.lastCheck = clockNow;
        if (!target.file.StillAtPath())
            target.file.Close();
    }
    bool written = false;
    QString reason;
    if (target.file.IsOpen()) {
        written = target.file.Append(bytes);
    } else {
        // Opening is where the folder is made: once for a process, and again after a failure.
        target.lastCheck = clockNow;
        const bool there =
            target.folder.isEmpty() ||
            (dest.makeFolder ? dest.makeFolder(target.folder) : EnsureDirectoryExists(target.folder));
        written = there && target.file.Append(bytes);
        if (!there)
            reason = QStringLiteral("its folder cannot be reached");
    }
    if (!written) {
        target.lastTry = clockNow;
        if (!target.failing) {
            target.failing = true;
            target.failingSince = now;
            reports << QStringLiteral(
                           "A log cannot be written: %1 (%2).  Its entries go on in the other logs; "
                           "it is tried again every %3 s.")
                           .arg(target.file.Path(), reason.isEmpty() ? target.file.LastError() : reason)
                           .arg(std::chrono::duration_cast<std::chrono::seconds>(retryInterval).count());
        }
        return;
    }
    if (target.failing) {
        target.failing = false;
        reports << QStringLiteral("A log is written again: %1.  It lacks the entries made from %2 to %3; "
                                  "the other logs have them.")
                       .arg(target.file.Path(), target.failingSince, now);
    }
}

void AppLog::AddLogEntries(const QStringList& lines) {
    if (lines.isEmpty())
        return;
    const Destination dest = destination ? destination() : Destination{};
    const QString now = StringHelper::GetStringFromCTime(clock ? clock() : QDateTime::currentDateTime());
    const QStringList rows = BuildRows(now, dest.user, lines);
    Keep(rows);
    if (listener)
        for (const QString& row : rows)
            listener(row);

    QString text;
    for (const QString& row : rows)
        text += row + QLatin1String("\r\n");
    if (batchDepth > 0) {
        batchText += text;
        batchDestination = dest;
        batchTime = now;
        return;
    }
    WriteToFiles(text, dest, now);
}

void AppLog::EndBatch() {
    if (batchDepth == 0 || --batchDepth > 0 || batchText.isEmpty())
        return;
    const QString text = std::exchange(batchText, QString());
    WriteToFiles(text, batchDestination, batchTime);
}

void AppLog::WriteToFiles(const QString& text, const Destination& dest, const QString& now) {
    const QByteArray bytes = EncodeText(text, TextEncoding{});
    // The files are looked up again only when the folders change, not at every entry.
    if (!targetsKnown || dest.recordFolders != recordFolders) {
        // Files of folders no longer logged to (the process ended, another job) are closed.
        for (auto it = targets.begin(); it != targets.end();) {
            const bool inUse = it->first == mainLogPath || (!it->second->folder.isEmpty() &&
                                                            dest.recordFolders.contains(it->second->folder));
            it = inUse ? std::next(it) : targets.erase(it);
        }
        current.clear();
        if (!mainLogPath.isEmpty())
            current.push_back(&TargetFor(mainLogPath, {}));
        for (const QString& folder : dest.recordFolders)
            current.push_back(&TargetFor(FolderFile(folder), folder));
        recordFolders = dest.recordFolders;
        targetsKnown = true;
    }
    QStringList reports;
    for (Target* target : current)
        Write(*target, bytes, dest, now, reports);
    AddLogEntries(reports);
}
