#pragma once
// The locate's automatic tooling balls: every ball not measured yet (failed ones again) where the
// current transform predicts it, each accepted ball refining the transform that aims at the next.
// Each ball is measured under a "Measuring Tooling Ball..." progress window (ZELProgress), whose
// Cancel ends the pass after the current ball: a Cancel as the window comes up sends no request.

class InstrumentReading;
class LocateFit;
struct BallRun;

// True when at least one ball was accepted. A lost instrument (Instrument::Lost) ends the pass,
// logged, with the ball it was measuring left as it was.
bool MeasureLocateBalls(LocateFit& fit, const BallRun& run);

// Takes a measurement for the ball `row`: below the quality threshold the ball fails; otherwise it
// is measured and the fit is computed again. Logs either way.
void TakeLocateBall(LocateFit& fit, int row, const InstrumentReading& reading, const BallRun& run);
