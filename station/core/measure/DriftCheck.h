#pragma once
// The drift check's measuring: the balls that located the instrument before a scan, measured again
// where they were then (each ball's `previousMeasured`), a second pass for the missed ones (once
// per check), then the judgement (DriftEvaluation) logged. Each ball is measured under a
// "Measuring Tooling Ball..." progress window whose Cancel ends the pass after the current ball,
// and then nothing is judged; the step acts on the verdict.

#include "scan/DriftEvaluation.h"

class LocPointList;
class QueltSettings;
struct BallRun;

class DriftCheck {
public:
    // InstrumentLost: the pass stopped at a lost instrument (logged), its ball left to measure.
    enum class Result { Stopped, Judged, InstrumentLost };

    explicit DriftCheck(LocPointList& balls) : balls(balls) {}

    bool secondPassDone = false;
    DriftEvaluation evaluation; // of the last judged check

    // Measures (both passes while the second is due), then judges and logs the verdict.
    Result Run(const BallRun& run, const QueltSettings& settings);
    // Measures every ball not measured in this check (never, or failed) at its reference; true when
    // at least one was measured.
    bool MeasurePass(const BallRun& run);

private:
    LocPointList& balls;
};
