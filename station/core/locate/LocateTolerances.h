#pragma once
// The tolerances a locate is judged by. The tool's size (the largest distance between two nominal
// ball centres) picks a class, and the class picks the RMS and ball tolerances; an override swaps
// in the relaxed override tolerances and miss-or-discard percentage. All lengths in inches.

#include <QStringList>

class QueltSettings;
class Vector;

enum class ToolSizeClass { Small, Medium, Large };

// Small below Small Tool Size, medium from there up to below Medium Tool Size, large from there on
// (105.0 in. is medium and 190.0 in. large with the default sizes).
ToolSizeClass SizeClassOf(double toolSize, const QueltSettings& settings);

struct LocateTolerances {
    double toolSize = 0.0;
    ToolSizeClass sizeClass = ToolSizeClass::Small;
    int ballCount = 0;
    double classRms = 0.0; // the size class's tolerances, whatever the override
    double classBall = 0.0;
    double rms = 0.0;     // RMS tolerance in effect
    double ball = 0.0;    // ball tolerance in effect
    double percent = 0.0; // miss-or-discard percentage in effect
    // Balls that may be missed or discarded: ballCount x percent / 100, a real number (15 % of 17
    // balls allows 2.55).
    double limit = 0.0;

    // The limit rounded down to whole balls, as the reports print it.
    int LimitBalls() const;

    static LocateTolerances For(const QueltSettings& settings, double toolSize, int ballCount,
                                bool overrideActive);
};

// The locate step's start-of-step entry: tool size, the class's tolerances (never the override's)
// and the miss-or-discard limit in effect.
QStringList LocateStartLines(const LocateTolerances& tolerances);

// A flip test passes when no front/back difference (range in inches, azimuth and elevation in
// degrees) is beyond its tolerance; a difference equal to its tolerance passes.
bool FlipTestWithinTolerance(const Vector& difference, const QueltSettings& settings);
