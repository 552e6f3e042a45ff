// The tooling ball measurement file, read back when a job resumes and by the drift check.
#include "FuzzSupport.h"
#include "data/LocPointList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LocPointList balls;
    LocPointList::ReadCounts counts;
    FuzzRequire(balls.load(FuzzInputFile(data, size), &counts), "a readable file loads");
    FuzzRequire(counts.kept == balls.GetSize(), "every kept row is a ball");
    balls.measurementRows();
    balls.toolSize();
    return 0;
}
