#pragma once
// Pairs the points of an IML scan with those of a tool scan by name: the n-th occurrence of a
// name on one side with the n-th occurrence on the other. Lists of different length or order
// therefore never shift a pair; a point whose name (or whose n-th occurrence) the other side
// lacks stays unpaired. Names compare as the station compares names: without regard to letter
// case and surrounding blanks.

#include <QStringList>
#include <vector>

class ScanPointList;

struct ScanPairing {
    struct Pair {
        int iml = -1;
        int tool = -1;
    };
    std::vector<Pair> pairs; // in IML list order
    QStringList imlOnly;     // names of IML points without a tool partner, in IML list order
    QStringList toolOnly;    // names of tool points without an IML partner, in tool list order

    // One line per unpaired point, for the log ("Point %s is in the IML scan but not in the tool
    // scan.  Counted as missing." and the reverse).
    QStringList UnpairedLines() const;
};

ScanPairing PairScanPointsByName(const ScanPointList& iml, const ScanPointList& tool);
