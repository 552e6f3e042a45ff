#pragma once
// The error model's own settings file ("QUELT Error Model.ini" in the configuration folder, beside
// the settings file, whose format stays as it is): an administrator edits it with any text editor.
// A missing file is written with the defaults so that every key can be found; a key that does not
// read keeps its default and is named with the range it must lie in.

#include "uncertainty/ErrorModel.h"

#include <QString>
#include <QStringList>

struct ErrorModelSettings {
    ErrorModel model;
    // One line per key that did not read (it keeps its default); empty when all did.
    QStringList problems;
};

QString ErrorModelFileName(); // "QUELT Error Model.ini"

// Reads the file at `path`; writes it with the defaults first when it is not there (a file that
// cannot be written is named in `problems`, and the defaults hold).
ErrorModelSettings LoadErrorModel(const QString& path);
// Reads the file at `path` and never writes; a missing file is a problem (for queltctl, which is
// handed the file a station used).
ErrorModelSettings ReadErrorModel(const QString& path);
