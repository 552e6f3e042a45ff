/*
 * Writes one scan point as CSV cells: nine for every point and eleven more when `status` is set,
 * so a reader must check `status` before using later cells.
 */
#include "points/ScanPoint.h"

void ScanPoint::toCsvRow(QString& row) const {
    CsvWriter writer;
    writeCsvRow(writer);
    row = writer.ToString();
}

void ScanPoint::writeCsvRow(CsvWriter& row) const {
    row.Text(name).Coordinates(nominal).Coordinates(direction).Fixed(nominalThickness).Int(status ? 1 : 0);
    if (status)
        row.Coordinates(measured)
            .Fixed(error)
            .Coordinates(reading)
            .Text(serialNumber)
            .Fixed(temperatureF)
            .Fixed(quality)
            .Time(time);
}
