/*
 * Turns the tool size, the ball count and the override state into the limits a locate is judged
 * by. LocateTolerances::For classes the size and fills in both the class's own tolerances and
 * those in effect; the start lines print the former, the fit is judged by the latter. The flip
 * test check stands apart and reads its tolerances straight from the settings.
 */
#include "locate/LocateTolerances.h"

#include "settings/QueltSettings.h"
#include "zel/ZelGeometry.h"

#include <cmath>

ToolSizeClass SizeClassOf(double toolSize, const QueltSettings& settings) {
    // Small is tested first, so if the medium size is set no higher than the small one, no tool is
    // classed as medium.
    if (toolSize < settings.smallToolSize)
        return ToolSizeClass::Small;
    if (toolSize < settings.mediumToolSize)
        return ToolSizeClass::Medium;
    return ToolSizeClass::Large;
}

int LocateTolerances::LimitBalls() const {
    // For print only: a limit of 1.8 shows as 1, while LocateFit compares with the real number.
    return static_cast<int>(std::floor(limit));
}

LocateTolerances LocateTolerances::For(const QueltSettings& s, double toolSize, int ballCount,
                                       bool overrideActive) {
    LocateTolerances t;
    t.toolSize = toolSize;
    t.sizeClass = SizeClassOf(toolSize, s);
    t.ballCount = ballCount;
    switch (t.sizeClass) {
    case ToolSizeClass::Small:
        t.classRms = s.locateRmsToleranceSmall;
        t.classBall = s.locateBallToleranceSmall;
        break;
    case ToolSizeClass::Medium:
        t.classRms = s.locateRmsToleranceMedium;
        t.classBall = s.locateBallToleranceMedium;
        break;
    case ToolSizeClass::Large:
        t.classRms = s.locateRmsToleranceLarge;
        t.classBall = s.locateBallToleranceLarge;
        break;
    }
    t.rms = overrideActive ? s.overrideLocateBallRmsTolerance : t.classRms;
    t.ball = overrideActive ? s.overrideLocateBallTolerance : t.classBall;
    t.percent = overrideActive ? s.overrideMissOrDiscardLimit : s.locateMissOrDiscardLimit;
    t.limit = ballCount * t.percent / 100.0;
    return t;
}

QStringList LocateStartLines(const LocateTolerances& t) {
    return {QString::asprintf("Tool Size = %f", t.toolSize),
            QString::asprintf("Locate Fit RMS Tolerance = %f", t.classRms),
            QString::asprintf("Locate Ball Tolerance = %f", t.classBall),
            QString::asprintf("Miss or Discard Limit = %d (%f %% of %d TBs)", t.LimitBalls(), t.percent,
                              t.ballCount)};
}

bool FlipTestWithinTolerance(const Vector& difference, const QueltSettings& s) {
    // A NaN in any of the three differences fails the test, since a comparison with NaN is false.
    return std::fabs(difference.x) <= s.opCheckFlipTestRangeTolerance &&
           std::fabs(difference.y) <= s.opCheckFlipTestAzTolerance &&
           std::fabs(difference.z) <= s.opCheckFlipTestElTolerance;
}
