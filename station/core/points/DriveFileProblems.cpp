/*
 * Builds the report with skipped rows before repeated names, and returns ahead of the heading when
 * both lists are empty, so an empty result means there is nothing to show.
 */
#include "points/DriveFileProblems.h"

QStringList DriveFileProblemLines(const QString& path, const std::vector<RowProblem>& skipped,
                                  const QStringList& duplicatedNames) {
    QStringList lines;
    if (skipped.empty() && duplicatedNames.isEmpty())
        return lines;
    lines << QStringLiteral("Drive file %1:").arg(path);
    for (const RowProblem& row : skipped)
        lines << QStringLiteral("Line %1 skipped: %2").arg(row.line).arg(row.reason);
    for (const QString& name : duplicatedNames)
        lines << QStringLiteral("Point name used more than once: %1").arg(name);
    return lines;
}
