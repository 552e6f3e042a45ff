// The simulator's scene file. A scene that loads must also survive its own written form (the
// demo writes scenes, the control channel hands them out) and make an instrument.
#include "FuzzSupport.h"
#include "SimInstrument.h"
#include "SimScene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SimScene scene;
    QString error;
    if (!SimScene::LoadFromFile(FuzzInputFile(data, size, QStringLiteral("scene.json")), scene, error)) {
        FuzzRequire(!error.isEmpty(), "a refused scene says why");
        return 0;
    }
    SimScene again;
    FuzzRequire(SimScene::FromJson(scene.ToJson(), again, error), "a loaded scene reads back from its JSON");
    SimInstrument instrument(scene);
    return 0;
}
