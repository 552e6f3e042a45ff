#pragma once
// The trend as a PDF: on the first page the template, job type, serials, baseline and the notes on
// the bands, and the capability map of the part (the thickness report's map, each point coloured
// by its Cpk); then the run charts of the worst groups, kChartsPerPage a page: each group's values
// in serial order with the centre line, the control limits, the tolerance limits, the signalling
// values marked and the serials along the axis. Letter pages, Qt's own PDF writer (a
// QGuiApplication must exist for its fonts).

#include <QByteArray>
#include <QColor>
#include <QString>
#include <vector>

struct TrendResult;
struct TrendSeries;

namespace TrendPdf {
constexpr int kChartsPerPage = 3;
constexpr int kWorstGroups = 6;

// The groups worth a chart, worst first: those out of control (earliest first), then the rest by
// rising Cpk; at most kWorstGroups.
std::vector<const TrendSeries*> WorstGroups(const TrendResult& result);
// The capability map's colour of a Cpk: red below 1, amber below 1.33, green from there; grey
// when there is none (no band, too few values).
QColor CapabilityColour(double cpk);

QByteArray Render(const TrendResult& result, const QString& title);
// Render written whole or not at all; false when it could not be written.
bool Write(const QString& path, const TrendResult& result, const QString& title);
} // namespace TrendPdf
