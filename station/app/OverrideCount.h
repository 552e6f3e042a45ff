#pragma once
// The tool's override tracking file ("_OC.csv"): how often its locate tolerances were overridden.

#include <QString>

// The first field of the first line as a leading decimal integer; a missing, unreadable or empty
// file, or a field that does not begin with a number, counts as 0. A number too large for an int
// counts as the largest int: however often a tool was overridden, it still reads as overridden.
int ReadOverrideCount(const QString& path);
