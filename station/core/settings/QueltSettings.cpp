/*
 * Holds the default settings, their binary record and their readable listing. Fields in the record
 * carry no tags, so Load must read them in exactly the order Store writes them. Store writes one
 * layout under the current version number, while Load branches on the version byte to take older
 * layouts too. A field that an older record lacks keeps the value the object had before loading.
 * Load assigns as it reads, so an exception partway leaves the earlier fields already changed.
 */
#include "settings/QueltSettings.h"

#include "settings/BinaryArchive.h"
#include "zel/ZelNumbers.h"

#include <cmath>
#include <limits>

// The name is set here and not in SetDefaults, so calling SetDefaults on a loaded object resets
// the values but keeps its name.
QueltSettings::QueltSettings() {
    SetDefaults();
    settingsName = QStringLiteral("** DEFAULTS **");
}

// Compares every member, the name and checklists included, and doubles exactly: two settings that
// print alike can still be unequal.
bool QueltSettings::operator==(const QueltSettings&) const = default;

void QueltSettings::SetDefaults() {
    locateQualityThreshold = 40.0;
    locateToolingBallDiameter = 0.5;
    locateRmsToleranceSmall = 0.006;
    locateRmsToleranceMedium = 0.009;
    locateRmsToleranceLarge = 0.012;
    locateBallToleranceSmall = 0.006;
    locateBallToleranceMedium = 0.009;
    locateBallToleranceLarge = 0.012;
    locateMissOrDiscardLimit = 15.0;
    smallToolSize = 105.0;
    mediumToolSize = 190.0;
    scanQualityThreshold = 70.0;
    overrideLocateBallRmsTolerance = 0.7;
    overrideLocateBallTolerance = 1.0;
    overrideMissOrDiscardLimit = 25.0;
    overrideCountLimit = 1;
    // The four arrays share one index per region. Stacking and point counts are held as doubles,
    // as in the record, and are cut to whole numbers where they are used.
    scanIncidenceAngle = {20.0, 45.0, 60.0};
    scanBoxDimension = {0.118, 0.118, 0.118};
    scanStacking = {4.0, 4.0, 8.0};
    scanNumPoints = {25.0, 50.0, 50.0};
    scanOutlierSigmaLevel = 4.0;
    driftFailureLimit = 0.0015;
    driftQualityThreshold = 40.0;
    driftWarningLimit = 0.001;
    driftAboveWarningLimit = 15.0;
    driftMissLimit = 1;
    opCheckLinearityTolerance = 10.0;
    opCheckFlipTestRangeTolerance = 0.001;
    opCheckFlipTestAzTolerance = 0.00125;
    opCheckFlipTestElTolerance = 0.00125;
    demoMode = 0;
    filmThickness = 0.0028;
    // Cleared explicitly so that checklists from an earlier load do not survive a reset.
    checklistPreIml.clear();
    checklistPreTool.clear();
    checklistPostIml.clear();
    checklistPostTool.clear();
}

void QueltSettings::Serialize(BinaryArchive& ar) {
    if (ar.IsStoring())
        Store(ar);
    else
        Load(ar);
}

// All checks come before the first write, so a refusal leaves the archive untouched. They match
// the limits Load applies when reading: a checklist or text that passes here is not refused for
// its size there.
void QueltSettings::Store(BinaryArchive& ar) const {
    // This order is the order of the lists in the record and must stay the same as in Load.
    const QStringList* checklists[] = {&checklistPreIml, &checklistPreTool, &checklistPostIml,
                                       &checklistPostTool};
    for (const QStringList* list : checklists) {
        if (list->size() > kMaxChecklistLines)
            throw ArchiveException(QStringLiteral("a checklist has %1 lines, more than %2")
                                       .arg(list->size())
                                       .arg(kMaxChecklistLines)
                                       .toStdString());
        for (const QString& line : *list)
            if (quint64(line.size()) > BinaryArchive::kMaxStringLength)
                throw ArchiveException("a checklist line is too long to store");
    }
    if (quint64(settingsName.size()) > BinaryArchive::kMaxStringLength)
        throw ArchiveException("the settings name is too long to store");
    // The version comes first because the layout of everything after it depends on it. A change to
    // the layout needs a new number and a matching branch in Load.
    ar.WriteByte(kVersion);
    for (double v : {locateRmsToleranceSmall, locateRmsToleranceMedium, locateRmsToleranceLarge,
                     locateBallToleranceSmall, locateBallToleranceMedium, locateBallToleranceLarge})
        ar.WriteDouble(v);
    for (double v : {locateQualityThreshold, locateToolingBallDiameter, locateMissOrDiscardLimit,
                     scanOutlierSigmaLevel, scanQualityThreshold})
        ar.WriteDouble(v);
    ar.WriteInt32(kRegionCount);
    // Values are grouped by region, not by kind: angle, box, stacking and points of region 1, then
    // the same four of region 2, and so on.
    for (int i = 0; i < kRegionCount; ++i)
        for (double v : {scanIncidenceAngle[i], scanBoxDimension[i], scanStacking[i], scanNumPoints[i]})
            ar.WriteDouble(v);
    for (double v : {driftFailureLimit, driftWarningLimit, driftAboveWarningLimit, driftQualityThreshold})
        ar.WriteDouble(v);
    ar.WriteInt32(driftMissLimit);
    for (double v : {opCheckLinearityTolerance, opCheckFlipTestRangeTolerance, opCheckFlipTestAzTolerance,
                     opCheckFlipTestElTolerance, filmThickness})
        ar.WriteDouble(v);
    ar.WriteInt32(demoMode);
    ar.WriteDouble(smallToolSize);
    ar.WriteDouble(mediumToolSize);
    ar.WriteString(settingsName);
    for (const QStringList* list : checklists)
        ar.WriteStringArray(*list);
    // The override values follow the checklists because they joined the record in later versions
    // (9, 10 and 11), each added at the end.
    ar.WriteDouble(overrideLocateBallRmsTolerance);
    ar.WriteDouble(overrideLocateBallTolerance);
    ar.WriteDouble(overrideMissOrDiscardLimit);
    ar.WriteInt32(overrideCountLimit);
}

namespace {

// Refuses infinities and NaN. A NaN taken as a limit would make every ordered comparison with it
// false, and the checks using it would no longer mean anything.
double ReadFinite(BinaryArchive& ar) {
    const double v = ar.ReadDouble();
    if (!std::isfinite(v))
        throw ArchiveException("settings value is not a finite number");
    return v;
}

} // namespace

void QueltSettings::Load(BinaryArchive& ar) {
    const int v = ar.ReadByte();
    auto read = [&ar](double& member) { member = ReadFinite(ar); };

    // Versions 0 and 1 hold two doubles where later ones hold six tolerances. They are read only
    // to move past them, and the six tolerances keep their values.
    if (v < 2) {
        ar.ReadDouble();
        ar.ReadDouble();
    } else {
        for (double* m : {&locateRmsToleranceSmall, &locateRmsToleranceMedium, &locateRmsToleranceLarge,
                          &locateBallToleranceSmall, &locateBallToleranceMedium, &locateBallToleranceLarge})
            read(*m);
    }
    read(locateQualityThreshold);
    read(locateToolingBallDiameter);
    // Version 0 has two four-byte fields here, 8 bytes in all, where later versions have two
    // doubles, 16 bytes. Taking the wrong branch would shift every later field.
    if (v == 0) {
        ar.Skip(4);
        ar.Skip(4);
    } else {
        read(locateMissOrDiscardLimit);
        read(scanOutlierSigmaLevel);
    }
    // Before version 4 there was one set of scan parameters, with the quality threshold between
    // the box and the stacking. The set is copied to all three regions with a limit of 90 degrees,
    // so the choice of region makes no difference to the parameters and any angle up to 90 is
    // accepted.
    if (v < 4) {
        const double box = ReadFinite(ar);
        read(scanQualityThreshold);
        const double stacking = ReadFinite(ar);
        const double numPoints = ReadFinite(ar);
        scanIncidenceAngle.fill(90.0);
        scanBoxDimension.fill(box);
        scanStacking.fill(stacking);
        scanNumPoints.fill(numPoints);
    } else {
        read(scanQualityThreshold);
        // The record has exactly three regions and no writer stores another count.
        if (ar.ReadInt32() != kRegionCount)
            throw ArchiveException("settings region count is not 3");
        for (int i = 0; i < kRegionCount; ++i) {
            read(scanIncidenceAngle[i]);
            read(scanBoxDimension[i]);
            read(scanStacking[i]);
            read(scanNumPoints[i]);
        }
    }
    read(driftFailureLimit);
    // These two were inserted in the middle of the record, between the failure limit and the
    // quality threshold, so the test has to stand exactly here.
    if (v >= 5) {
        read(driftWarningLimit);
        read(driftAboveWarningLimit);
    }
    read(driftQualityThreshold);
    driftMissLimit = ar.ReadInt32();
    read(opCheckLinearityTolerance);
    read(opCheckFlipTestRangeTolerance);
    read(opCheckFlipTestAzTolerance);
    read(opCheckFlipTestElTolerance);
    // Versions below 6 have one more double before the film thickness. It is read and dropped,
    // without the finite check, since nothing uses it.
    if (v < 6)
        ar.ReadDouble();
    read(filmThickness);
    demoMode = ar.ReadInt32();
    if (v >= 3) {
        read(smallToolSize);
        read(mediumToolSize);
    }
    // With an older record the name stays as it was, which for a new object is the defaults name.
    if (v >= 7)
        settingsName = ar.ReadString();
    // The count limit is the one Store enforces; a larger count makes the read throw.
    if (v >= 8)
        for (QStringList* list : {&checklistPreIml, &checklistPreTool, &checklistPostIml, &checklistPostTool})
            *list = ar.ReadStringArray(kMaxChecklistLines);
    if (v >= 9)
        read(overrideLocateBallRmsTolerance);
    // Each test covers only what its version added. A version 9 record ends after the override RMS
    // tolerance, so these two and the count limit keep their earlier values.
    if (v >= 10) {
        read(overrideLocateBallTolerance);
        read(overrideMissOrDiscardLimit);
    }
    if (v >= 11)
        overrideCountLimit = ar.ReadInt32();
}

namespace {

QString F(double v) {
    return FixedText(AdjustDoubleForRounding(v));
}
} // namespace

// Cuts toward zero and clamps to the range of int, because converting a double outside that range
// is undefined: 4.9 gives 4 and 1e12 gives the largest int. The comparisons are negated so that
// NaN, which fails both, returns the smallest int at the first test.
int QueltSettings::InstrumentCount(double value) {
    const double whole = std::trunc(value);
    if (!(whole > std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (!(whole < std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(whole);
}

// Appends to the caller's list without clearing it. Decimal values go through F so they are
// rounded and formatted alike, while counts are printed as integers.
void QueltSettings::DumpToLines(QStringList& lines) const {
    lines.append(QStringLiteral("SETTINGS FILE NAME: ") + settingsName);
    lines.append(
        QStringLiteral("Locate RMS Tolerance for small tools = %1 in.").arg(F(locateRmsToleranceSmall)));
    lines.append(
        QStringLiteral("Locate RMS Tolerance for medium tools = %1 in.").arg(F(locateRmsToleranceMedium)));
    lines.append(
        QStringLiteral("Locate RMS Tolerance for large tools = %1 in.").arg(F(locateRmsToleranceLarge)));
    lines.append(
        QStringLiteral("Locate Ball Tolerance for small tools = %1 in.").arg(F(locateBallToleranceSmall)));
    lines.append(
        QStringLiteral("Locate Ball Tolerance for medium tools = %1 in.").arg(F(locateBallToleranceMedium)));
    lines.append(
        QStringLiteral("Locate Ball Tolerance for large tools = %1 in.").arg(F(locateBallToleranceLarge)));
    lines.append(
        QStringLiteral("Override Locate Ball RMS Tolerance = %1 in.").arg(F(overrideLocateBallRmsTolerance)));
    lines.append(
        QStringLiteral("Override Locate Ball Tolerance = %1 in.").arg(F(overrideLocateBallTolerance)));
    // The last percent sign has no digit after it, so arg() leaves it as text.
    lines.append(QStringLiteral("Override Miss or Discard Limit = %1 %").arg(F(overrideMissOrDiscardLimit)));
    lines.append(QStringLiteral("Override Count Limit = %1").arg(overrideCountLimit));
    lines.append(QStringLiteral("Locate Quality Threshold = %1").arg(F(locateQualityThreshold)));
    lines.append(QStringLiteral("Locate Tooling Ball Diameter = %1 in.").arg(F(locateToolingBallDiameter)));
    lines.append(QStringLiteral("Locate Miss or Discard Limit = %1 %").arg(F(locateMissOrDiscardLimit)));
    lines.append(QStringLiteral("Small Tool Size = %1 in.").arg(F(smallToolSize)));
    lines.append(QStringLiteral("Medium Tool Size = %1 in.").arg(F(mediumToolSize)));
    lines.append(QStringLiteral("Scan Quality Threshold = %1").arg(F(scanQualityThreshold)));
    for (int i = 0; i < kRegionCount; ++i) {
        const int n = i + 1;
        lines.append(
            QStringLiteral("Scan Incidence Angle Region %1 = %2 deg.").arg(n).arg(F(scanIncidenceAngle[i])));
        lines.append(QStringLiteral("Scan Box Dimension %1 = %2 in.").arg(n).arg(F(scanBoxDimension[i])));
        // Stacking and point number are listed as counts, not as the doubles stored, so a fraction
        // in the settings does not appear here.
        lines.append(QStringLiteral("Scan Stacking %1 = %2").arg(n).arg(ScanStackingCount(i)));
        lines.append(QStringLiteral("Scan Num Points %1 = %2").arg(n).arg(ScanNumPointsCount(i)));
    }
    lines.append(QStringLiteral("Scan Outlier Sigma Level = %1").arg(F(scanOutlierSigmaLevel)));
    lines.append(QStringLiteral("Drift Failure Limit = %1 in.").arg(F(driftFailureLimit)));
    lines.append(QStringLiteral("Drift Warning Limit = %1 in.").arg(F(driftWarningLimit)));
    lines.append(QStringLiteral("Drift Above Warning Limit = %1 %").arg(F(driftAboveWarningLimit)));
    lines.append(QStringLiteral("Drift Quality Threshold = %1").arg(F(driftQualityThreshold)));
    lines.append(QStringLiteral("Drift Miss Limit = %1").arg(driftMissLimit));
    lines.append(QStringLiteral("Op Check Linearity Tolerance = %1").arg(F(opCheckLinearityTolerance)));
    lines.append(
        QStringLiteral("Op Check Flip Test Range Tolerance = %1 in.").arg(F(opCheckFlipTestRangeTolerance)));
    lines.append(
        QStringLiteral("Op Check Flip Test Az Tolerance = %1 deg.").arg(F(opCheckFlipTestAzTolerance)));
    lines.append(
        QStringLiteral("Op Check Flip Test El Tolerance = %1 deg.").arg(F(opCheckFlipTestElTolerance)));
    lines.append(QStringLiteral("Film Thickness = %1 in.").arg(F(filmThickness)));
    // Demo mode is listed only when it is on; no line means it is off.
    if (demoMode != 0)
        lines.append(QStringLiteral("Demo Mode ON"));
    const std::pair<const char*, const QStringList*> checklists[] = {
        {"Checklist Pre-IML", &checklistPreIml},
        {"Checklist Pre-Tool", &checklistPreTool},
        {"Checklist Post-IML", &checklistPostIml},
        {"Checklist Post-Tool", &checklistPostTool}};
    // The title is written even when its checklist is empty, so all four headings appear in every
    // listing.
    for (const auto& [title, list] : checklists) {
        lines.append(QLatin1String(title));
        for (const QString& line : *list)
            lines.append(QStringLiteral("   ") + line);
    }
}
