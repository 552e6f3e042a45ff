// A located transform (the guess a resumed or repeated locate starts from): a loaded transform
// must write and read back unchanged.
#include "FuzzSupport.h"
#include "zel/ZelGeometry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Transform read;
    if (!read.LoadFromCSVFile(FuzzInputFile(data, size)))
        return 0;
    Transform again;
    FuzzRequire(again.FromCsvLines(read.ToCsvLines()), "a loaded transform reads back");
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            FuzzRequire(again.Rotation(row, col) == read.Rotation(row, col),
                        "a transform's rotation round-trips");
    FuzzRequire(again.GetTranslation() == read.GetTranslation(), "a transform's translation round-trips");
    return 0;
}
