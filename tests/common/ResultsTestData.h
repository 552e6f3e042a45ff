#pragma once
// Point lists for the thickness tests, on the plane z = 0 (ScanTestData.h): the tool point of a
// measured pair lies on its nominal, the IML point `excess` beyond the nominal thickness plus film.

#include "ScanTestData.h"

inline constexpr double kFilm = 0.0028;

struct PairCase {
    const char* name;
    double excess;    // measured minus nominal thickness
    bool iml = true;  // IML point measured
    bool tool = true; // tool point measured
    double nominal = 0.25;
};

// Appends one pair per case to both lists, at x = its index.
inline void AddPairs(ScanPointList& iml, ScanPointList& tool, std::initializer_list<PairCase> cases) {
    for (const PairCase& s : cases) {
        const double x = iml.GetSize();
        ScanPoint* i = FlatPoint(s.name, x, 0, s.nominal);
        ScanPoint* t = FlatPoint(s.name, x, 0, s.nominal);
        if (s.iml)
            Measured(i, s.nominal + kFilm + s.excess);
        if (s.tool)
            Measured(t, 0.0);
        iml.Add(i);
        tool.Add(t);
    }
}
