/*
 * Uses one table of keys in both directions: to write a new file from default values and to read a
 * file into the result. Loading creates a missing file first and then opens the same path, so a
 * fresh file is read like an edited one. The result starts with its defaults, and a key replaces
 * its value only when it reads; what fails is gathered in problems.
 */
#include "settings/StationSettings.h"

#include "settings/IniFile.h"
#include "settings/IniNumber.h"
#include "zel/ZelText.h"

#include <QFileInfo>

namespace {

struct Key {
    IniNumberKey key;
    // Returns a reference, so one entry serves both to fetch a default and to store a value read.
    double& (*value)(StationSettings&);
    const char* note = nullptr; // the line above the section in a new file
};

// Keys of one section must stand together, since WriteDefaults starts a header whenever the
// section name changes. A note is written only from a section's first key.
const Key kKeys[] = {
    {{"instrument/aimLimitSeconds", 0.1, 600.0},
     [](StationSettings& s) -> double& { return s.instrument.aimSeconds; }},
    {{"instrument/measureLimitSeconds", 0.1, 3600.0},
     [](StationSettings& s) -> double& { return s.instrument.measureSeconds; }},
    {{"instrument/waitNoticeSeconds", 0.0, 600.0},
     [](StationSettings& s) -> double& { return s.instrument.noticeSeconds; }},
    {{DriveFileLimits::kRowsKey, 1.0, 100'000'000.0, true},
     [](StationSettings& s) -> double& { return s.driveFile.rows; },
     "A drive file with more rows or megabytes (of 1,000,000 bytes) than these is refused."},
    {{DriveFileLimits::kMegabytesKey, 0.001, 100'000.0},
     [](StationSettings& s) -> double& { return s.driveFile.megabytes; }},
};

bool WriteDefaults(const QString& path) {
    StationSettings defaults;
    TextFileContainer file;
    file.AddLine(QStringLiteral("; The station's own settings.  Times in seconds."));
    QString section;
    for (const Key& key : kKeys) {
        const QString name = QString::fromLatin1(key.key.name);
        if (name.section('/', 0, 0) != section) {
            section = name.section('/', 0, 0);
            if (key.note)
                file.AddLine(QStringLiteral("; %1").arg(QLatin1String(key.note)));
            file.AddLine(QStringLiteral("[%1]").arg(section));
        }
        // instrument/aimLimitSeconds becomes aimLimitSeconds=10 under [instrument].
        // QString::number keeps six significant digits, so a default with more would be written
        // rounded.
        file.AddLine(QStringLiteral("%1=%2").arg(name.section('/', 1), QString::number(key.value(defaults))));
    }
    return file.SaveToFile(path);
}

} // namespace

QString StationSettingsFileName() {
    return QStringLiteral("QUELT Station.ini");
}

StationSettings LoadStationSettings(const QString& path) {
    StationSettings result;
    if (!QFileInfo::exists(path) && !WriteDefaults(path))
        result.problems
            << QStringLiteral("The station settings could not be written with their defaults: %1").arg(path);
    const IniFile file(path);
    // Returning before the keys are read gives a refused file its one line and leaves every
    // default in place.
    if (!file.Refusal().isEmpty()) {
        result.problems << file.Refusal();
        return result;
    }
    for (const Key& key : kKeys) {
        double& value = key.value(result);
        if (const auto read = ReadIniNumber(file.Settings(), key.key, value, result.problems))
            value = *read;
    }
    return result;
}
