#pragma once
// The thickness of the part at one surface point, from the IML scan's point and the tool scan's
// point of the same name: the distance between the two measured surfaces along the nominal
// normal, less the release film the IML scan measured on top of the part. Used by the tool
// scan's outlier check and by the thickness analysis.

#include "zel/ZelGeometry.h"
#include "zel/ZelNumbers.h"

#include <QString>

class ScanPoint;

class ThicknessItem {
public:
    ThicknessItem() = default;
    virtual ~ThicknessItem() = default;

    // Name, nominal, direction, nominal thickness and tolerance come from the IML point; each
    // side is valid when its point is measured. Only with both valid: measuredThickness (inches),
    // excessThickness (measured minus nominal), excessRounded (3 decimals, halves away from zero)
    // and outOfTolerance (the rounded excess strictly outside the tolerance band). Otherwise those
    // keep their values (0 and false for a new item).
    void compute(const ScanPoint& iml, const ScanPoint& tool, double filmThickness);
    bool BothValid() const { return imlValid && toolValid; }

    // An item per point of a job: the flags share the tolerance's last word.
    QString name;
    Vector nominal;   // tool-surface nominal point
    Vector direction; // unit normal towards the IML
    Vector imlMeasured;
    Vector toolMeasured;
    double measuredThickness = 0.0;
    double nominalThickness = 0.0;
    double excessThickness = 0.0;
    double excessRounded = 0.0;
    [[no_unique_address]] Tolerance tolerance;
    bool outOfTolerance = false;
    bool imlValid = false;
    bool toolValid = false;
};
