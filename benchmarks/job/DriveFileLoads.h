#pragma once
// The station's drive file reader at size: a large file against a plain loader of the same bytes
// (std::from_chars, no checks), and a file far beyond the station's limits, timed until the reader
// returns, with what the station then says about it.

#include <QString>
#include <QStringList>

// Writes a drive file of the large part with `points` rows to `path`, row by row.
bool WriteLargeDriveFile(const QString& path, int points);

struct LoadComparison {
    int points = 0;
    double stationSeconds = 0; // ScanPointList::loadDriveFile, the best of three
    double plainSeconds = 0;   // the plain loader, the best of three
};
LoadComparison CompareDriveFileLoads(const QString& path);

struct BeyondLimits {
    int rows = 0;
    qint64 bytes = 0;
    double seconds = 0; // until the reader returned
    double addedMb = 0; // memory the load added at its peak
    bool loaded = false;
    int points = 0;
    QStringList message; // what the station says about the file (its own words)
};
BeyondLimits LoadBeyondLimits(const QString& path, int rows);
