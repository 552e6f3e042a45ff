#pragma once
// Reading the comma-separated point files of the exchange with the station: one point a line,
// name then coordinates. Every reader names the file and the line of the first fault it finds.

#include "ZelGeometry.h"

#include <QString>
#include <QStringList>
#include <vector>

struct NamedPoint {
    QString name;
    Vector position;
};

// The point of `points` named `name` (names compare exactly), or null.
template <typename Point> const Point* FindByName(const std::vector<Point>& points, const QString& name) {
    for (const Point& p : points)
        if (p.name == name)
            return &p;
    return nullptr;
}

// A measurement file ("TB_Measurements.csv" and its siblings): rows of name, x, y, z, no header;
// blank lines are skipped. False with `error` set when the file cannot be read, a row has fewer
// than four items, a coordinate is not a finite number, or a name comes twice.
bool ReadMeasurementFile(const QString& path, std::vector<NamedPoint>& points, QString& error);

// The lines of `path` without their line ends; false with `error` set when it cannot be read.
bool ReadLines(const QString& path, QStringList& lines, QString& error);

// Writes `rows` (each a list of CSV items) whole under a temporary name and renames it into place.
bool WriteCsvRowsAtomically(const QString& path, const QList<QStringList>& rows);

// A coordinate text that reads back to the same double.
QString NumberText(double value);
