#pragma once
// Maps typed part numbers, by wildcard patterns, to the planning part number under which the
// measurement template and the job files are stored ("part number lookup.csv": pattern, planning
// part number; further items ignored; every line with two items or more is a pair, a heading
// line included).

#include "zel/ZelObArray.h"

#include <QString>

class PartNumberPair {
public:
    QString pattern;      // part number with the wildcards * and ?
    QString planningPart; // planning part number to use
};

class PartNumberLookup {
public:
    // Deletes all pairs, then reads the file; false only when it cannot be read (the table is
    // then empty).
    bool Load(const QString& path);
    // Why the last Load read nothing when the file was there but refused for its size (its size
    // and the limit); else empty.
    const QString& Refusal() const { return refusal; }
    // The planning part of the first pair in file order whose pattern matches `typed` (letter
    // case ignored); false and `result` unchanged when none matches.
    bool LookupPartNumber(const QString& typed, QString& result) const;

    int GetSize() const { return pairs.GetSize(); }
    const PartNumberPair* GetAt(int i) const { return pairs.GetAt(i); }
    void Add(const QString& pattern, const QString& planningPart);
    void RemoveAll() { pairs.DeleteAll(); }

private:
    ZELObArray<PartNumberPair> pairs;
    QString refusal;
};
