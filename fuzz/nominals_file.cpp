// "nominals.dat", the analysis application's extracted T1/T2 points and tool-surface points.
#include "FuzzSupport.h"
#include "points/LocPointList.h"
#include "points/ScanPointList.h"
#include "revalue/AnalysisFiles.h"
#include "zel/ZelText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TextFileContainer file;
    if (!file.LoadFromFile(FuzzInputFile(data, size, QStringLiteral("nominals.dat"))))
        return 0;
    LocPointList brackets;
    ScanPointList surface;
    QString error;
    // `error` is still empty here, so whatever it holds afterwards comes from the parser.
    const bool read = AnalysisFiles::ParseNominals(file, nullptr, error, brackets, surface);
    // Both mixtures stop the run: success with a message left behind, and a refusal with an empty
    // one.
    FuzzRequire(read != !error.isEmpty(), "a nominals file is read, or refused with a message");
    // The count is required only after a successful read; a refused file may leave the lists
    // partly filled.
    FuzzRequire(!read || brackets.GetSize() == AnalysisFiles::kBracketPointCount,
                "a nominals file that reads holds the four T1/T2 points");
    return 0;
}
