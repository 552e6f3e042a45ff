/*
 * Loads pattern pairs from a CSV file into an ordered table and answers lookups by scanning it
 * from the front. Loading appends through Add, so file order becomes match priority.
 */
#include "points/PartNumberLookup.h"

#include "zel/ZelText.h"

bool PartNumberLookup::Load(const QString& path) {
    pairs.DeleteAll();
    refusal.clear();
    TextFileContainer file;
    if (path.isEmpty() || !file.LoadFromFile(path, TextFileContainer::LineMode::Physical)) {
        refusal = file.Refusal();
        return false;
    }
    QString line;
    QStringList items;
    while (file.GetNextLine(line)) {
        items.clear();
        if (StringHelper::GetCSVItems(line, items) >= 2)
            Add(items[0], items[1]);
    }
    return true;
}

void PartNumberLookup::Add(const QString& pattern, const QString& planningPart) {
    auto* pair = new PartNumberPair;
    pair->pattern = pattern;
    pair->planningPart = planningPart;
    pairs.Add(pair);
}

bool PartNumberLookup::LookupPartNumber(const QString& typed, QString& result) const {
    // The first match wins: with A* stored before AB*, a typed AB1 gets the planning part of A*,
    // so narrower patterns have to come first.
    for (const PartNumberPair* pair : pairs) {
        if (StringHelper::WildCardTest(pair->pattern, typed, true, false)) {
            result = pair->planningPart;
            return true;
        }
    }
    return false;
}
