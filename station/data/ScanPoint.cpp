/*
 * Turns a scan point into one CSV row. The status cell, 0 or 1, tells a reader whether the
 * measured cells follow, so a row's length depends on it and the order of the cells is fixed.
 */
#include "data/ScanPoint.h"

#include "data/NumberText.h"
#include "zel/ZelText.h"

void ScanPoint::toCsvRow(QString& row) const {
    QStringList items{name};
    nominal.GetAsStrings(items, false);
    direction.GetAsStrings(items, false);
    items.append(FormatF(nominalThickness));
    items.append(FormatD(status ? 1 : 0));
    if (status) {
        measured.GetAsStrings(items, false);
        items.append(FormatF(error));
        reading.GetAsStrings(items, false);
        items.append(serialNumber);
        items.append(FormatF(temperatureF));
        items.append(FormatF(quality));
        items.append(StringHelper::GetStringFromCTime(time));
    }
    row = StringHelper::SetCSVItemsIntoRow(items);
}
