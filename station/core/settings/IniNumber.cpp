/*
 * Looks up one key and checks it against its range: a missing key gives none silently, an unusable
 * one gives none plus a problem line.
 */
#include "settings/IniNumber.h"

#include <cmath>

std::optional<double> ReadIniNumber(const QSettings& file, const IniNumberKey& key, double used,
                                    QStringList& problems) {
    if (!file.contains(key.name))
        return std::nullopt;
    const QString text = file.value(key.name).toString();
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (ok && std::isfinite(value) && value >= key.minimum && value <= key.maximum &&
        (!key.whole || value == std::floor(value)))
        return value;
    problems << QStringLiteral("%1: \"%2\" is not %3 from %4 to %5; %6 is used.")
                    .arg(QString::fromLatin1(key.name), text,
                         key.whole ? QStringLiteral("a whole number") : QStringLiteral("a number"))
                    .arg(key.minimum)
                    .arg(key.maximum)
                    .arg(used);
    return std::nullopt;
}
