#pragma once
// Judging a drift check: the tooling balls measured again after a scan against where they were
// before it. A ball's drift is the length of its delta (reference minus new centre, inches).
//
// In this order: more missed balls than the Drift Miss Limit asks for a clean-and-retry (equal is
// allowed); a largest drift strictly above the Drift Failure Limit fails; more balls strictly above
// the Drift Warning Limit than allowed fails, where allowed = Drift Above Warning Limit % of the
// ball count (missed balls included) + 0.5, a real number (8 balls at 15 % allow 1.7, so one ball
// passes and two fail; 10 balls allow 2.0, so two pass and three fail); otherwise the check passes.

#include <QString>

class LocPointList;
class QueltSettings;

struct DriftEvaluation {
    enum class Verdict { Passed, TooManyMissed, MaxExceeded, WarningExceeded };

    Verdict verdict = Verdict::Passed;
    double rms = 0.0; // over the measured balls
    double max = 0.0;
    int missed = 0; // balls not measured (never or failed)
    int ballCount = 0;
    int aboveWarning = 0;
    double allowedAboveWarning = 0.0;

    bool Failed() const { return verdict == Verdict::MaxExceeded || verdict == Verdict::WarningExceeded; }
    // "Drift Completed.  RMS = ..., Max = ..., missed <n> of <count> points."
    QString SummaryLine() const;
};

DriftEvaluation EvaluateDrift(const LocPointList& balls, const QueltSettings& settings);
