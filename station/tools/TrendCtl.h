#pragma once
// queltctl trend DATA_ROOT TEMPLATE [--post-comp] [--since YYYY-MM-DD] [--baseline FIRST LAST]
//                [--csv FILE] [--pdf FILE] [--cache DIR]
//
// The thickness trend of one template and job type across the serials of a data root's job tree
// (TrendRun): prints the notes on the bands, a line for each report skipped, and the groups and
// points that are not capable (Cpk below 1.33) or out of control; `--csv` writes every statistic
// of every group and point, `--pdf` the run charts of the worst groups and the capability map
// (TrendPdf.h; needs a QGuiApplication). The index is kept in `--cache`, else the user's cache
// folder. Exit codes as QueltCtl's: 1 when no trend can be made (no index, no report), 2 usage.
//
// queltctl demo archive DATA_ROOT [--jobs N] [--seed S]
//
// Writes N (default 300) earlier jobs of the demo template into the data root's job tree through
// the station's report writer (DemoArchive.h).

#include <QStringList>
#include <QTextStream>

namespace TrendCtl {
// `args` after "trend".
int Run(const QStringList& args, QTextStream& out, QTextStream& err);
// `args` after "demo".
int RunDemo(const QStringList& args, QTextStream& out, QTextStream& err);
} // namespace TrendCtl
