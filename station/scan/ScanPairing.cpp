#include "scan/ScanPairing.h"

#include "data/ScanPointList.h"

#include <QHash>

namespace {
QString NameKey(const QString& name) {
    return name.trimmed().toCaseFolded();
}

// Lists of one drive file hold the same names in the same order: then the n-th occurrence of
// every name is at the same index on both sides, and index i pairs with index i.
bool SameNamesInOrder(const ScanPointList& iml, const ScanPointList& tool) {
    if (iml.GetSize() != tool.GetSize())
        return false;
    for (int i = 0; i < iml.GetSize(); ++i) {
        const QString& a = iml.GetAt(i)->name;
        const QString& b = tool.GetAt(i)->name;
        if (a != b && NameKey(a) != NameKey(b))
            return false;
    }
    return true;
}
} // namespace

ScanPairing PairScanPointsByName(const ScanPointList& iml, const ScanPointList& tool) {
    ScanPairing result;
    result.pairs.reserve(static_cast<size_t>(iml.GetSize()));
    if (SameNamesInOrder(iml, tool)) {
        for (int i = 0; i < iml.GetSize(); ++i)
            result.pairs.push_back({i, i});
        return result;
    }

    // Tool indices per name in list order; each IML occurrence takes the next one. Most names
    // occur once, so the first index is kept without an array of its own.
    struct Occurrences {
        int first = -1;
        std::vector<int> more;
        size_t taken = 0;
        size_t Count() const { return 1 + more.size(); }
        int At(size_t n) const { return n == 0 ? first : more[n - 1]; }
    };
    QHash<QString, Occurrences> toolIndices;
    toolIndices.reserve(tool.GetSize());
    for (int i = 0; i < tool.GetSize(); ++i) {
        Occurrences& o = toolIndices[NameKey(tool.GetAt(i)->name)];
        if (o.first < 0)
            o.first = i;
        else
            o.more.push_back(i);
    }
    std::vector<bool> paired(static_cast<size_t>(tool.GetSize()), false);

    for (int i = 0; i < iml.GetSize(); ++i) {
        const auto found = toolIndices.find(NameKey(iml.GetAt(i)->name));
        if (found == toolIndices.end() || found->taken >= found->Count()) {
            result.imlOnly << iml.GetAt(i)->name;
            continue;
        }
        const int t = found->At(found->taken++);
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
