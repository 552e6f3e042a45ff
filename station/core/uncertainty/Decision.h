#pragma once
// The decision rule beside the thickness verdict (guarded acceptance): a thickness "conforms" when
// its excess lies inside the tolerance band by more than its expanded uncertainty U, "does not
// conform" when it lies outside by more than U, and is "not decidable" in between, where the
// measurement cannot tell. An inactive side of the band never limits.

#include "zel/ZelNumbers.h"

#include <QString>

enum class Decision { None, Conforms, DoesNotConform, NotDecidable };

// `excess` is measured minus nominal thickness, not rounded; U in inches.
Decision Decide(double excess, const Tolerance& band, double expandedU);
// "conforms", "does not conform", "not decidable"; empty for None (no thickness).
QString DecisionText(Decision decision);
