#pragma once
// Number cells of the station's CSV files.
//
// The readers take a leading number from a cell, like a "%lf" / "%d" scan: leading blanks are
// skipped, the longest decimal number is read and whatever follows is ignored ("1.5in" reads 1.5).
// Unlike such a scan, no non-finite value is ever accepted: "nan", "inf" and numbers too large
// for a double fail, because no coordinate, thickness or limit in a file can be one.

#include "zel/ZelNumbers.h"

#include <QString>
#include <QStringView>

// Sign, digits, optional fraction and exponent; false when the cell starts with no number or
// the number is not finite. Reads the characters in place, without copying the cell.
bool ReadLeadingDouble(QStringView cell, double& value);
// The same for a cell held as a view of a file's Latin-1 (plain ASCII) bytes.
bool ReadLeadingDouble(QLatin1StringView cell, double& value);
// Sign and decimal digits; false when there is none or it does not fit an int.
bool ReadLeadingInt(QStringView cell, int& value);
bool ReadLeadingInt(QLatin1StringView cell, int& value);
// A count: like ReadLeadingInt, but a number beyond the int range reads as the int limit of its
// sign, so a count too large to hold stays a large count.
bool ReadLeadingCount(QStringView cell, int& value);

// "%f": six decimals.
inline QString FormatF(double value) {
    return FixedText(value);
}
// "%d".
inline QString FormatD(int value) {
    return QString::number(value);
}
