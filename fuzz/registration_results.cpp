// "registration results.csv": the analysis application's status line, then named figures.
#include "FuzzSupport.h"
#include "revalue/AnalysisFiles.h"
#include "zel/ZelText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TextFileContainer file;
    if (!file.LoadFromFile(FuzzInputFile(data, size, QStringLiteral("registration results.csv"))))
        return 0;
    int status = -1;
    AnalysisFiles::ReadResultsStatus(file, status);
    return 0;
}
