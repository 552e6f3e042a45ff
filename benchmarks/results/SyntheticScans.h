#pragma once
// The scans of a large synthetic job, as the results benchmarks measure it.

#include "points/ScanPointList.h"

#include <QString>

// Sub-groups of ten on a grid; one point in 50 out of tolerance, one in 100 unmeasured on the
// tool. The tool scan in drive-file order, as the station scans it, or reversed, so that every pair
// is found by its name.
inline void FillScans(int count, bool reversed, ScanPointList& iml, ScanPointList& tool) {
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("S%1%2").arg(i / 10, 5, 10, QChar('0')).arg(i % 10);
        const Vector nominal(i % 300 * 0.2, i / 300 * 0.2, 0.0);
        auto* a = new ScanPoint;
        a->name = name;
        a->nominal = nominal;
        a->imlNominal = nominal + Vector(0, 0, 0.25);
        a->direction = Vector(0, 0, 1);
        a->tolerance = Tolerance(-0.010, 0.020);
        a->status = true;
        a->measured = a->imlNominal + Vector(0.001, -0.002, 0.0028 + (i % 50 == 0 ? 0.03 : (i % 7) * 0.001));
        iml.Add(a);
    }
    for (int k = 0; k < count; ++k) {
        const int i = reversed ? count - 1 - k : k;
        auto* t = iml.GetAt(i)->CreateSameClass();
        t->copyFrom(*iml.GetAt(i));
        t->status = i % 100 != 0;
        t->measured = t->nominal + Vector(-0.001, 0.0005, 0.0001 * (i % 3));
        tool.Add(t);
    }
}
