// The drive file: the scan points of a part template.
#include "FuzzSupport.h"
#include "data/ScanPointList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ScanPointList points;
    ScanPointList::ReadCounts counts;
    FuzzRequire(points.loadDriveFile(FuzzInputFile(data, size), &counts), "a readable drive file loads");
    FuzzRequire(counts.kept == points.GetSize(), "every kept row is a point");
    QStringList messages;
    points.checkSubGroups(messages);
    return 0;
}
