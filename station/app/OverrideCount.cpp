/*
 * Keeps the count of overrides as a number in a small text file and looks up badges in a CSV list.
 * Reading never fails outright: whatever cannot be read as a number counts as 0.
 */
#include "app/OverrideCount.h"

#include "data/LogSink.h"
#include "zel/ZelText.h"

#include <QFileInfo>
#include <QRegularExpression>

int ReadOverrideCount(const QString& path) {
    TextFileContainer file;
    QString line;
    if (path.isEmpty() || !file.LoadFromFile(path) || !file.GetNextLine(line))
        return 0;
    QStringList items;
    StringHelper::GetCSVItems(line, items);
    // "%d": leading blanks, an optional sign, then the longest run of digits.
    static const QRegularExpression leading(QStringLiteral("^\\s*([+-]?\\d+)"));
    // "12 abc" gives 12, while "abc" gives no match and so 0.
    const QRegularExpressionMatch match = leading.match(items.value(0));
    if (!match.hasMatch())
        return 0;
    // toInt fails on digits too large for an int; that also counts as 0.
    bool ok = false;
    const int count = match.captured(1).toInt(&ok);
    return ok ? count : 0;
}

bool WriteOverrideCount(const QString& path, LogSink* log) {
    // A missing or unreadable file reads as 0, so the first override writes 1.
    const int count = ReadOverrideCount(path) + 1;
    const bool written = !path.isEmpty() && TextFileContainer({QString::number(count)}).SaveToFile(path);
    if (log)
        log->AddLogEntry(written ? QStringLiteral("Override file %1 updated with %2").arg(path).arg(count)
                                 : QStringLiteral("Could not write Override file %1 !!!").arg(path));
    return written;
}

OverrideAuthorization CheckOverrideBadge(const QString& listPath, const QString& badge) {
    if (listPath.isEmpty() || !QFileInfo::exists(listPath))
        return OverrideAuthorization::NoList;
    TextFileContainer file;
    // Read by CSV records, not plain lines, so a quoted field may span lines.
    if (!file.LoadFromFile(listPath, TextFileContainer::LineMode::CsvRecords))
        return OverrideAuthorization::Unreadable;
    const QString wanted = badge.trimmed();
    QString line;
    while (file.GetNextLine(line)) {
        QStringList items;
        StringHelper::GetCSVItems(line, items);
        const QString listed = items.value(0).trimmed();
        // Blank first columns are skipped, so an empty badge matches no row. Case and outer blanks
        // do not matter.
        if (!listed.isEmpty() && listed.compare(wanted, Qt::CaseInsensitive) == 0)
            return OverrideAuthorization::Listed;
    }
    return OverrideAuthorization::NotListed;
}
