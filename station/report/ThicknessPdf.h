#pragma once
// The thickness report as a PDF a supervisor can sign: on the first page the job's identity (part
// number as typed and its template, serial, tool, type, operator, date and time, instrument serial,
// settings, film, both locates' RMS and max, both drift verdicts, the report file's name), the two
// status lines, the count of thicknesses not decidable within their uncertainty, and the thickness
// map with the names of the points out of tolerance or not decidable, the part frame's axes and a
// scale in inches; then the group table and every point out of tolerance or not decidable, with
// units, tolerance band, excess, U, the verdict and the decision, thick rows shaded red and thin
// rows blue; last a signature line. Past kPointTableLimit points the group table lists only the
// groups out of tolerance, without data or not decidable, and both tables say where every group
// and point is listed: the thickness report beside the PDF, by its file name. Every page numbered
// "Page n of N". Letter pages, drawn with
// Qt's own PDF writer (a QGuiApplication must exist for its fonts). What the maker of the report
// does not know (queltctl works from files) reads "not known".

#include <QByteArray>
#include <QString>

class ProgressPresenter;
class ThicknessAnalysis;
class ThicknessUncertainty;

struct ThicknessReportIdentity {
    QString partNumber, serialNumber, toolNumber; // partNumber: the template (planning part number)
    QString jobType;                              // "Pre-Comp" or "Post-Comp"
    QString date;                                 // as the report's file name carries it
    QString userName;
    QString settingsName; // the settings' name and revision
    // Empty reads "not known".
    QString typedPartNumber = {}; // as the operator typed it
    QString time = {};            // when the report was made
    QString instrumentSerial = {};
    QString film = {};                       // Film Thickness and its uncertainty
    QString imlLocate = {}, toolLocate = {}; // "RMS <in>, max <in>"
    QString imlDrift = {}, toolDrift = {};   // the drift checks' verdicts
    QString reportFile = {};                 // the thickness report's file name
};

namespace ThicknessPdf {
// Table rows on a page after the first.
constexpr int kRowsPerPage = 50;
// A job of more points says, where its groups and points are listed, that those within tolerance
// are listed in the thickness report alone.
constexpr int kPointTableLimit = 300;

// The rows after the first page: a title and a header for each table, a row per group, a row per
// point out of tolerance or not decidable (or one "None" row), and the signature lines.
int TableRows(const ThicknessAnalysis& analysis, const ThicknessUncertainty* uncertainty = nullptr);
// The document's bytes; `uncertainty` of `analysis` (null: U and the decisions are not known);
// `pages` (when given) gets the number of pages. `progress` hears of every page; when it asks to
// cancel, the drawing stops and nothing is returned.
QByteArray Render(const ThicknessAnalysis& analysis, const ThicknessReportIdentity& identity,
                  const ThicknessUncertainty* uncertainty = nullptr, int* pages = nullptr,
                  ProgressPresenter* progress = nullptr);
// A locate's or drift check's figures as the header gives them: "RMS 0.0012 in, max 0.0021 in".
QString FitText(double rms, double max);
// Render written to `path` whole or not at all; false when it could not be written.
bool Write(const QString& path, const ThicknessAnalysis& analysis, const ThicknessReportIdentity& identity,
           const ThicknessUncertainty* uncertainty = nullptr);
} // namespace ThicknessPdf
