#include "ZelText.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

QStringList GetFilesInDirectory(const QString& wildcardPath) {
    QString folder, pattern;
    if (!StringHelper::ExtractDirectoryAndFilenameFromPath(wildcardPath, folder, pattern))
        return {};
    QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    // QDir's own name filters treat brackets as sets; match with our own wildcard test instead.
    // Names alone come from the listing; only a match is looked at to be a file, since on a network
    // share every look is a round trip and a job folder holds many files.
    const QStringList all =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    QStringList matches;
    for (const QString& name : all)
        if (StringHelper::WildCardTest(pattern, name, true, false) && QFileInfo(dir.filePath(name)).isFile())
            matches.append(name);
    std::sort(matches.begin(), matches.end());
    return matches;
}

bool EnsureDirectoryExists(const QString& folder) {
    if (folder.isEmpty())
        return false;
    if (QFileInfo(folder).isDir())
        return true; // the usual case (a log's folders, entry after entry): one look, no creating
    QDir dir;
    return dir.mkpath(folder) && QFileInfo(folder).isDir();
}
