/*
 * Turns a job's stored dual-write results into the path to open and the lines to show, preferring
 * the job folder copy over the backup, without looking at the disk itself.
 */
#include "results/SavedReport.h"

#include <QFileInfo>

namespace {

QString SavedPath(const JobPaths::DualWriteResult& written) {
    if (written.server.ok)
        return written.server.path;
    return written.backup.ok ? written.backup.path : QString();
}

// "<what>: <name>", and what of it is missing.
QString FileLine(const QString& what, const JobPaths::DualWriteResult& written) {
    // The name comes from the job folder path even when that copy failed, so the path has to be
    // filled in on a failed write too; the ok flags alone say which copies were saved.
    const QString name = QFileInfo(written.server.path).fileName();
    if (written.AllOk())
        return QStringLiteral("%1: %2").arg(what, name);
    if (!written.server.ok && !written.backup.ok)
        return QStringLiteral("%1: %2 could not be saved").arg(what, name);
    return QStringLiteral("%1: %2 (its %3 could not be saved)")
        .arg(what, name,
             written.server.ok ? QStringLiteral("backup copy") : QStringLiteral("job folder copy"));
}

} // namespace

QString SavedReport::ReportPath() const {
    return SavedPath(report);
}

QString SavedReport::PdfPath() const {
    return SavedPath(pdf);
}

QStringList SavedReport::Lines() const {
    if (!HasReport())
        return {};
    QStringList lines{FileLine(QStringLiteral("Report"), report)};
    lines << (pdf.server.path.isEmpty() ? QStringLiteral("PDF: not exported")
                                        : FileLine(QStringLiteral("PDF"), pdf));
    lines << QStringLiteral("Job folder: %1").arg(QFileInfo(report.server.path).path())
          << QStringLiteral("Backup: %1").arg(QFileInfo(report.backup.path).path());
    return lines;
}
