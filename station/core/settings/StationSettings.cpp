/*
 * Reads the instrument's time limits from an INI file, creating it with the defaults if absent.
 * One table ties each key and its range to a member and drives both writing and reading, so a new
 * limit needs just a member and a row.
 */
#include "settings/StationSettings.h"

#include "settings/IniNumber.h"
#include "zel/ZelText.h"

#include <QFileInfo>
#include <QSettings>

namespace {

struct Key {
    IniNumberKey key;
    double InstrumentLimits::*value;
};

const Key kKeys[] = {
    {{"instrument/aimLimitSeconds", 0.1, 600.0}, &InstrumentLimits::aimSeconds},
    {{"instrument/measureLimitSeconds", 0.1, 3600.0}, &InstrumentLimits::measureSeconds},
    {{"instrument/waitNoticeSeconds", 0.0, 600.0}, &InstrumentLimits::noticeSeconds},
};

bool WriteDefaults(const QString& path) {
    const InstrumentLimits defaults;
    TextFileContainer file;
    file.AddLine(QStringLiteral("; The station's own settings.  Times in seconds."));
    file.AddLine(QStringLiteral("[instrument]"));
    // The section name is already in the header line, so section('/', 1) cuts
    // "instrument/aimLimitSeconds" to "aimLimitSeconds".
    for (const Key& key : kKeys)
        file.AddLine(QStringLiteral("%1=%2").arg(QString::fromLatin1(key.key.name).section('/', 1),
                                                 QString::number(defaults.*key.value)));
    return file.SaveToFile(path);
}

} // namespace

QString StationSettingsFileName() {
    return QStringLiteral("QUELT Station.ini");
}

StationSettings LoadStationSettings(const QString& path) {
    StationSettings result;
    // The file must be written before QSettings opens it. A failed write is only noted; the keys
    // are then missing and the defaults stay.
    if (!QFileInfo::exists(path) && !WriteDefaults(path))
        result.problems
            << QStringLiteral("The station settings could not be written with their defaults: %1").arg(path);
    const QSettings file(path, QSettings::IniFormat);
    // The member still holds its default here, so that is the value a problem line names as used.
    for (const Key& key : kKeys)
        if (const auto value = ReadIniNumber(file, key.key, result.instrument.*key.value, result.problems))
            result.instrument.*key.value = *value;
    return result;
}
