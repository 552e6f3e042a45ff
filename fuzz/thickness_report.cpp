// A thickness report read back for the trend: any file in a job's record folder may be damaged.
#include "FuzzSupport.h"
#include "trend/ThicknessReportValues.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ThicknessReportValues values;
    QString error;
    const bool read =
        ThicknessReportValues::Read(FuzzInputFile(data, size, QStringLiteral("report.csv")), values, error);
    FuzzRequire(read == error.isEmpty(), "a report is read, or refused with a reason");
    FuzzRequire(read || (values.groups.empty() && values.points.empty()), "a refused report keeps nothing");
    for (const auto* list : {&values.groups, &values.points})
        for (const NamedExcess& v : *list)
            FuzzRequire(std::isfinite(v.excess) && !v.name.isEmpty(),
                        "every value read is a number with a name");
    return 0;
}
