#pragma once
// Where a job's thickness report and its PDF were saved, and how that reads on screen: the results
// step's label and the job entry window's line on the last finished job both say it this way.

#include "job/JobPaths.h"

#include <QString>
#include <QStringList>

struct SavedReport {
    QString job;                      // "<part> <serial>", as the job entry names it
    JobPaths::DualWriteResult report; // paths empty: not written
    JobPaths::DualWriteResult pdf;    // paths empty: not exported

    bool HasReport() const { return !report.server.path.isEmpty(); }
    // The report's copy in the job folder, else its backup copy, else empty: the one to open.
    QString ReportPath() const;
    QString PdfPath() const;

    // "Report: <name>" (with the copies that could not be saved), "PDF: <name>" or "PDF: not
    // exported", then "Job folder: <folder>" and "Backup: <folder>".
    QStringList Lines() const;
};
