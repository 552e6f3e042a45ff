#pragma once
// The thickness report as a PDF: the job's identity, date, operator and settings, the two status
// lines and the thickness map on the first page; then the group table and every out-of-tolerance
// point, as many pages as they need; every page numbered "Page n of N". Letter pages, drawn with
// Qt's own PDF writer (a QGuiApplication must exist for its fonts).

#include <QByteArray>
#include <QString>

class ThicknessAnalysis;

struct ThicknessReportIdentity {
    QString partNumber, serialNumber, toolNumber;
    QString jobType; // "Pre-Comp" or "Post-Comp"
    QString date;    // as the report's file name carries it
    QString userName;
    QString settingsName; // the settings' name and revision
};

namespace ThicknessPdf {
// Table rows on a page after the first.
constexpr int kRowsPerPage = 50;

// The rows of the tables: a title and a header for each table, a row per group, a row per
// out-of-tolerance point (or one "none" row).
int TableRows(const ThicknessAnalysis& analysis);
// The document's bytes; `pages` (when given) gets the number of pages.
QByteArray Render(const ThicknessAnalysis& analysis, const ThicknessReportIdentity& identity,
                  int* pages = nullptr);
// Render written to `path` whole or not at all; false when it could not be written.
bool Write(const QString& path, const ThicknessAnalysis& analysis, const ThicknessReportIdentity& identity);
} // namespace ThicknessPdf
