#pragma once
// Cold start in a process of its own: the station up to the first paint of its job entry window,
// or a bare Qt Widgets window (a QWidget shown) up to its first paint. The process writes the
// steady-clock time of that paint into `resultFile` and ends at once; the caller, which knows when
// it started the process, takes the difference.

#include <QString>

int RunStationColdStart(const QString& root, const QString& resultFile);
int RunBareWindowColdStart(const QString& resultFile);
