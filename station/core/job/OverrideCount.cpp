/*
 * Keeps a count in the first cell of a text file and looks badges up in the first column of a CSV
 * list. Raising the count reads the old value through the reader, so a file that yields no count
 * starts again at 1.
 */
#include "job/OverrideCount.h"

#include "log/LogSink.h"
#include "points/NumberText.h"
#include "zel/ZelText.h"

#include <QFileInfo>

#include <climits>

int ReadOverrideCount(const QString& path) {
    TextFileContainer file;
    QString line;
    if (path.isEmpty() || !file.LoadFromFile(path) || !file.GetNextLine(line))
        return 0;
    QStringList items;
    StringHelper::GetCSVItems(line, items);
    int count = 0;
    // value(0) gives an empty string for a line without items. A rejected cell returns 0, which
    // callers cannot tell from a missing file or a stored 0.
    return ReadLeadingCount(items.value(0), count) ? count : 0;
}

bool WriteOverrideCount(const QString& path, LogSink* log) {
    // A count already at the largest int stays there rather than wrapping to a negative one.
    const int read = ReadOverrideCount(path);
    const int count = read == INT_MAX ? read : read + 1;
    const bool written = !path.isEmpty() && TextFileContainer({QString::number(count)}).SaveToFile(path);
    if (log)
        log->AddLogEntry(written ? QStringLiteral("Override file %1 updated with %2").arg(path).arg(count)
                                 : QStringLiteral("Could not write Override file %1 !!!").arg(path));
    return written;
}

OverrideAuthorization CheckOverrideBadge(const QString& listPath, const QString& badge) {
    // Tested before loading, so that an absent list and one that fails to load give different
    // answers.
    if (listPath.isEmpty() || !QFileInfo::exists(listPath))
        return OverrideAuthorization::NoList;
    TextFileContainer file;
    if (!file.LoadFromFile(listPath, TextFileContainer::LineMode::CsvRecords))
        return OverrideAuthorization::Unreadable;
    const QString wanted = badge.trimmed();
    QString line;
    while (file.GetNextLine(line)) {
        QStringList items;
        StringHelper::GetCSVItems(line, items);
        const QString listed = items.value(0).trimmed();
        // Blank first cells are skipped, so an empty badge ends as NotListed; " ab12 " matches
        // "AB12".
        if (!listed.isEmpty() && listed.compare(wanted, Qt::CaseInsensitive) == 0)
            return OverrideAuthorization::Listed;
    }
    return OverrideAuthorization::NotListed;
}
