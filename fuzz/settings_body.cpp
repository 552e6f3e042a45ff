// The settings file's body without the scrambling, so that the fuzzer sees every version's layout,
// lengths and counts directly.
#include "SettingsRoundTrip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QueltSettings settings;
    try {
        BinaryArchive ar(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
        settings.Serialize(ar);
    } catch (const ArchiveException&) {
        return 0;
    }
    RequireSettingsRoundTrip(settings);
    return 0;
}
