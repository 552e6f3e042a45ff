// The part number lookup: wildcard patterns from the file matched against typed part numbers.
#include "FuzzSupport.h"
#include "points/PartNumberLookup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PartNumberLookup lookup;
    FuzzRequire(lookup.Load(FuzzInputFile(data, size)), "a readable file loads");
    QString planning;
    lookup.LookupPartNumber(QStringLiteral("DEMO-1001-A7"), planning);
    // Every pattern against every other: the matching must stay quick for any pattern.
    for (int i = 0; i < lookup.GetSize() && i < 64; ++i)
        lookup.LookupPartNumber(lookup.GetAt(i)->planningPart, planning);
    return 0;
}
