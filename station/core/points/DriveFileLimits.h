#pragma once
// How large a drive file the station takes: more rows or bytes than any real part has means the
// file is not a drive file (or not one this station can measure), and it is refused at once with
// its size and the limit, before the operator waits for it. The limits are the station's own
// settings ("QUELT Station.ini", StationSettings), named in the refusal so that an administrator
// knows where to raise them.

#include "zel/ZelText.h"

#include <QString>
#include <cmath>

struct DriveFileLimits {
    double rows = 500000;   // a whole number
    double megabytes = 100; // of 1,000,000 bytes
    qint64 Bytes() const { return static_cast<qint64>(std::llround(megabytes * 1e6)); }

    // Where the station's settings file holds them (section/key).
    static constexpr const char* kRowsKey = "driveFile/rowLimit";
    static constexpr const char* kMegabytesKey = "driveFile/sizeLimitMegabytes";
};

// "The drive file <path> is too large: 1,000,000 rows, beyond the limit of 500,000 rows
// ("driveFile/rowLimit" in QUELT Station.ini)."
QString DriveFileTooManyRowsText(const QString& path, qsizetype rows, const DriveFileLimits& limits);
// The same for its bytes: "... is too large: 150,000,000 bytes, beyond the limit of 100 MB
// ("driveFile/sizeLimitMegabytes" in QUELT Station.ini)."; for a device or a pipe "more than
// 100,000,000 bytes".
QString DriveFileTooManyBytesText(const QString& path, const BoundedRead& read,
                                  const DriveFileLimits& limits);
