#include "points/ScanPairing.h"

#include "points/ScanPointList.h"

#include <QHash>

namespace {
// A name as the pairing compares it, without copying it: plain ASCII names (nearly all) fold and
// hash in place; any other name keeps its case-folded copy, so both kinds compare and hash over
// the same folded characters.
struct PairingKey {
    QStringView name; // trimmed; refers into the point list, which outlives the pairing
    QString folded;   // only for names with characters beyond ASCII
    size_t hash = 0;

    explicit PairingKey(const QString& raw) : name(QStringView(raw).trimmed()) {
        bool ascii = true;
        for (QChar c : name)
            ascii = ascii && c.unicode() < 0x80;
        if (!ascii)
            folded = name.toString().toCaseFolded();
        // FNV-1a over the folded UTF-16 units.
        size_t h = 1469598103934665603ull;
        auto mix = [&h](char16_t unit) { h = (h ^ unit) * 1099511628211ull; };
        if (ascii)
            for (QChar c : name)
                mix(AsciiFolded(c.unicode()));
        else
            for (QChar c : folded)
                mix(c.unicode());
        hash = h;
    }
    bool Ascii() const { return folded.isNull(); }
    static char16_t AsciiFolded(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }
    QString Folded() const { return Ascii() ? name.toString().toLower() : folded; }

    bool operator==(const PairingKey& o) const {
        if (hash != o.hash)
            return false;
        if (!Ascii() || !o.Ascii())
            return Folded() == o.Folded();
        if (name.size() != o.name.size())
            return false;
        for (qsizetype i = 0; i < name.size(); ++i)
            if (AsciiFolded(name[i].unicode()) != AsciiFolded(o.name[i].unicode()))
                return false;
        return true;
    }
};

size_t qHash(const PairingKey& key, size_t seed) {
    return key.hash ^ seed;
}

// Lists of one drive file hold the same names in the same order: then the n-th occurrence of
// every name is at the same index on both sides, and index i pairs with index i.
bool SameNamesInOrder(const ScanPointList& iml, const ScanPointList& tool) {
    if (iml.GetSize() != tool.GetSize())
        return false;
    for (int i = 0; i < iml.GetSize(); ++i) {
        const QString& a = iml.GetAt(i)->name;
        const QString& b = tool.GetAt(i)->name;
        if (a != b && PairingKey(a) != PairingKey(b))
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
    QHash<PairingKey, Occurrences> toolIndices;
    toolIndices.reserve(tool.GetSize());
    for (int i = 0; i < tool.GetSize(); ++i) {
        Occurrences& o = toolIndices[PairingKey(tool.GetAt(i)->name)];
        if (o.first < 0)
            o.first = i;
        else
            o.more.push_back(i);
    }
    std::vector<bool> paired(static_cast<size_t>(tool.GetSize()), false);

    for (int i = 0; i < iml.GetSize(); ++i) {
        const auto found = toolIndices.find(PairingKey(iml.GetAt(i)->name));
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
