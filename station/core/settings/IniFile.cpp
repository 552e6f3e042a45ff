/*
 * Opens an INI file through QSettings directly when it is missing or a regular file within the
 * limit, and otherwise through a bounded temporary copy.
 */
#include "settings/IniFile.h"

#include "zel/ZelText.h"

#include <QFileInfo>

IniFile::IniFile(const QString& path, qint64 limit) {
    const QFileInfo info(path);
    if (!info.exists() || (info.isFile() && info.size() <= limit)) {
        settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
        return;
    }
    QByteArray bytes;
    const BoundedRead read = ReadFileWithin(path, limit, bytes);
    if (read.result == BoundedRead::Result::TooLarge)
        refusal = QStringLiteral("The file %1 is too large: %2; every key keeps its default.")
                      .arg(path, SizeBeyondLimitText(read, limit));
    // What a pipe held, where QSettings reads it; an unreadable file has no keys, as QSettings finds.
    if (read.Ok() && copy.open() && copy.write(bytes) == bytes.size() && copy.flush()) {
        settings = std::make_unique<QSettings>(copy.fileName(), QSettings::IniFormat);
        return;
    }
    // Reached when the file was refused, unreadable or could not be copied. An object without keys
    // is still created, because Settings() dereferences the pointer unconditionally.
    settings = std::make_unique<QSettings>(QString(), QSettings::IniFormat);
}
