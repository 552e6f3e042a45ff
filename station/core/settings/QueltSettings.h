#pragma once
// Every tunable limit of the measurement process and the four checklist texts. Each member is
// read at the moment of use and named in the log by its label in DumpToLines. Lengths in inches,
// angles in degrees, limits in percent where the label says %.

#include "settings/BinaryArchive.h"

#include <QString>
#include <QStringList>
#include <array>

class QueltSettings : public Serializable {
public:
    static constexpr int kRegionCount = 3;
    static constexpr quint8 kVersion = 11;
    // An operator signs each checklist line: no checklist comes near this many. Reading refuses
    // more, so a damaged or hostile file cannot make the station hold millions of empty lines.
    static constexpr int kMaxChecklistLines = 1000;

    // Defaults, and the name "** DEFAULTS **".
    QueltSettings();
    ~QueltSettings() override = default;
    QueltSettings(const QueltSettings&) = default;
    QueltSettings& operator=(const QueltSettings&) = default;
    bool operator==(const QueltSettings&) const; // member by member

    // Every numeric member to its default, checklists emptied; settingsName is kept.
    void SetDefaults();
    void CopyFrom(const QueltSettings& other) { *this = other; }

    // Stores the file body (version 11) or loads one of versions 0 to 11 and above (read as 11).
    // A member an older version lacks keeps its value. Loading throws ArchiveException on a
    // short or impossible body: a region count other than 3, a value that is not a finite
    // number (no limit can be one, and a NaN limit would pass every comparison), a checklist of
    // more than kMaxChecklistLines lines or a text longer than BinaryArchive::kMaxStringLength.
    // Storing throws ArchiveException on a record that loading would refuse, so every file
    // written can be read back.
    void Serialize(BinaryArchive& ar) override;

    // The whole number the instrument receives for region i's stacking and number of points:
    // the fraction dropped (2.7 gives 2), held within the range of an int.
    int ScanStackingCount(int region) const { return InstrumentCount(scanStacking[region]); }
    int ScanNumPointsCount(int region) const { return InstrumentCount(scanNumPoints[region]); }
    static int InstrumentCount(double value);

    // Appends the dump: one line per value under its label, doubles through
    // AdjustDoubleForRounding, checklists as a title line and their lines indented by three blanks.
    void DumpToLines(QStringList& lines) const;

    double locateQualityThreshold;
    double locateToolingBallDiameter;
    double locateRmsToleranceSmall;
    double locateRmsToleranceMedium;
    double locateRmsToleranceLarge;
    double locateBallToleranceSmall;
    double locateBallToleranceMedium;
    double locateBallToleranceLarge;
    double locateMissOrDiscardLimit; // percent
    double smallToolSize;            // upper bound (<) of a small tool's size
    double mediumToolSize;           // upper bound (<) of a medium tool's size
    double scanQualityThreshold;
    double overrideLocateBallRmsTolerance;
    double overrideLocateBallTolerance;
    double overrideMissOrDiscardLimit; // percent
    qint32 overrideCountLimit;
    // Region i is (incidence angle limit, box dimension, stacking, number of points); the
    // third angle is the limit for measurement. Stacking and points hold whole numbers.
    std::array<double, kRegionCount> scanIncidenceAngle;
    std::array<double, kRegionCount> scanBoxDimension;
    std::array<double, kRegionCount> scanStacking;
    std::array<double, kRegionCount> scanNumPoints;
    double scanOutlierSigmaLevel;
    double driftFailureLimit;
    double driftQualityThreshold;
    double driftWarningLimit;
    double driftAboveWarningLimit; // percent
    qint32 driftMissLimit;
    double opCheckLinearityTolerance;
    double opCheckFlipTestRangeTolerance;
    double opCheckFlipTestAzTolerance;
    double opCheckFlipTestElTolerance;
    qint32 demoMode; // 0 or 1; only a file can set it
    double filmThickness;
    QString settingsName; // Settings Name/Revision
    QStringList checklistPreIml;
    QStringList checklistPreTool;
    QStringList checklistPostIml;
    QStringList checklistPostTool;

private:
    void Store(BinaryArchive& ar) const;
    void Load(BinaryArchive& ar);
};
