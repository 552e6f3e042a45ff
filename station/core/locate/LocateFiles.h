#pragma once
// What an accepted locate leaves behind, each written whole or not at all: the transform as the
// next run's guess in both record folders, the tooling ball measurement file in both (not for a
// revaluation step), and after an override in the IML phase the override nominals in the tool
// definition folder.

#include <QDate>
#include <QStringList>

class JobPaths;
class LocateFit;
class LogSink;

// Writes the files for `date` (the DATE of the measurement file's name) and logs where the
// measurements went. Returns one line per file that could not be written, naming its path, for
// the operator; empty when everything was written. `ballFileName`, when given, gets the name of
// the tooling ball measurement file once its job copy is written (the phase's completion record
// names it), else an empty text.
QStringList SaveAcceptedLocate(const LocateFit& fit, const JobPaths& paths, bool imlPhase, bool reValueStep,
                               const QDate& date, LogSink* log, QString* ballFileName = nullptr);
