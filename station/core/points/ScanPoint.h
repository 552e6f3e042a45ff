#pragma once
// One surface scan point: the tool-surface and IML nominals on one surface normal, the nominal
// thickness with its tolerance band, and the measurement of the point.

#include "points/RareText.h"
#include "zel/ZelCsvWriter.h"
#include "zel/ZelGeometry.h"
#include "zel/ZelNumbers.h"

#include <QDateTime>
#include <QString>

class ScanPoint {
public:
    ScanPoint() = default;
    virtual ~ScanPoint() = default;

    // A new, empty point of the same class as this one (lists copy points class by class).
    virtual ScanPoint* CreateSameClass() const { return new ScanPoint; }
    void copyFrom(const ScanPoint& other) { *this = other; }

    // The scan observation row: name, nominal, direction, nominal thickness ("%f"), status (0/1);
    // for a measured point also measured, error, reading, instrument serial number, temperature,
    // quality and time (9 or 20 cells).
    void toCsvRow(QString& row) const;
    // The same cells added to the writer's current row (the row is not ended).
    void writeCsvRow(CsvWriter& row) const;
    // Points A12 and A13 form the sub-group A1: the name without its last character.
    QString subGroup() const { return name.left(name.size() - 1); }

    // A job holds a point per drive-file row in each scan, so the members lie in the order that
    // leaves no gaps between them: the flags share the tolerance's last word, and a reason costs a
    // pointer until it is set.
    QString name;
    Vector nominal;            // tool surface, part frame
    Vector imlNominal;         // IML surface, part frame
    Vector direction;          // unit normal from nominal towards imlNominal
    Vector measuredInstrument; // instrument frame
    Vector measured;           // part frame
    Vector reading;            // range (in), azimuth, elevation (deg)
    double nominalThickness = 0.25;
    double error = 0.0; // deviation along direction, inches
    double temperatureF = 0.0;
    double quality = 0.0;
    [[no_unique_address]] Tolerance tolerance; // band of the excess thickness
    bool status = false;                       // measured
    bool outlier = false;
    bool remeasured = false;
    QString serialNumber;
    QDateTime time;
    RareText outlierReason; // while `outlier`: which check flagged the point, with its value and band

protected:
    ScanPoint(const ScanPoint&) = default;
    ScanPoint& operator=(const ScanPoint&) = default;
};
