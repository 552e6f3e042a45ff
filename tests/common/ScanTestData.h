#pragma once
// Small builders for the scan tests: points, lists and a log that keeps its entries.

#include "log/LogSink.h"
#include "points/ScanPointList.h"

#include <QStringList>

class LogRecorder : public LogSink {
public:
    void AddLogEntry(const QString& text) override { entries << text; }
    void AddLogEntries(const QStringList& lines) override {
        if (!lines.isEmpty())
            entries << lines.join('\n');
    }
    bool Has(const QString& entry) const { return entries.contains(entry); }
    int Count(const QString& entry) const { return static_cast<int>(entries.count(entry)); }
    QStringList entries;
};

// A point on the plane z = 0 at (x, y) with its normal +Z and the IML `thickness` above it.
inline ScanPoint* FlatPoint(const QString& name, double x = 0, double y = 0, double thickness = 0.25) {
    auto* p = new ScanPoint;
    p->name = name;
    p->nominal = Vector(x, y, 0);
    p->imlNominal = Vector(x, y, thickness);
    p->direction = Vector(0, 0, 1);
    p->nominalThickness = thickness;
    p->tolerance = Tolerance(-0.01, 0.02);
    return p;
}

// Marks the point measured at `height` above its tool-surface nominal, with `error` as given.
inline ScanPoint* Measured(ScanPoint* p, double height, double error = 0.0) {
    p->status = true;
    p->measured = p->nominal + p->direction * height;
    p->error = error;
    return p;
}
