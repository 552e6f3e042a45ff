#pragma once
// After the instrument came back (a reconnect) its head may have been moved: the balls that
// located it are measured again where they were, as a drift check does. Within the drift
// tolerance the locate holds; beyond it the instrument is located again from those measurements
// when the fit meets the locate tolerances; otherwise it must be located again by the operator.

#include "zel/ZelGeometry.h"

class LocPointList;
class QueltSettings;
struct BallRun;

struct LocateRecheck {
    enum class Verdict {
        Holds,      // every ball where it was: the locate stands
        Relocated,  // moved, and located again from the balls: `instrumentToPart` is the new locate
        NotLocated, // moved, and the balls could not locate it: a new locate is needed
        Stopped,    // the operator stopped it, or the instrument was lost again
    };
    Verdict verdict = Verdict::Stopped;
    Transform instrumentToPart;
};

// `locateBalls` are the locate's balls as it accepted them (their instrument-frame centres).
LocateRecheck RecheckLocate(const LocPointList& locateBalls, const BallRun& run,
                            const QueltSettings& settings);
