#pragma once
// "server path.csv": the first item of its first line names the server data root.

#include <QString>

struct ServerPathResult {
    bool ok = false;
    QString path;          // the folder, ending in '/', when ok
    QString rejectedValue; // a value that was present but unusable; null when none was read
};

// A blank first item, or one that is not an absolute folder on this station (a Windows share
// name, a drive letter, a relative path), is refused like a missing file: a server copy must
// never land in a folder nobody meant.
ServerPathResult ReadServerPath(const QString& file);
