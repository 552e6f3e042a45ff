// The tooling ball measurement file, read back when a job resumes and by the drift check.
#include "PointListRead.h"
#include "points/LocPointList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LocPointList balls;
    RequirePointListRead(balls, &LocPointList::load, data, size);
    balls.measurementRows();
    balls.toolSize();
    return 0;
}
