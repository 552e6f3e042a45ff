#pragma once
// A settings record that loaded is stored and loaded again: it must come back the same, so that
// every file the station saves reads back.

#include "FuzzSupport.h"
#include "settings/BinaryArchive.h"
#include "settings/QueltSettings.h"

inline void RequireSettingsRoundTrip(const QueltSettings& settings) {
    QueltSettings copy(settings);
    BinaryArchive stored;
    copy.Serialize(stored);
    BinaryArchive loading(stored.Image());
    QueltSettings again;
    again.Serialize(loading);
    FuzzRequire(again == settings, "a loaded settings record reads back the same after storing");
}
