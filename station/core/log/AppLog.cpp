#include "log/AppLog.h"

#include "zel/ZelText.h"

#include <QRegularExpression>
#include <algorithm>

AppLog::AppLog(const QString& dataRoot, int keptRows)
    : mainLogPath(FolderFile(dataRoot)), keptRows(std::max(keptRows, 1)) {}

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
    AddLogEntries(text.split(lineBreak));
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

bool AppLog::AppendRows(const QString& path, const QStringList& rows) {
    return TextFileContainer(rows).AppendToFile(path);
}

void AppLog::AddLogEntries(const QStringList& lines) {
    if (lines.isEmpty())
        return;
    const Destination dest = destination ? destination() : Destination{};
    const QDateTime now = clock ? clock() : QDateTime::currentDateTime();
    const QStringList rows = BuildRows(StringHelper::GetStringFromCTime(now), dest.user, lines);

    kept.append(rows);
    if (kept.size() > keptRows) {
        // Let go of a tenth at a time, so that a full log does not move every row at every entry.
        const qsizetype excess = kept.size() - keptRows + keptRows / 10;
        kept.remove(0, excess);
        dropped += excess;
    }
    if (listener)
        for (const QString& row : rows)
            listener(row);

    AppendRows(mainLogPath, rows);
    for (const QString& folder : dest.recordFolders) {
        const bool there = dest.makeFolder ? dest.makeFolder(folder) : EnsureDirectoryExists(folder);
        if (there)
            AppendRows(FolderFile(folder), rows);
    }
}
