#pragma once
// A job with many points for the map tests: pairs on a grid, as ResultsTestData.h makes them.

#include "ResultsTestData.h"

#include <functional>

struct GridPair {
    double excess = 0.0; // measured minus nominal thickness
    bool tool = true;    // tool point measured
};

// `columns` x `rows` pairs 0.2 in apart, row by row, pair i as `pair(i)` says.
inline void AddGridPairs(ScanPointList& iml, ScanPointList& tool, int columns, int rows,
                         const std::function<GridPair(int)>& pair) {
    for (int i = 0; i < columns * rows; ++i) {
        const GridPair p = pair(i);
        const QString name = QStringLiteral("G%1").arg(i, 5, 10, QChar('0'));
        const double x = i % columns * 0.2, y = i / columns * 0.2;
        ScanPoint* a = Measured(FlatPoint(name, x, y), 0.25 + kFilm + p.excess);
        ScanPoint* t = FlatPoint(name, x, y);
        if (p.tool)
            Measured(t, 0.0);
        iml.Add(a);
        tool.Add(t);
    }
}
