// The analysis stand-in's job file: the part model it extracts nominals from and registers to.
#include "AnalysisJob.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    AnalysisJob job;
    QString error;
    const bool loaded = job.Load(FuzzInputFile(data, size, QStringLiteral("part_Template.tyjob")), error);
    FuzzRequire(loaded || !error.isEmpty(), "a refused job file says why");
    FuzzRequire(!loaded || job.bracketPoints.size() == AnalysisJob::kBracketPointCount,
                "a loaded job has its four T1/T2 points");
    return 0;
}
