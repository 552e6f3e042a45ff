#pragma once
// Removes the commas inside the fields of one comma-separated file and writes the result beside
// it as a copy named "[cleaned] " + the file's name. Records are read as CSV records, so a quoted
// field that spans lines (the station quotes line breaks in its own files) stays one field. The
// copy is in the file's own encoding (code page 1252 stays 1252), and a row that held no comma
// inside a field is copied byte for byte, line end included.

#include <QString>

namespace CsvCleanup {

constexpr const char* kPrefix = "[cleaned] ";

enum class Outcome {
    Cleaned,    // the copy was written
    Unreadable, // the chosen file could not be read
    Unwritable  // the copy could not be written (nothing half-written is left)
};

struct Result {
    Outcome outcome = Outcome::Unreadable;
    QString outputPath; // where the copy goes (set once the file was read)
    int removed = 0;    // commas removed from inside fields (valid when cleaned)
};

// The copy's path: the folder of `path`, then the prefix and the file name.
QString CleanedPath(const QString& path);

Result CleanFile(const QString& path);

} // namespace CsvCleanup
