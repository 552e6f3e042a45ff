#include "scan/ScanPairing.h"

#include "data/ScanPointList.h"

#include <QHash>

namespace {
QString NameKey(const QString& name) {
    return name.trimmed().toCaseFolded();
}
} // namespace

ScanPairing PairScanPointsByName(const ScanPointList& iml, const ScanPointList& tool) {
    // Tool indices per name in list order; each IML occurrence takes the next one.
    QHash<QString, std::vector<int>> toolIndices;
    for (int i = 0; i < tool.GetSize(); ++i)
        toolIndices[NameKey(tool.GetAt(i)->name)].push_back(i);
    QHash<QString, size_t> taken;
    std::vector<bool> paired(static_cast<size_t>(tool.GetSize()), false);

    ScanPairing result;
    result.pairs.reserve(static_cast<size_t>(iml.GetSize()));
    for (int i = 0; i < iml.GetSize(); ++i) {
        const QString key = NameKey(iml.GetAt(i)->name);
        const auto found = toolIndices.constFind(key);
        size_t& next = taken[key];
        if (found == toolIndices.cend() || next >= found->size()) {
            result.imlOnly << iml.GetAt(i)->name;
            continue;
        }
        const int t = (*found)[next++];
        paired[static_cast<size_t>(t)] = true;
        result.pairs.push_back({i, t});
    }
    for (int t = 0; t < tool.GetSize(); ++t)
        if (!paired[static_cast<size_t>(t)])
            result.toolOnly << tool.GetAt(t)->name;
    return result;
}

QStringList ScanPairing::UnpairedLines() const {
    QStringList lines;
    for (const QString& name : imlOnly)
        lines << QStringLiteral("Point %1 is in the IML scan but not in the tool scan.  Counted as missing.")
                     .arg(name);
    for (const QString& name : toolOnly)
        lines << QStringLiteral("Point %1 is in the tool scan but not in the IML scan.  Counted as missing.")
                     .arg(name);
    return lines;
}
