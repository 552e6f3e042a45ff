#pragma once
// The thickness of a job: every IML scan point paired with the tool scan point of its name, the
// thickness along the nominal normal judged against the point's nominal thickness and tolerance,
// the sub-groups with their average thickness, the counts and largest errors of the status lines,
// and the thickness report file. Shared by the results step, `queltctl thickness` and the tests;
// it needs neither the instrument nor a window.

#include "scan/ThicknessItem.h"
#include "zel/ZelNumbers.h"
#include "zel/ZelObArray.h"

#include <QString>
#include <QStringList>
#include <vector>

class CsvWriter;
class ScanPointList;

// One sub-group: the points whose names differ only in their last character.
class ThicknessGroupItem {
public:
    virtual ~ThicknessGroupItem() = default;
    bool HasData() const { return thicknesses.GetSize() > 0; }

    // A group per few points of a job: the flag shares the tolerance's last word.
    QString name;                              // the first point's name without its last character
    DoubleArray thicknesses;                   // of the group's points with both surfaces measured
    double nominalThickness = 0.0;             // of the group's last point in list order
    double excessThickness = 0.0;              // average minus nominal, 3 decimals; 0 without data
    [[no_unique_address]] Tolerance tolerance; // of the group's last point in list order
    bool outOfTolerance = false;
};

class ThicknessAnalysis {
public:
    using ThicknessItem = ::ThicknessItem;
    using ThicknessGroupItem = ::ThicknessGroupItem;

    ThicknessAnalysis() = default;
    virtual ~ThicknessAnalysis() = default;
    ThicknessAnalysis(const ThicknessAnalysis&) = delete;
    ThicknessAnalysis& operator=(const ThicknessAnalysis&) = delete;

    // Rebuilds `items` and the point counts, then the groups. Points pair by name (ScanPairing),
    // so lists of different length or order never shift a pair: items follow the IML list, an
    // IML point without a tool partner reads "No Tool", and a tool point without an IML partner
    // follows at the end as "No IML" (its drive-file values stand in for the IML point's). Every
    // pair without both measurements counts in `pointsMissing`; `unpairedLines` says which names
    // were on one side only, for the log.
    void computeThickness(const ScanPointList& iml, const ScanPointList& tool, double filmThickness);
    // Rebuilds `groups` and the group counts from `items`. Group names compare without regard to
    // letter case; the first spelling names the group.
    void computeGroups();

    // "%d GROUPS out of tolerance.  Max error = %.3f.  %d missing" and the same for points.
    QString StatusLine1() const;
    QString StatusLine2() const;

    // The report: the group section (when there are groups), then the point section (when there
    // are items). Written whole or not at all.
    bool writeThicknessFile(const QString& path) const;
    CsvWriter ThicknessFile() const;

    // "OUT> Thick" / "OUT> Thin" by the sign of `excess` (0 reads thin).
    static QString Verdict(double excess);

    double maxPointError = 0.0; // largest |rounded excess| of an out-of-tolerance point
    int pointsOut = 0;
    int pointsMissing = 0;
    ZELObArray<ThicknessItem> items;
    int groupsMissing = 0;
    int groupsOut = 0;
    double maxGroupError = 0.0; // largest |excess| of an out-of-tolerance group
    ZELObArray<ThicknessGroupItem> groups;
    std::vector<int> groupOfItem; // index into `groups` of each item
    QStringList unpairedLines;
};
