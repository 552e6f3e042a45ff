#pragma once
// The uncertainty of every thickness of a job and of every group's average, with the decision
// beside each verdict, and the companion file that records them beside the thickness report.
//
// A thickness is the IML reading less the tool reading along the nominal normal, each put into the
// part frame by its own phase's locate, less the film. Its sources, taken as independent and added
// in quadrature (docs/uncertainty.md):
//   the IML and the tool reading, each by the error model at the point's own range, incidence and
//   the scan parameters that incidence selects (the settings' regions, as the scan chose them);
//   each phase's locate, carried to the point along its normal (LocateUncertainty), checked
//   against both locates' residuals;
//   the release film (the error model's filmSigma).
// A group's average takes the readings' part divided down by its points, but the locates' part as
// the locate moves the whole group (the mean of its points' sensitivities) and the film's whole.
// U = 2 u. Every input is taken as the job's files record it (RecordedValue).

#include "uncertainty/Decision.h"
#include "uncertainty/LocateUncertainty.h"

#include <QString>
#include <QStringList>
#include <vector>

class CsvWriter;
class ErrorModel;
class LocPointList;
class ProgressPresenter;
class QueltSettings;
class ScanPointList;
class ThicknessAnalysis;

struct ThicknessUncertaintyParts {
    // Standard uncertainties, inches. A group keeps both readings' part in imlReading (toolReading 0).
    double imlReading = 0.0, toolReading = 0.0;
    double imlLocate = 0.0, toolLocate = 0.0;
    double film = 0.0;
    double u = 0.0;                     // combined standard uncertainty
    double U = 0.0;                     // expanded, coverage factor 2
    Decision decision = Decision::None; // None without a thickness
};

class ThicknessUncertainty {
public:
    // For `analysis` as computed from `iml` and `tool` (the same lists), with the balls each phase's
    // locate used. False with `error` set when a locate cannot be refitted from its balls; the
    // figures are then empty. `progress` hears of every point; when it asks to cancel, Compute
    // stops, false with the figures empty and `error` as it was.
    bool Compute(const ThicknessAnalysis& analysis, const ScanPointList& iml, const ScanPointList& tool,
                 const LocPointList& imlBalls, const LocPointList& toolBalls, const QueltSettings& settings,
                 const ErrorModel& model, QString& error, ProgressPresenter* progress = nullptr);

    std::vector<ThicknessUncertaintyParts> points; // one per analysis item
    std::vector<ThicknessUncertaintyParts> groups; // one per analysis group
    LocateUncertainty imlLocate, toolLocate;
    LocateResidualCheck residualCheck;

    int PointsNotDecidable() const;
    int GroupsNotDecidable() const;
    // "%d points and %d groups not decidable within their uncertainty." for the results label.
    QString NotDecidableLine() const;

    // The companion of the thickness report: groups (name, average thickness, number of points,
    // u, U, decision), then points (name, thickness, u, U, each source's u, decision); numbers
    // "%f", cells of a point without a thickness empty. Written whole or not at all.
    CsvWriter CompanionFile(const ThicknessAnalysis& analysis) const;
};
