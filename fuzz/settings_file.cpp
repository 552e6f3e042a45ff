// The settings file as the station loads it: read whole, unscrambled, taken apart.
#include "FuzzSupport.h"
#include "SettingsRoundTrip.h"
#include "settings/ArchiveCryptic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QueltSettings settings;
    ArchiveCryptic archive(FuzzInputFile(data, size), &settings);
    if (archive.Load())
        RequireSettingsRoundTrip(settings);
    else
        FuzzRequire(!archive.LastError().isEmpty(), "a refused settings file says why");
    return 0;
}
