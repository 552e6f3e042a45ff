#pragma once
// "Analyze Measurements to Compute Thickness": the last step of the thickness plan. It pairs the
// IML scan's points with the tool scan's by name, computes the thickness of every pair and
// sub-group (ThicknessAnalysis, shared with `queltctl thickness`), shows groups or points with the
// out-of-tolerance rows coloured and the thickness map beside them, reports the counts in the
// status lines and the log, and writes the thickness report into both record folders. "Export
// PDF" writes the PDF report beside it; a label below the map names where both were saved. The
// step stays until the operator presses "Done", which makes the report the context's last
// finished one. Beside the report it writes the uncertainty of every thickness and group with the
// decision ("conforms", "does not conform", "not decidable") into its companion file, from both
// locates' balls and the station's error model; the map hatches the points not decidable and a
// label counts them.
//
// At a real part's size the analysis, its list and the files take a while: they run under a
// progress window shown past the notice time (DeferredProgress), whose Cancel leaves the step on
// screen with nothing computed and no report written, as a status line and the log say. A
// cancelled PDF is not written, and an earlier one stays as it was.

#include "ThicknessPdf.h"
#include "process/ProcStep.h"
#include "results/SavedReport.h"
#include "results/ThicknessAnalysis.h"
#include "trend/PartAgainstHistory.h"
#include "uncertainty/ThicknessUncertainty.h"
#include "widgets/ResultsPanel.h"
#include "widgets/ThicknessMapView.h"

#include <QPointer>
#include <vector>

class CsvWriter;
class ProgressPresenter;
class ScanPointList;

class ProcResults : public ProcStep {
public:
    explicit ProcResults(ActionWrapper& context);
    ~ProcResults() override;

    int imlScanIndex = -1;    // "Scan IML Surface" in the context's steps
    int toolScanIndex = -1;   // "Scan Tool Surface"
    int imlLocateIndex = -1;  // the IML phase's "Measure Tooling Balls"
    int toolLocateIndex = -1; // the tool phase's
    bool showGroups = true;
    int groupRowStart = 0;            // list row of the first group while groups are shown, else 0
    int pointRowStart = 0;            // list row of the first point while points are shown, else 0
    QString reportDate;               // the date in the names of this run's report files
    ThicknessAnalysis analysis;       // of the two scans, as computeThickness last left it
    ThicknessUncertainty uncertainty; // of `analysis`, while uncertaintyKnown
    bool uncertaintyKnown = false;
    QString uncertaintyNote; // the count of not decidable thicknesses, or why there is no uncertainty
    // The folder of the trend index the history comes from; empty: the user's cache folder.
    QString historyCacheFolder;
    bool showHistory = false;   // the map and the group rows against the template's recent parts
    PartAgainstHistory history; // read when first shown
    QString historyNote;        // what the history is, or why there is none

    // The analysis of the two scan steps' points with the Film Thickness setting.
    void computeThickness();
    // The uncertainty of `analysis` from both locates' balls, the settings and the error model;
    // false when `progress` asked to cancel (nothing known then).
    bool computeUncertainty(ProgressPresenter* progress = nullptr);
    // Writes the PDF report into both record folders; false (logged and shown) when a copy failed,
    // and false with nothing written when cancelled (logged).
    bool exportPdf();
    // The analysis was cancelled: nothing shown, no report written.
    bool Cancelled() const { return cancelled; }
    // "Thickness analysis cancelled: no report written." in the status line and the log.
    static QString CancelledText();

    // Shows the thickness map beside the list.
    bool Activate() override;
    bool Start() override;
    // 1 "Done" finishes the step; 2 "Export PDF"; 3 "Toggle Groups/Points".
    void OnAction(int action) override;
    void FillList(MainList& list) override;
    bool GetAction1Caption(QString& caption) override;
    bool GetAction2Caption(QString& caption) override;
    bool GetAction3Caption(QString& caption) override;
    bool GetRowColor(int row, QColor& background) override;

    // The list row that shows item `item` (its group's row while groups are shown); -1 when none.
    int RowOfItem(int item) const;
    // The items that list row `row` stands for.
    std::vector<int> ItemsOfRow(int row) const;
    ThicknessMapView* MapView() const { return mapView; }
    ResultsPanel* Panel() const { return panel; }
    // Where this run's report and PDF were saved (empty before Start).
    const SavedReport& Saved() const { return saved; }

private:
    const ScanPointList* ScanPoints(int index) const;
    // The analysis, its uncertainty, the map, the list and both files' contents; false when cancelled.
    bool Analyse(ProgressPresenter& progress, CsvWriter& report, CsvWriter& companion);
    void ShowCancelled();
    // The list anew, under a progress window of its own; false when cancelled (rows so far shown).
    bool FillListWithProgress(MainList& list);
    bool FillRows(MainList& list, ProgressPresenter* progress);
    QStringList GroupCells(int group) const;
    QStringList PointCells(int item) const;
    // The group rows' names as the history switch has them, in place.
    void ShowGroupNames();
    void ShowStatusLines();
    void WriteReport(const CsvWriter& file);
    void WriteUncertainty(const CsvWriter& file);
    // Per analysis item: its thickness is not decidable within its uncertainty.
    std::vector<bool> NotDecidableItems() const;
    // Who and what the PDF report's header names, as far as this run knows it.
    ThicknessReportIdentity ReportIdentity(const JobPaths& paths) const;
    void HighlightSelection();

    void ShowSaved();
    // Reads the template's recent parts through the trend index (once), then shows the map and
    // the group rows against them, or takes that back.
    void ShowAgainstHistory(bool on);
    bool historyRead = false;
    bool cancelled = false;

    QPointer<ResultsPanel> panel;
    QPointer<ThicknessMapView> mapView;
    SavedReport saved;
};
