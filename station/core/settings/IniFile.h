#pragma once
// A station-owned INI file (the station settings, the error model) read within a size limit: an
// INI file of a few keys is small, and QSettings would read a device or a pipe without end. A
// regular file within the limit is read where it lies; any other file (a pipe) only up to the
// limit, and then from a copy.

#include <QSettings>
#include <QString>
#include <QTemporaryFile>
#include <memory>

inline constexpr qint64 kIniFileMaxBytes = 1'000'000;

class IniFile {
public:
    explicit IniFile(const QString& path, qint64 limit = kIniFileMaxBytes);
    // The file's keys; none when it was refused or is missing.
    const QSettings& Settings() const { return *settings; }
    // "The file <path> is too large: ..., beyond the limit of 1 MB; every key keeps its default."
    // when the file was refused for its size; else empty.
    const QString& Refusal() const { return refusal; }

private:
    QTemporaryFile copy;
    std::unique_ptr<QSettings> settings;
    QString refusal;
};
