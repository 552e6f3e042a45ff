/*
 * Estimates how uncertain the measured thicknesses and group averages are, decides each against
 * its tolerance, and lays the figures out as CSV. Compute refits both locates first, because the
 * later sensitivities and variances come from them. One pass over the items then fills the points
 * and gathers sums by group, and a second pass turns the sums into group figures; both end in
 * Finish, so one rule combines them. The counts and CompanionFile read what Compute left, by the
 * analysis's own indexes, so they belong after a successful Compute on the same analysis.
 */
#include "uncertainty/ThicknessUncertainty.h"

#include "points/ScanPairing.h"
#include "points/ScanPointList.h"
#include "results/ThicknessAnalysis.h"
#include "scan/ScanPlanning.h"
#include "uncertainty/ErrorModel.h"
#include "uncertainty/RecordedValue.h"
#include "zel/ZelCsvWriter.h"
#include "zel/ZelRuntime.h"

#include <cmath>

namespace {

// One phase's reading of a point: its standard uncertainty along the normal and how its locate
// moves it.
struct Reading {
    double sigma = 0.0;
    LocateUncertainty::Sensitivity locate{};
};

Reading ReadingOf(const ScanPoint& measured, bool imlPhase, const LocateUncertainty& locate,
                  const QueltSettings& settings, const ErrorModel& model) {
    // The point as recorded, planned as the scan planned it: the incidence at its aim origin
    // selects the stacking and the number of spots.
    ScanPoint point;
    // Rounding comes before any geometry: otherwise an incidence close to a region's edge could
    // choose one region from memory and another from the files.
    point.nominal = RecordedValue(measured.nominal);
    point.imlNominal = RecordedValue(measured.imlNominal);
    point.direction = RecordedValue(measured.direction);
    // The locate maps instrument to part, while the incidence is asked for with the opposite
    // transform.
    const Transform partToInstrument = !locate.instrumentToPart;
    const double incidence = ScanIncidenceAngle(point, imlPhase, partToInstrument);
    ScanRegionChoice region = ChooseScanRegion(incidence, settings);
    if (region.BeyondLimit()) // measured one by one beyond every region: one shot on one spot
        region.stacking = region.numPoints = 1;
    // The range from where the locate puts the instrument: a scan observation file keeps the
    // reading, but its reader does not, and a rigid transform keeps every distance.
    const Vector at = RecordedValue(measured.measured);
    // The instrument's origin is carried into the part frame, where the point already is. With
    // that origin at (0, 0, 0), a point at (30, 40, 0) has a range of 50.
    const double range = (at - locate.instrumentToPart * Vector()).Length();
    Reading r;
    r.sigma = model.SurfacePointSigma(range, incidence, region.stacking, region.numPoints);
    r.locate = locate.At(at, point.direction);
    return r;
}

// The five parts must be set before this call; a part left at 0, such as a group's toolReading,
// drops out of the sum. Parts of 0.003 and 0.004 with the rest 0 give u = 0.005 and U = 0.010, and
// the decision is taken with U, not u.
void Finish(ThicknessUncertaintyParts& parts, double excess, const Tolerance& band) {
    parts.u = std::sqrt(parts.imlReading * parts.imlReading + parts.toolReading * parts.toolReading +
                        parts.imlLocate * parts.imlLocate + parts.toolLocate * parts.toolLocate +
                        parts.film * parts.film);
    parts.U = 2.0 * parts.u;
    parts.decision = Decide(excess, band, parts.U);
}

} // namespace

bool ThicknessUncertainty::Compute(const ThicknessAnalysis& analysis, const ScanPointList& iml,
                                   const ScanPointList& tool, const LocPointList& imlBalls,
                                   const LocPointList& toolBalls, const QueltSettings& settings,
                                   const ErrorModel& model, QString& error, ProgressPresenter* progress) {
    // Emptied before the first step that can fail, so a false return leaves no figures of an
    // earlier run behind.
    points.clear();
    groups.clear();
    imlLocate = LocateUncertainty::Compute(imlBalls, model);
    toolLocate = LocateUncertainty::Compute(toolBalls, model);
    if (!imlLocate.solved || !toolLocate.solved) {
        // When both locates fail, the message names the IML one.
        error =
            QStringLiteral("The %1 locate cannot be fitted again from its tooling balls (fewer than three "
                           "measured and used, or all in one line).")
                .arg(!imlLocate.solved ? QStringLiteral("IML") : QStringLiteral("tool"));
        return false;
    }
    residualCheck = CheckLocatesAgainstResiduals(imlLocate, toolLocate);

    // Items follow the IML list (ThicknessAnalysis::computeThickness): item i of an IML point i.
    const ScanPairing pairing = PairScanPointsByName(iml, tool);
    // Indexed by IML point. A point whose name found no partner in the tool list keeps -1 and gets
    // no figures.
    std::vector<int> toolOf(size_t(iml.GetSize()), -1);
    for (const ScanPairing::Pair& pair : pairing.pairs)
        toolOf[size_t(pair.iml)] = pair.tool;

    // What the first pass gathers for a group: the readings' variances, the signed sensitivities
    // to each locate, and the number of points that went in.
    struct GroupSums {
        double readingVariance = 0.0;
        LocateUncertainty::Sensitivity iml{}, tool{};
        int count = 0;
    };
    std::vector<GroupSums> sums(size_t(analysis.groups.GetSize()));
    // Default entries carry Decision::None, so an item skipped below still holds its place and the
    // indexes keep matching the analysis.
    points.resize(size_t(analysis.items.GetSize()));
    ProgressTicker ticker(progress, analysis.items.GetSize());
    for (int i = 0; i < analysis.items.GetSize(); ++i) {
        // Clearing points is enough on a cancel, since groups is sized only after this loop. The
        // error text is not touched, which tells a cancel from a failed locate.
        if (!ticker.Tick(i)) {
            points.clear();
            return false;
        }
        const ThicknessItem& item = *analysis.items.GetAt(i);
        // The bound on i has to be tested before toolOf is read, as toolOf has one entry per IML
        // point.
        if (!item.BothValid() || i >= iml.GetSize() || toolOf[size_t(i)] < 0)
            continue;
        const Reading a = ReadingOf(*iml.GetAt(i), true, imlLocate, settings, model);
        const Reading b = ReadingOf(*tool.GetAt(toolOf[size_t(i)]), false, toolLocate, settings, model);
        ThicknessUncertaintyParts& parts = points[size_t(i)];
        parts.imlReading = a.sigma;
        parts.toolReading = b.sigma;
        parts.imlLocate = std::sqrt(imlLocate.Variance(a.locate));
        parts.toolLocate = std::sqrt(toolLocate.Variance(b.locate));
        parts.film = model.filmSigma;
        Finish(parts, item.measuredThickness - item.nominalThickness, item.tolerance);

        // An item outside any group already has its own figures by now; it just adds to no sum.
        const int g = analysis.groupOfItem[size_t(i)];
        if (g < 0)
            continue;
        GroupSums& sum = sums[size_t(g)];
        sum.readingVariance += a.sigma * a.sigma + b.sigma * b.sigma;
        // Signs are kept because one locate error moves the whole group at once: sensitivities of
        // 1 and -1 to the same component cancel in the average, which a sum of variances would not
        // show.
        for (size_t k = 0; k < 6; ++k) {
            sum.iml[k] += a.locate[k];
            sum.tool[k] += b.locate[k];
        }
        ++sum.count;
    }

    groups.resize(size_t(analysis.groups.GetSize()));
    for (int g = 0; g < analysis.groups.GetSize(); ++g) {
        const ThicknessGroupItem& group = *analysis.groups.GetAt(g);
        GroupSums& sum = sums[size_t(g)];
        // Only points that got figures are counted, so this test also keeps the divisions below
        // from dividing by 0.
        if (sum.count == 0 || !group.HasData())
            continue;
        for (size_t k = 0; k < 6; ++k) {
            sum.iml[k] /= sum.count;
            sum.tool[k] /= sum.count;
        }
        // Four points with readings of 0.003 and 0.004 sum to a variance of 4 x 0.000025 = 0.0001;
        // its root, 0.01, over 4 gives 0.0025, half of a single point's 0.005.
        ThicknessUncertaintyParts& parts = groups[size_t(g)];
        // The readings' part of an average of n independent readings: its variance over n squared,
        // summed; it splits as the readings did.
        parts.imlReading = std::sqrt(sum.readingVariance) / sum.count;
        parts.imlLocate = std::sqrt(imlLocate.Variance(sum.iml));
        parts.toolLocate = std::sqrt(toolLocate.Variance(sum.tool));
        // The film's part is not divided by the count: it is taken as common to the group, so
        // averaging more points does not reduce it.
        parts.film = model.filmSigma;
        Finish(parts, group.thicknesses.Average() - group.nominalThickness, group.tolerance);
    }
    return true;
}

// Items without a thickness hold Decision::None and are not counted here.
int ThicknessUncertainty::PointsNotDecidable() const {
    int count = 0;
    for (const ThicknessUncertaintyParts& p : points)
        count += p.decision == Decision::NotDecidable ? 1 : 0;
    return count;
}

int ThicknessUncertainty::GroupsNotDecidable() const {
    int count = 0;
    for (const ThicknessUncertaintyParts& g : groups)
        count += g.decision == Decision::NotDecidable ? 1 : 0;
    return count;
}

QString ThicknessUncertainty::NotDecidableLine() const {
    return QStringLiteral("%1 points and %2 groups not decidable within their uncertainty.")
        .arg(PointsNotDecidable())
        .arg(GroupsNotDecidable());
}

// The group block comes before the point block, and a block is left out, titles included, when the
// analysis has nothing for it. Rows without figures are padded with empty cells to the ten columns
// of their titles, so columns line up throughout.
CsvWriter ThicknessUncertainty::CompanionFile(const ThicknessAnalysis& analysis) const {
    CsvWriter file;
    file.Reserve(qsizetype(analysis.items.GetSize()) * 120 + qsizetype(analysis.groups.GetSize()) * 80 + 512);
    file.Texts({QStringLiteral("// Uncertainty of the thickness report, inches; U = 2 u")}).EndRow();
    file.Texts({QStringLiteral("// ") + residualCheck.Line()}).EndRow();
    const auto cells = [&file](const ThicknessUncertaintyParts& p) { file.Fixed(p.u).Fixed(p.U); };
    if (!analysis.groups.IsEmpty()) {
        file.Texts({QStringLiteral("// Group"), QStringLiteral("Average Thickness"),
                    QStringLiteral("Number of Points"), QStringLiteral("u"), QStringLiteral("U"),
                    QStringLiteral("u Readings"), QStringLiteral("u IML Locate"),
                    QStringLiteral("u Tool Locate"), QStringLiteral("u Film"), QStringLiteral("Decision")});
        file.EndRow();
        for (int g = 0; g < analysis.groups.GetSize(); ++g) {
            const ThicknessGroupItem& group = *analysis.groups.GetAt(g);
            const ThicknessUncertaintyParts& p = groups[size_t(g)];
            file.Text(group.name);
            if (p.decision == Decision::None) {
                // The number of points is still written for a group without figures; the average
                // and the rest stay empty.
                file.Texts({QString(), QString::number(group.thicknesses.GetSize()), QString(), QString(),
                            QString(), QString(), QString(), QString(), QString()});
            } else {
                file.Fixed(group.thicknesses.Average()).Int(group.thicknesses.GetSize());
                cells(p);
                // toolReading is not written, because a group's imlReading already holds both
                // readings' part, under the one title "u Readings".
                file.Fixed(p.imlReading).Fixed(p.imlLocate).Fixed(p.toolLocate).Fixed(p.film);
                file.Text(DecisionText(p.decision));
            }
            file.EndRow();
        }
    }
    if (!analysis.items.IsEmpty()) {
        file.Texts({QStringLiteral("// Name"), QStringLiteral("Thickness"), QStringLiteral("u"),
                    QStringLiteral("U"), QStringLiteral("u IML Reading"), QStringLiteral("u Tool Reading"),
                    QStringLiteral("u IML Locate"), QStringLiteral("u Tool Locate"), QStringLiteral("u Film"),
                    QStringLiteral("Decision")});
        file.EndRow();
        for (int i = 0; i < analysis.items.GetSize(); ++i) {
            const ThicknessItem& item = *analysis.items.GetAt(i);
            const ThicknessUncertaintyParts& p = points[size_t(i)];
            file.Text(item.name);
            if (p.decision == Decision::None) {
                file.Texts({QString(), QString(), QString(), QString(), QString(), QString(), QString(),
                            QString(), QString()});
            } else {
                file.Fixed(item.measuredThickness);
                cells(p);
                file.Fixed(p.imlReading)
                    .Fixed(p.toolReading)
                    .Fixed(p.imlLocate)
                    .Fixed(p.toolLocate)
                    .Fixed(p.film);
                file.Text(DecisionText(p.decision));
            }
            file.EndRow();
        }
    }
    return file;
}
