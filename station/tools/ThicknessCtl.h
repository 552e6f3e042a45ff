#pragma once
// queltctl thickness IML_OBS TOOL_OBS DRIVE [--film T] [--out REPORT.csv] [--pdf REPORT.pdf]
//
// Recomputes an archived job's thickness report from its two scan observation files and the
// part's drive file (tolerances, nominal thickness) with the results step's own analysis and
// writer, so the CSV is byte for byte what the step writes for the same points. The film is
// `--film` (inches), else the settings' default; it is printed with the status lines. Without
// `--out` the CSV goes to standard output and the other lines to standard error.
// Exit codes as QueltCtl's: 1 unreadable or mismatched input, 2 usage. `--pdf` needs a
// QGuiApplication (for its fonts).

#include <QStringList>
#include <QTextStream>

namespace ThicknessCtl {
// `args` after "thickness".
int Run(const QStringList& args, QTextStream& out, QTextStream& err);
} // namespace ThicknessCtl
