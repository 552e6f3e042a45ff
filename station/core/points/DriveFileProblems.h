#pragma once
// What a drive file holds that no scan will measure as written: the rows it skipped (line
// number and why) and the names more than one point carries. The station shows these once before
// a process starts and `queltctl drive check` prints them, in the same words.

#include "points/RowReader.h"

#include <QString>
#include <QStringList>
#include <vector>

// Empty when there is nothing to say; else a heading naming `path`, then one line per skipped row
// and one per duplicated name.
QStringList DriveFileProblemLines(const QString& path, const std::vector<RowProblem>& skipped,
                                  const QStringList& duplicatedNames);
