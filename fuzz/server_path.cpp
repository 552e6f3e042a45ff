// "server path.csv": the server data root; a value that is not an absolute folder is refused.
#include "FuzzSupport.h"
#include "job/ServerPath.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ServerPathResult result = ReadServerPath(FuzzInputFile(data, size));
    FuzzRequire(!result.ok || (result.path.startsWith(u'/') && result.path.endsWith(u'/')),
                "an accepted server path is an absolute folder");
    return 0;
}
