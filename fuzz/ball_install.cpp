// What "Apply new TB" installs from the tool's tooling ball file and the analysis' revalued file.
// The input's first byte says where the two files part: the rest, cut at that fraction of its size.
#include "FuzzSupport.h"
#include "revalue/BallInstall.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const QByteArray rest(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    const qsizetype cut = rest.size() * data[0] / 256;
    const QByteArray tool = rest.left(cut), analysis = rest.mid(cut);
    const BallInstall install = PlanBallInstall(tool, analysis);
    FuzzRequire(install.wholeFile == (install.notRevalued.isEmpty() && install.notDefined.isEmpty()),
                "the analysis' file is installed whole exactly when both name the same balls");
    FuzzRequire(!install.wholeFile || install.bytes == analysis, "a whole install is the analysis' bytes");
    FuzzRequire(install.bytes.isEmpty() != install.error.isEmpty() || install.wholeFile || tool.isEmpty(),
                "a file is made, or refused with a reason");
    if (install.wholeFile || install.bytes.isEmpty())
        return 0;
    // Nothing but numbers changed: the changed file names the same balls, each revalued again.
    const BallInstall again = PlanBallInstall(install.bytes, analysis);
    FuzzRequire(again.notRevalued == install.notRevalued && again.notDefined == install.notDefined &&
                    again.revalued == install.revalued,
                "the changed tool file holds the same balls");
    return 0;
}
