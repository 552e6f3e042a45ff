// "radar connection.csv": the instrument's remembered address.
#include "FuzzSupport.h"
#include "job/RadarConnectionFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RadarConnectionFile::Read(FuzzInputFile(data, size));
    return 0;
}
