// The tool's override count file and the list of badges allowed to override.
#include "FuzzSupport.h"
#include "job/OverrideCount.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = FuzzInputFile(data, size);
    ReadOverrideCount(path);
    CheckOverrideBadge(path, QStringLiteral("B-1234"));
    return 0;
}
