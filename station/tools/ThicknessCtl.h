#pragma once
// queltctl thickness IML_OBS TOOL_OBS DRIVE [--film T] [--out REPORT.csv] [--pdf REPORT.pdf]
//                   [--settings SETTINGS] [--balls IML_TB TOOL_TB] [--error-model MODEL.ini]
//                   [--uncertainty COMPANION.csv]
//
// Recomputes an archived job's thickness report from its two scan observation files and the
// part's drive file (tolerances, nominal thickness) with the results step's own analysis and
// writer, so the CSV is byte for byte what the step writes for the same points. The film is
// `--film` (inches), else the settings' default; it is printed with the status lines. Without
// `--out` the CSV goes to standard output and the other lines to standard error.
// With the job's two tooling ball measurement files (`--balls`), the uncertainty of every
// thickness and group and its decision go into `--uncertainty` (the companion file the results
// step writes beside the report, byte for byte for the same files and settings), from the error
// model file (`--error-model`, else the stated model's defaults) and the settings file the station
// used (`--settings`, for its scan regions and, unless `--film` is given, its Film Thickness; else
// the defaults). The uncertainty line and the count of not decidable thicknesses are printed.
// Exit codes as QueltCtl's: 1 unreadable or mismatched input, 2 usage. `--pdf` needs a
// QGuiApplication (for its fonts).

#include <QStringList>
#include <QTextStream>

namespace ThicknessCtl {
// `args` after "thickness".
int Run(const QStringList& args, QTextStream& out, QTextStream& err);
} // namespace ThicknessCtl
