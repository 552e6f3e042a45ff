#pragma once
// What "Apply new TB" installs as the tool's tooling ball definition. The analysis application
// answers with a tool definition file of its own ("TB_ReValued.csv"); other programs read the
// installed file too, so it is either the analysis' file exactly as written or the tool's own file
// with nothing changed but numbers:
//  - when both files name the same balls (names compared as everywhere in the station, letter case
//    and surrounding blanks aside; a name given twice counts twice), the analysis' file, byte for
//    byte;
//  - otherwise the tool's file, every byte kept (encoding, byte-order mark, line ends, header rows,
//    further columns, order) but the X, Y and Z numbers of the balls the analysis revalued, each
//    written as the file writes its numbers: with the same number of decimals when all its
//    coordinates carry the same number, four or more; otherwise as the short text that reads back
//    exactly, with at least as many decimals as its fewest (a file of varying or few decimals
//    cannot say how a new number should be cut, and a cut must not move a ball). A ball of the
//    tool's file that the analysis did not give keeps its nominal; a ball the analysis gave that
//    the tool's file lacks is not added. Both kinds are named, for the operator to see before
//    applying.
// Balls are the rows the station reads as balls (LocPointList::loadNominals); the n-th ball of a
// name in one file goes with the n-th of that name in the other.

#include <QByteArray>
#include <QString>
#include <QStringList>

struct BallInstall {
    QByteArray bytes;        // the file to install; empty (with `error`) when none could be made
    bool wholeFile = false;  // `bytes` is the analysis' file as it is
    int revalued = 0;        // balls of the tool's file that take a revalued position
    QStringList notRevalued; // balls of the tool's file the analysis did not give, in file order
    QStringList notDefined;  // balls the analysis gave that the tool's file lacks, in its order
    QString error;
};

// `definition` is the tool's tooling ball file and `reValued` the analysis' answer, both as read
// from disk. The tool's file is changed only when its text reads back to the same bytes and the
// changed file reads back as the same balls at the revalued positions; otherwise `bytes` stays
// empty.
BallInstall PlanBallInstall(const QByteArray& definition, const QByteArray& reValued);
