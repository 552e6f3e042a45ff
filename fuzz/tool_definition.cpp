// The tool definition: the nominal tooling balls of a tool, and the tool size taken from them.
#include "FuzzSupport.h"
#include "data/LocPointList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LocPointList balls;
    LocPointList::ReadCounts counts;
    FuzzRequire(balls.loadNominals(FuzzInputFile(data, size), &counts), "a readable file loads");
    FuzzRequire(counts.kept == balls.GetSize(), "every kept row is a ball");
    balls.toolSize();
    return 0;
}
