#pragma once
// queltctl: the station's data files for administrators and scripts, over the station's own
// readers and writers.
//
//   queltctl settings dump FILE           the settings dump of a settings file
//   queltctl settings defaults FILE       writes a settings file holding the defaults
//   queltctl settings unscramble IN OUT   the plain archive body of a settings file
//   queltctl settings scramble IN OUT     a settings file from a plain body (which must load)
//   queltctl drive check FILE             drive file points as read, one CSV row each
//   queltctl tb check FILE                tooling balls of a tool definition or measurement file
//   queltctl observations check FILE      scan observation points as read
//   queltctl thickness IML_OBS TOOL_OBS DRIVE [--film T] [--out CSV] [--pdf PDF]
//                                         an archived job's thickness report (ThicknessCtl.h)
//   queltctl trend DATA_ROOT TEMPLATE [...]  the thickness trend across serials (TrendCtl.h)
//   queltctl demo archive DATA_ROOT [...]    earlier jobs of the demo template (TrendCtl.h)
//
// The check commands print the accepted points on standard output and the summary line
// "kept N, skipped M" on standard error, so the output stays plain CSV.
// Exit codes: 0 success, 1 unreadable or invalid input (the reason on standard error), 2 usage.

#include <QStringList>
#include <QTextStream>

namespace QueltCtl {
constexpr int kOk = 0;
constexpr int kBadInput = 1;
constexpr int kUsage = 2;

// `args` without the program name.
int Run(const QStringList& args, QTextStream& out, QTextStream& err);
} // namespace QueltCtl
