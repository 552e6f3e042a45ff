#pragma once
// Point lists for the thickness tests, on the plane z = 0 (ScanTestData.h): the tool point of a
// measured pair lies on its nominal, the IML point `excess` beyond the nominal thickness plus film.

#include "ScanTestData.h"
#include "zel/ZelText.h"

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

// The drive file the points were planned from: their names, nominals, thicknesses and bands.
inline bool WriteDriveFile(const QString& path, const ScanPointList& points) {
    TextFileContainer file({"Name,Tool X,Tool Y,Tool Z,IML X,IML Y,IML Z,Thickness,Lower,Upper"});
    for (int i = 0; i < points.GetSize(); ++i) {
        const ScanPoint& p = *points.GetAt(i);
        QStringList cells{p.name};
        p.nominal.GetAsStrings(cells);
        p.imlNominal.GetAsStrings(cells);
        cells << QString::asprintf("%f", p.nominalThickness)
              << QString::asprintf("%f", p.tolerance.GetLower())
              << QString::asprintf("%f", p.tolerance.GetUpper());
        file.AddLine(StringHelper::SetCSVItemsIntoRow(cells));
    }
    return file.SaveToFile(path);
}
