#pragma once
// The files the station exchanges with the analysis application during a tool revaluation, without
// windows: the nominals it extracts ("nominals.dat"), the measurement files the station hands it,
// the status of its registration results, and whole-file copies. What is installed from the
// revalued balls is BallInstall's.

#include "zel/ZelGeometry.h"

#include <QString>
#include <QStringList>

class LocPointList;
class LogSink;
class ScanPointList;
class TextFileContainer;

namespace AnalysisFiles {

inline const QString kBallMeasurements = QStringLiteral("TB_Measurements.csv");
inline const QString kBracketMeasurements = QStringLiteral("T1_T2_Measurements.csv");
inline const QString kSurfaceMeasurements = QStringLiteral("Surface_Measurements.csv");

// The T1/T2 points of a revaluation: exactly four lines of the nominals file.
constexpr int kBracketPointCount = 4;
// A tool definition needs at least this many balls to locate the instrument on it.
constexpr int kMinToolingBalls = 3;

// "nominals.dat": line 1 the status (0 success), line 2 a message; on success four T1/T2 lines
// (name, x, y, z) and then any number of surface lines (name, x, y, z, i, j, k). Every line is
// logged first as one entry. A status other than 0 gives its message as `error`; a missing line
// among the first six, a short line, or an item that is not a number (the status included) gives
// "Invalid format". On failure both lists are left as they were.
bool ParseNominals(const TextFileContainer& file, LogSink* log, QString& error, LocPointList& brackets,
                   ScanPointList& surface);

// The three measurement files in `workFolder` (ending in '/'): the measured tooling balls and T1/T2
// points carried into the part frame by `instrumentToPart`, and the measured surface points (part
// frame already). False as soon as one cannot be written.
bool WriteMeasurements(const QString& workFolder, const Transform& instrumentToPart,
                       const LocPointList& balls, const LocPointList& brackets, const ScanPointList& surface,
                       LogSink* log);

// The status of a registration results file: item 1 of line 1 as a whole number (blanks around
// it allowed). False when there is no first line or the item is not a whole number.
bool ReadResultsStatus(const TextFileContainer& results, int& status);

// Every byte of the file at `path`; false when it cannot be read whole.
bool ReadFileWhole(const QString& path, QByteArray& bytes);

// Copies `from` over `to` whole or not at all (the old `to` stays until the new one is complete).
bool CopyFileWhole(const QString& from, const QString& to);

} // namespace AnalysisFiles
