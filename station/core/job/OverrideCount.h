#pragma once
// The tool's override tracking file ("_OC.csv"): how often its locate tolerances were overridden;
// and the badges allowed to override ("override authorizations.csv" in the configuration folder).

#include <QString>

class LogSink;

// The first field of the first line as a leading decimal integer; a missing, unreadable or empty
// file, or a field that does not begin with a number, counts as 0. A number too large for an int
// counts as the largest int: however often a tool was overridden, it still reads as overridden.
int ReadOverrideCount(const QString& path);
// Writes the file anew with the count read from it plus one, and logs "Override file <path>
// updated with <count>", or "Could not write Override file <path> !!!" and false.
bool WriteOverrideCount(const QString& path, LogSink* log);

// Whether a badge may override. Without a list every badge may, as before lists existed. A list
// holds one badge per line (its first field; blank lines skipped), compared trimmed and without
// regard to case. A list that exists but cannot be read allows nobody.
enum class OverrideAuthorization { NoList, Listed, NotListed, Unreadable };
OverrideAuthorization CheckOverrideBadge(const QString& listPath, const QString& badge);
