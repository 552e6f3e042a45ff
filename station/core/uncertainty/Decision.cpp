/*
 * Tests an excess for failure first, then for acceptance, and leaves the rest undecided.
 */
#include "uncertainty/Decision.h"

Decision Decide(double excess, const Tolerance& band, double expandedU) {
    const bool lowOut = band.IsLowerActive() && excess < band.GetLower() - expandedU;
    const bool highOut = band.IsUpperActive() && excess > band.GetUpper() + expandedU;
    if (lowOut || highOut)
        return Decision::DoesNotConform;
    // With limits of -0.010 and +0.010 and U = 0.003, an excess of 0.006 conforms, 0.008 is not
    // decidable and 0.014 does not conform. Exactly U from a limit is also not decidable.
    const bool lowIn = !band.IsLowerActive() || excess > band.GetLower() + expandedU;
    const bool highIn = !band.IsUpperActive() || excess < band.GetUpper() - expandedU;
    return lowIn && highIn ? Decision::Conforms : Decision::NotDecidable;
}

QString DecisionText(Decision decision) {
    switch (decision) {
    case Decision::Conforms:
        return QStringLiteral("conforms");
    case Decision::DoesNotConform:
        return QStringLiteral("does not conform");
    case Decision::NotDecidable:
        return QStringLiteral("not decidable");
    case Decision::None:
        break;
    }
    return {};
}
