// The settings file as the station loads it: read, unscrambled, taken apart.
#include "FuzzSupport.h"
#include "SettingsRoundTrip.h"
#include "settings/SettingsFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QueltSettings settings;
    if (SettingsFile::Load(FuzzInputFile(data, size), settings, nullptr).ok)
        RequireSettingsRoundTrip(settings);
    return 0;
}
