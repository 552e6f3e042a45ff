/*
 * Builds the sentences that refuse an oversized drive file, each ending with the settings key that
 * holds the limit. Nothing here compares a size with its limit.
 */
#include "points/DriveFileLimits.h"

namespace {
QString Where(const char* key) {
    return QStringLiteral("(\"%1\" in QUELT Station.ini)").arg(QLatin1String(key));
}
} // namespace

QString DriveFileTooManyRowsText(const QString& path, qsizetype rows, const DriveFileLimits& limits) {
    // The row limit is a double, so it is cast to an integer before grouping: 500000.0 shows as
    // 500,000.
    return QStringLiteral("The drive file %1 is too large: %2 rows, beyond the limit of %3 rows %4.")
        .arg(path, GroupedCount(rows), GroupedCount(static_cast<qint64>(limits.rows)),
             Where(DriveFileLimits::kRowsKey));
}

QString DriveFileTooManyBytesText(const QString& path, const BoundedRead& read,
                                  const DriveFileLimits& limits) {
    const QString limit = QStringLiteral("%1 MB").arg(limits.megabytes);
    return QStringLiteral("The drive file %1 is too large: %2 %3.")
        .arg(path, SizeBeyondLimitText(read, limits.Bytes(), limit), Where(DriveFileLimits::kMegabytesKey));
}
