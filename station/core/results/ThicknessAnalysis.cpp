/*
 * Pairs the two scan lists, judges each pair, then averages the measured points by sub-group and
 * judges the averages. computeThickness fills the items and point counts and ends by calling
 * computeGroups, which rebuilds the group results from the items alone. The status lines and the
 * report only read those results, so they show the state of the last computation. The item order
 * set here also decides the order of groups and of report rows.
 */
#include "results/ThicknessAnalysis.h"

#include "points/ScanPairing.h"
#include "points/ScanPointList.h"
#include "zel/ZelCsvWriter.h"

#include <QHash>
#include <cmath>
#include <memory>

namespace {
// The point seen from the other side only: its name and drive-file values, unmeasured.
std::unique_ptr<ScanPoint> UnmeasuredCopy(const ScanPoint& point) {
    std::unique_ptr<ScanPoint> copy(point.CreateSameClass());
    copy->copyFrom(point);
    copy->status = false;
    return copy;
}
} // namespace

void ThicknessAnalysis::computeThickness(const ScanPointList& iml, const ScanPointList& tool,
                                         double filmThickness) {
    items.DeleteAll();
    maxPointError = 0.0;
    pointsOut = 0;
    pointsMissing = 0;

    const ScanPairing pairing = PairScanPointsByName(iml, tool);
    unpairedLines = pairing.UnpairedLines();
    const auto add = [&](const ScanPoint& imlPoint, const ScanPoint& toolPoint) {
        auto* item = new ThicknessItem;
        item->compute(imlPoint, toolPoint, filmThickness);
        // Missing is tested first, so a point lacking a surface never adds to the out-of-tolerance
        // count or the maximum.
        if (!item->BothValid()) {
            ++pointsMissing;
        } else if (item->outOfTolerance) {
            ++pointsOut;
            maxPointError = std::max(maxPointError, std::fabs(item->excessRounded));
        }
        items.Add(item);
    };

    // Pairs come in IML order; the IML points without a partner go between them where they stand.
    size_t next = 0;
    for (int i = 0; i < iml.GetSize(); ++i) {
        const ScanPoint& imlPoint = *iml.GetAt(i);
        if (next < pairing.pairs.size() && pairing.pairs[next].iml == i)
            add(imlPoint, *tool.GetAt(pairing.pairs[next++].tool));
        else
            add(imlPoint, *UnmeasuredCopy(imlPoint));
    }
    if (!pairing.toolOnly.isEmpty()) {
        // Partners are marked by index and not by name, so a tool point whose name repeats still
        // gets its own item when only its namesake was paired.
        std::vector<bool> paired(static_cast<size_t>(tool.GetSize()), false);
        for (const ScanPairing::Pair& pair : pairing.pairs)
            paired[static_cast<size_t>(pair.tool)] = true;
        for (int t = 0; t < tool.GetSize(); ++t)
            if (!paired[static_cast<size_t>(t)])
                add(*UnmeasuredCopy(*tool.GetAt(t)), *tool.GetAt(t));
    }
    computeGroups();
}

void ThicknessAnalysis::computeGroups() {
    groups.DeleteAll();
    groupOfItem.assign(static_cast<size_t>(items.GetSize()), -1);
    groupsMissing = 0;
    groupsOut = 0;
    maxGroupError = 0.0;

    QHash<QString, int> byName;
    byName.reserve(items.GetSize());
    int current = -1;
    for (int i = 0; i < items.GetSize(); ++i) {
        const ThicknessItem& item = *items.GetAt(i);
        const QStringView name = QStringView(item.name).left(item.name.size() - 1);
        // A group's points usually follow each other: the group before needs no look-up.
        if (current < 0 || name.compare(groups.GetAt(current)->name, Qt::CaseInsensitive) != 0) {
            // operator[] inserts 0 for a new key, so the group's index is stored plus one: the
            // first group sits at 0, is stored as 1 and comes back as `current` 0. The folded key
            // brings points of one group together even when others stand between them.
            int& index = byName[name.toString().toCaseFolded()];
            if (index == 0) {
                auto* group = new ThicknessGroupItem;
                group->name = name.toString();
                index = groups.Add(group) + 1; // 0 marks a name not seen yet
            }
            current = index - 1;
        }
        ThicknessGroupItem& group = *groups.GetAt(current);
        groupOfItem[static_cast<size_t>(i)] = current;
        if (item.BothValid())
            group.thicknesses.Add(item.measuredThickness);
        // Set for unmeasured points too, so a group without data still has a nominal to show in
        // the report.
        group.nominalThickness = item.nominalThickness;
        group.tolerance = item.tolerance;
    }

    for (ThicknessGroupItem* group : groups) {
        if (!group->HasData()) {
            ++groupsMissing;
            continue;
        }
        // The tolerance is applied to the rounded excess: an average of 0.1234 against a nominal
        // of 0.120 is judged as 0.003, not 0.0034.
        group->excessThickness = prec(group->thicknesses.Average() - group->nominalThickness, 3);
        if (group->tolerance.IsOutsideTolerance(group->excessThickness)) {
            group->outOfTolerance = true;
            ++groupsOut;
            maxGroupError = std::max(maxGroupError, std::fabs(group->excessThickness));
        }
    }
}

QString ThicknessAnalysis::StatusLine1() const {
    return QString::asprintf("%d GROUPS out of tolerance.  Max error = %.3f.  %d missing", groupsOut,
                             AdjustDoubleForRounding(maxGroupError, 3), groupsMissing);
}

QString ThicknessAnalysis::StatusLine2() const {
    return QString::asprintf("%d points out of tolerance.  Max error = %.3f.  %d missing", pointsOut,
                             AdjustDoubleForRounding(maxPointError, 3), pointsMissing);
}

QString ThicknessAnalysis::Verdict(double excess) {
    return excess > 0 ? QStringLiteral("OUT> Thick") : QStringLiteral("OUT> Thin");
}

CsvWriter ThicknessAnalysis::ThicknessFile() const {
    CsvWriter file;
    file.Reserve(qsizetype(items.GetSize()) * 64 + qsizetype(groups.GetSize()) * 72 + 256);
    if (!groups.IsEmpty()) {
        file.Texts({QStringLiteral("// Group"), QStringLiteral("Average Thickness"),
                    QStringLiteral("Number of Points"), QStringLiteral("Nominal Thickness"),
                    QStringLiteral("Excess Thickness"), QStringLiteral("Thick or Thin")});
        file.EndRow();
        for (const ThicknessGroupItem* group : groups) {
            file.Text(group->name)
                .Fixed(group->thicknesses.Average())
                .Int(group->thicknesses.GetSize())
                .Fixed(group->nominalThickness)
                .Fixed(group->excessThickness);
            // The last cell is written in each case, empty when in tolerance, so the rows keep six
            // columns like the heading.
            if (group->outOfTolerance)
                file.Text(Verdict(group->excessThickness));
            else if (!group->HasData())
                file.Text(QStringLiteral("NO THICKNESS DATA!"));
            else
                file.Text(QString());
            file.EndRow();
        }
    }
    if (!items.IsEmpty()) {
        file.Texts({QStringLiteral("// Name"), QStringLiteral("Thickness"),
                    QStringLiteral("Nominal Thickness"), QStringLiteral("Excess Thickness"),
                    QStringLiteral("Thick or Thin")});
        file.EndRow();
        for (const ThicknessItem* item : items) {
            file.Text(item->name);
            if (item->BothValid())
                file.Fixed(item->measuredThickness);
            else
                file.Text(QString());
            file.Fixed(item->nominalThickness);
            // Worked out from the unrounded values, while the verdict in the next cell goes by the
            // sign of `excessRounded`. Without both surfaces the cell stays blank, so an
            // unmeasured point shows no excess.
            if (item->BothValid())
                file.Fixed(item->measuredThickness - item->nominalThickness);
            else
                file.Text(QString());
            file.Text(item->outOfTolerance ? Verdict(item->excessRounded) : QString());
            file.EndRow();
        }
    }
    return file;
}

bool ThicknessAnalysis::writeThicknessFile(const QString& path) const {
    return ThicknessFile().SaveToFile(path);
}
