// The scan observation file, read back when a job resumes at its tool phase.
#include "PointListRead.h"
#include "points/ScanPointList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ScanPointList points;
    RequirePointListRead(points, &ScanPointList::loadObservations, data, size);
    points.observationRows();
    return 0;
}
