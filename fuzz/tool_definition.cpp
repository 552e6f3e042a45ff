// The tool definition: the nominal tooling balls of a tool, and the tool size taken from them.
#include "PointListRead.h"
#include "points/LocPointList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LocPointList balls;
    RequirePointListRead(balls, &LocPointList::loadNominals, data, size);
    balls.toolSize();
    return 0;
}
