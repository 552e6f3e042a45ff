#pragma once
// "radar connection.csv" in the data root: the instrument's address remembered between runs.
//   line 1: address, port      (used only with both fields; a port that is no number reads 0)
//   line 2: one integer        (kept as read and written back; 200 when the line is missing)

#include <QString>

struct RadarConnectionFile {
    static constexpr int kDefaultKept = 200;

    bool stored = false; // line 1 held an address and a port
    QString address;
    int port = 0;
    int kept = kDefaultKept;

    // A missing or unreadable file gives no stored connection and the default kept value.
    static RadarConnectionFile Read(const QString& path);
    // Writes both lines, the whole file or nothing; false on failure.
    static bool Write(const QString& path, const QString& address, int port, int kept);
};
