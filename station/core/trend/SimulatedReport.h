#pragma once
// A thickness report of a part that was never measured, for the demo archive, the benchmark and
// the tests: the drive file's points with the given excess thickness each, passed through the
// results step's own analysis and report writer, so the file is what the station writes for such
// a part.

#include "points/ScanPointList.h"

#include <QString>
#include <functional>

class CsvWriter;

namespace SimulatedReport {
// `excess(i)` is point i's measured minus nominal thickness (inches); a NaN leaves it unmeasured.
CsvWriter Build(const ScanPointList& drivePoints, const std::function<double(int)>& excess);
} // namespace SimulatedReport
