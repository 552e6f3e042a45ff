#pragma once
// One number of a station-owned INI file (the station settings, the error model) with the range an
// administrator may give it: read, checked, and a value that does not fit named with the one used.

#include <QSettings>
#include <QStringList>
#include <optional>

struct IniNumberKey {
    const char* name; // "section/key"
    double minimum, maximum;
    bool whole = false; // a count
};

// The key's value when the file has it and it fits; none when the file lacks it, or when it does
// not fit, which is added to `problems` with `used`, the value kept instead.
std::optional<double> ReadIniNumber(const QSettings& file, const IniNumberKey& key, double used,
                                    QStringList& problems);
