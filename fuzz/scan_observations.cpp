// The scan observation file, read back when a job resumes at its tool phase.
#include "FuzzSupport.h"
#include "data/ScanPointList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ScanPointList points;
    ScanPointList::ReadCounts counts;
    FuzzRequire(points.loadObservations(FuzzInputFile(data, size), &counts), "a readable file loads");
    FuzzRequire(counts.kept == points.GetSize(), "every kept row is a point");
    points.observationRows();
    return 0;
}
