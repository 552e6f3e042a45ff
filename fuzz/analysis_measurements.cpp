// The analysis stand-in's measurement files (tooling balls, T1/T2 and surface points).
#include "FuzzSupport.h"
#include "PointFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<NamedPoint> points;
    QString error;
    if (!ReadMeasurementFile(FuzzInputFile(data, size, QStringLiteral("TB_Measurements.csv")), points, error))
        FuzzRequire(!error.isEmpty(), "a refused measurement file says why");
    return 0;
}
