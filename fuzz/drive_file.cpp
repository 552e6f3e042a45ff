// The drive file: the scan points of a part template, and the sub-group check over them.
#include "PointListRead.h"
#include "points/ScanPointList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ScanPointList points;
    RequirePointListRead(points, &ScanPointList::loadDriveFile, data, size);
    QStringList messages;
    points.checkSubGroups(messages);
    return 0;
}
