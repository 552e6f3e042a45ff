/*
 * Builds a report for invented excesses by placing tool and IML points that far apart and running
 * the normal thickness analysis over them.
 */
#include "trend/SimulatedReport.h"

#include "results/ThicknessAnalysis.h"
#include "zel/ZelCsvWriter.h"

#include <cmath>

namespace SimulatedReport {

CsvWriter Build(const ScanPointList& drivePoints, const std::function<double(int)>& excess) {
    // No film: the IML point lies exactly the measured thickness from the tool point.
    ScanPointList iml, tool;
    iml.copyFrom(drivePoints);
    tool.copyFrom(drivePoints);
    for (int i = 0; i < iml.GetSize(); ++i) {
        ScanPoint& in = *iml.GetAt(i);
        ScanPoint& out = *tool.GetAt(i);
        const double e = excess(i);
        in.status = out.status = std::isfinite(e);
        if (!in.status)
            continue;
        out.measured = out.nominal;
        // A nominal thickness of 0.250 and an excess of 0.002 move the point by 0.252 times its
        // direction vector.
        in.measured = in.nominal + in.direction * (in.nominalThickness + e);
    }
    ThicknessAnalysis analysis;
    analysis.computeThickness(iml, tool, 0.0);
    return analysis.ThicknessFile();
}

} // namespace SimulatedReport
