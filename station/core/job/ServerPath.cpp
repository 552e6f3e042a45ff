/*
 * Takes the first item of a file's first line and passes it on only as an absolute path beginning
 * with '/'.
 */
#include "job/ServerPath.h"

#include "zel/ZelText.h"

#include <QDir>

ServerPathResult ReadServerPath(const QString& file) {
    ServerPathResult result;
    TextFileContainer text;
    QString first;
    if (!text.LoadFromFile(file) || !text.GetNextLine(first))
        return result;
    QStringList items;
    if (StringHelper::GetCSVItems(first, items) < 1)
        return result;
    const QString value = items.first().trimmed();
    if (value.isEmpty() || !value.startsWith(u'/') || !QDir::isAbsolutePath(value)) {
        result.rejectedValue = items.first();
        return result;
    }
    result.ok = true;
    // cleanPath drops a trailing slash, so the closing separator has to be added after it.
    result.path = QDir::cleanPath(value);
    StringHelper::EnsureTrailingBS(result.path);
    return result;
}
