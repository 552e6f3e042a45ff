#pragma once
// Writing a scan's results once its drift check has passed, and the drift check's own file.
// Each file is written twice under one name (one date): the local backup copy first, then the
// job's copy; a failed write never stops the next one.

#include "job/JobPaths.h"

#include <QString>
#include <QStringList>

class LocPointList;
class LogSink;
class ScanPointList;

// The four writes in order: the scan measurement file into the backup job folder and the job
// folder, then the scan observation file into both record folders. Failures ("Could not save
// measurements to backup file: %s", ...) and the job copies' "saved to" lines are logged as one
// entry. True only when all four writes succeeded.
bool SaveScanData(const ScanPointList& points, const JobPaths& paths, bool imlPhase, const QString& date,
                  LogSink* log);

// The drift check's balls (tooling ball measurement format) into both record folders. Logs
// "Drift Measurements saved to: %s" for the job copy; the paths of failed copies are returned, in
// writing order.
QStringList SaveDriftMeasurements(const LocPointList& balls, const JobPaths& paths, JobPhase phase,
                                  const QString& date, LogSink* log);
