#include "settings/StationSettings.h"

#include "zel/ZelText.h"

#include <QFileInfo>
#include <QSettings>
#include <cmath>

namespace {

struct Key {
    const char* name;
    double InstrumentLimits::*value;
    double minimum, maximum;
};

const Key kKeys[] = {
    {"instrument/aimLimitSeconds", &InstrumentLimits::aimSeconds, 0.1, 600.0},
    {"instrument/measureLimitSeconds", &InstrumentLimits::measureSeconds, 0.1, 3600.0},
    {"instrument/waitNoticeSeconds", &InstrumentLimits::noticeSeconds, 0.0, 600.0},
};

bool WriteDefaults(const QString& path) {
    const InstrumentLimits defaults;
    TextFileContainer file;
    file.AddLine(QStringLiteral("; The station's own settings.  Times in seconds."));
    file.AddLine(QStringLiteral("[instrument]"));
    for (const Key& key : kKeys)
        file.AddLine(QStringLiteral("%1=%2").arg(QString::fromLatin1(key.name).section('/', 1),
                                                 QString::number(defaults.*key.value)));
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
    const QSettings file(path, QSettings::IniFormat);
    for (const Key& key : kKeys) {
        if (!file.contains(key.name))
            continue;
        bool ok = false;
        const double value = file.value(key.name).toString().toDouble(&ok);
        if (!ok || !std::isfinite(value) || value < key.minimum || value > key.maximum) {
            result.problems << QStringLiteral("%1: \"%2\" is not a number from %3 to %4; %5 is used.")
                                   .arg(QString::fromLatin1(key.name), file.value(key.name).toString())
                                   .arg(key.minimum)
                                   .arg(key.maximum)
                                   .arg(result.instrument.*key.value);
            continue;
        }
        result.instrument.*key.value = value;
    }
    return result;
}
