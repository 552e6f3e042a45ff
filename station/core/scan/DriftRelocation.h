#pragma once
// Locating the instrument again from a failed drift check's ball measurements: the balls measured
// in this check are fitted onto their nominal centres and the fit is judged against the locate
// tolerances of the tool's size class (never the override's). Only balls measured in this check
// count: a ball that failed keeps the centre of an earlier measurement, which must never become a
// reference.

#include "zel/ZelGeometry.h"

#include <QStringList>

class LocPointList;

struct DriftRelocation {
    bool solved = false;   // at least 3 balls measured and fitted
    bool accepted = false; // solved and within both tolerances
    double rms = 0.0;
    double max = 0.0;
    Transform instrumentToPart; // the solved fit, measured onto nominal
    // The entry to log when solved: "Using Drift Measurements to re-locate the instrument:", the
    // statistics, and the verdict line. Empty when not solved (nothing is logged then).
    QStringList lines;
};

// Balls with status measured and not left out of the fit take part, weights 1.
DriftRelocation RelocateFromDrift(const LocPointList& balls, double rmsTolerance, double ballTolerance);

// After an accepted relocation the measured balls become the new reference (status none,
// previousMeasured = measured); every other ball leaves the check.
void TakeRelocatedReference(LocPointList& balls);

// A drift check's references from the balls a locate accepted: a copy of each measured ball its fit
// used, its reference where it was measured, none measured in the check yet.
void TakeLocateReferences(LocPointList& balls, const LocPointList& locate);
