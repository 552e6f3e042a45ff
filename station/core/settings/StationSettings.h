#pragma once
// The station's own settings, in a file of its own beside the settings file ("QUELT Station.ini"
// in the configuration folder), so that the settings file keeps its format: what an administrator
// may tune about the instrument connection and the largest drive file taken. A missing file is
// written with the defaults so the administrator finds every key; a key that does not read keeps
// its default and is named.

#include "points/DriveFileLimits.h"

#include <QString>
#include <QStringList>

struct InstrumentLimits {
    double aimSeconds = 10.0;      // how long an aiming call may wait for its reply
    double measureSeconds = 120.0; // how long a measuring call may wait
    double noticeSeconds = 3.0;    // a wait longer than this is shown, with a Stop
};

struct StationSettings {
    InstrumentLimits instrument;
    DriveFileLimits driveFile;
    // One line per key that did not read (it keeps its default); empty when all did.
    QStringList problems;
};

QString StationSettingsFileName(); // "QUELT Station.ini"

// Reads the file at `path`; writes it with the defaults first when it is not there (a file that
// cannot be written is named in `problems`, and the defaults hold). A file that is no INI file
// of a few keys (beyond kIniFileMaxBytes: a device, a pipe) is not read: it is named, and the
// defaults hold.
StationSettings LoadStationSettings(const QString& path);
