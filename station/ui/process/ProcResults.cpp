/*
 * Turns the two scans into thicknesses, shows them as list rows and a coloured map, and saves CSV
 * and PDF reports. Start runs Analyse, which fills `analysis` and `uncertainty` and builds both
 * CSV contents in memory; the disk is touched only after it has returned true. List and map share
 * the item index: FillRows sets `groupRowStart` and `pointRowStart`, and the row colours, map
 * clicks and highlighting calculate with them together with `showGroups`, so these must change
 * together. Window, panel and map may each be null, and the analysis and the files do without
 * them.
 */
#include "process/ProcResults.h"

#include "ThicknessPdf.h"
#include "process/ActionWrapper.h"
#include "process/DMain.h"
#include "process/MainList.h"
#include "process/ProcDrift.h"
#include "process/ProcLocate.h"
#include "process/ProcScan.h"
#include "settings/QueltSettings.h"
#include "trend/TrendRun.h"
#include "widgets/ThicknessMapView.h"
#include "zel/ZelCsvWriter.h"
#include "zel/ZelNumbers.h"
#include "zel/ZelRuntime.h"
#include "zel/ZelText.h"
#include "zel/ZelWindows.h"

#include <QCheckBox>
#include <QPointer>
#include <cmath>

namespace {
const QColor kThick(255, 255, 108);
const QColor kThin(157, 157, 255);
const QColor kNoData(255, 0, 0);
// Background of the first status line after a cancel, distinct from the red that stands there for
// groups out of tolerance.
const QColor kWarning(200, 200, 0);

// Thickness cells of both list views go through here, so groups and points round by the same rule;
// the adjustment has to come before the formatting, which does the cutting to three decimals.
QString Three(double value) {
    return FixedText(AdjustDoubleForRounding(value, 3), 3);
}

// While the step works with the window's events running, the panel's history switch, which would
// read the analysis anew, waits; the process window keeps its own inputs off meanwhile.
class HistorySwitchWaits {
public:
    // Accepts a null panel, as when the step runs without a window; the guard then does nothing.
    explicit HistorySwitchWaits(ResultsPanel* panel) : box(panel ? panel->HistorySwitch() : nullptr) {
        if (box) {
            wasEnabled = box->isEnabled();
            box->setEnabled(false);
        }
    }
    // Puts back the state found, not simply "enabled", so a switch that was off before stays off
    // and guards may nest.
    ~HistorySwitchWaits() {
        if (box)
            box->setEnabled(wasEnabled);
    }
    HistorySwitchWaits(const HistorySwitchWaits&) = delete;
    HistorySwitchWaits& operator=(const HistorySwitchWaits&) = delete;

private:
    // A QPointer, because events run while the guard lives: if the panel is destroyed meanwhile,
    // this turns null and the destructor leaves it alone.
    QPointer<QCheckBox> box;
    bool wasEnabled = true;
};
} // namespace

// The column order is the cell order of GroupCells and PointCells; a column added or moved here
// needs the same change in both.
ProcResults::ProcResults(ActionWrapper& context) : ProcStep(context) {
    AddColumn(QStringLiteral("Scan Point"), 0, 180);
    AddColumn(QStringLiteral("Meas. Thickness"), 0, 80);
    AddColumn(QStringLiteral("Nom. Thickness"), 1, 80);
    AddColumn(QStringLiteral("Extra Thickness"), 1, 80);
}

// The panel was handed to the window, which may have destroyed it already. The QPointer is null in
// that case and the delete does nothing; otherwise the panel goes here, before its callbacks could
// reach a step that no longer exists.
ProcResults::~ProcResults() {
    delete panel.data();
}

// Null when the context yields no ProcScan for the index, as a plan without that scan leaves it;
// callers have to test for it.
const ScanPointList* ProcResults::ScanPoints(int index) const {
    const ProcScan* scan = context.StepAs<ProcScan>(index);
    return scan ? &scan->points : nullptr;
}

// A missing scan counts as an empty one, so the analysis runs in any case and a point without its
// partner shows up as such instead of stopping the step.
void ProcResults::computeThickness() {
    const ScanPointList none;
    const ScanPointList* iml = ScanPoints(imlScanIndex);
    const ScanPointList* tool = ScanPoints(toolScanIndex);
    analysis.computeThickness(iml ? *iml : none, tool ? *tool : none, context.settings->filmThickness);
}

// Returns true even when no uncertainty could be computed: that is no reason to withhold the
// thickness report, and `uncertaintyNote` then carries the cause. Needs computeThickness to have
// run first, since it works on `analysis`.
bool ProcResults::computeUncertainty(ProgressPresenter* progress) {
    uncertaintyKnown = false;
    const ScanPointList* iml = ScanPoints(imlScanIndex);
    const ScanPointList* tool = ScanPoints(toolScanIndex);
    const ProcLocate* imlLocate = context.StepAs<ProcLocate>(imlLocateIndex);
    const ProcLocate* toolLocate = context.StepAs<ProcLocate>(toolLocateIndex);
    // This text stands only when one of the four steps is missing; otherwise Compute receives
    // `error` to fill in its own reason.
    QString error = QStringLiteral("the plan has no scan and locate of each phase.");
    if (iml && tool && imlLocate && toolLocate)
        uncertaintyKnown = uncertainty.Compute(analysis, *iml, *tool, imlLocate->points, toolLocate->points,
                                               *context.settings, context.errorModel, error, progress);
    // Tested before the note is written, so that a cancel is not reported as a failed computation.
    if (progress && progress->CancelRequested()) {
        uncertaintyNote.clear();
        return false;
    }
    uncertaintyNote =
        uncertaintyKnown ? uncertainty.NotDecidableLine() : QStringLiteral("No uncertainty: %1").arg(error);
    return true;
}

// Without a process window there is nothing to show, and the step still succeeds; `panel` and
// `mapView` then stay null, which is why they are tested wherever they are used.
bool ProcResults::Activate() {
    DMain* window = Window();
    if (!window)
        return true;
    panel = new ResultsPanel;
    window->ShowStepPanel(panel);
    auto* view = panel->Map();
    mapView = view;
    // The view is the context object of all three connections, so Qt drops them when the view is
    // destroyed and no lambda runs on a map that is gone. A click selects the list row of the
    // item; the selection signal below leads back to the map's highlighting.
    QObject::connect(view, &ThicknessMapView::ItemClicked, view,
                     [this](int item) { SelectRow(RowOfItem(item)); });
    QObject::connect(window->mainList, &QTreeWidget::itemSelectionChanged, view,
                     [this] { HighlightSelection(); });
    QObject::connect(panel->HistorySwitch(), &QCheckBox::toggled, view,
                     [this](bool on) { ShowAgainstHistory(on); });
    return true;
}

// The first switch-on reads the archive and compares; later ones reuse `history` and
// `historyNote`. Switching off hands the map an empty Recolouring and restores the plain group
// names, while the history read is kept.
void ProcResults::ShowAgainstHistory(bool on) {
    showHistory = on;
    if (on && !historyRead) {
        // Set before the attempt, so a failed read is not repeated at each toggle; its reason
        // stays in `historyNote` and is shown again.
        historyRead = true;
        TrendRequest request;
        request.root = context.Paths().Fields().serverPath;
        request.part = context.partNumber;
        request.postComp = context.postComp;
        request.cacheFolder = historyCacheFolder;
        request.lastJobs = PartAgainstHistory::kRecentParts;
        // The part on screen must not count among the parts it is compared with.
        request.excludeSerial = context.serialNumber;
        TrendOutcome outcome;
        QString error;
        if (!TrendRun::Compute(request, outcome, error)) {
            historyNote = QStringLiteral("No history: %1").arg(error);
        } else {
            history = PartAgainstHistory::Compare(analysis, outcome.result);
            historyNote = history.parts == 0
                              ? QStringLiteral("No earlier part of %1 in the archive").arg(context.partNumber)
                              : QStringLiteral("Against %1 earlier parts, serials %2 to %3")
                                    .arg(history.parts)
                                    .arg(history.firstSerial, history.lastSerial);
            for (const QString& line : outcome.problems)
                context.AddLogEntry(line);
        }
        context.AddLogEntry(historyNote);
    }
    if (mapView) {
        ThicknessMap::Recolouring by;
        // With no earlier parts there are no scores to look up, so `by` stays empty as for
        // switching off, and only the note below tells why.
        if (on && history.parts > 0) {
            // A copy, which the lambda takes by value: the map may call it long after this method
            // has returned.
            const std::vector<double> scores = history.pointScore;
            by.colour = [scores](int item) {
                const double z = scores[size_t(item)];
                // Three standard deviations reach the end of the scale: a score of 1.5 gives 0.5,
                // a score of -3 gives -1. A score that is not finite has no place on the scale and
                // gets grey.
                return std::isfinite(z) ? ThicknessMap::ScaleColor(z / 3.0) : QColor(190, 190, 190);
            };
            by.legend = {QStringLiteral("blue thinner, red thicker than the same point on the last %1 parts "
                                        "(3 standard deviations at full colour)")
                             .arg(history.parts),
                         QStringLiteral("grey: no history")};
        }
        mapView->Recolour(std::move(by));
    }
    if (panel) {
        panel->HistoryText()->setText(historyNote);
        panel->HistoryText()->setVisible(on);
    }
    // The history changes the groups' names alone.
    ShowGroupNames();
}

// Returns true after a cancel as well, because the step is to stay on screen with its cancelled
// state; callers learn of it through Cancelled(). Both CSV contents are filled by Analyse and
// written only once the progress window has closed.
bool ProcResults::Start() {
    cancelled = false;
    // Everything up to the files may be cancelled; the files are written whole once begun.
    StopNow = false;
    CsvWriter report, companion;
    {
        // Declared before the progress window, so it is destroyed after it: the history switch
        // stays off until the window is gone, ShowCancelled included.
        const HistorySwitchWaits waits(panel);
        DeferredProgress progress(QStringLiteral("Computing Thickness..."));
        if (!Analyse(progress, report, companion)) {
            ShowCancelled();
            return true;
        }
    }
    ShowStatusLines();
    context.AddLogEntries(analysis.unpairedLines);
    context.AddLogEntries(
        {QStringLiteral("Thickness Analysis Completed."), analysis.StatusLine1(), analysis.StatusLine2()});
    // Goes before WriteUncertainty, which builds its file name from the `reportDate` set in here.
    WriteReport(report);
    WriteUncertainty(companion);
    return true;
}

// The order matters: the uncertainty needs the paired items, and the map's hatching needs the
// uncertainty. A false return may leave any part of this done, so the caller has to clear up with
// ShowCancelled.
bool ProcResults::Analyse(ProgressPresenter& progress, CsvWriter& report, CsvWriter& companion) {
    progress.SetMessage(QStringLiteral("Pairing the points of both scans"));
    computeThickness();
    progress.SetMessage(QStringLiteral("Uncertainty of every thickness"));
    if (!computeUncertainty(&progress))
        return false;
    if (mapView) {
        mapView->SetAnalysis(&analysis);
        mapView->SetNotDecidable(NotDecidableItems());
    }
    if (panel)
        panel->DecisionText()->setText(uncertaintyNote);
    progress.SetMessage(QStringLiteral("Filling the list"));
    // Calls FillRows directly with the progress already running. FillListWithProgress would open a
    // second window and reset StopNow, losing a Cancel pressed just before.
    if (DMain* window = Window(); window && !FillRows(*window->mainList, &progress))
        return false;
    progress.SetMessage(QStringLiteral("Writing the thickness report"));
    ProgressTicker ticker(&progress, 2);
    if (!ticker.Tick(0))
        return false;
    report = analysis.ThicknessFile();
    // Left empty when the uncertainty is unknown; WriteUncertainty tests the same flag and does
    // not write it.
    if (uncertaintyKnown)
        companion = uncertainty.CompanionFile(analysis);
    // Last chance to cancel: a Cancel during the building of the contents is noticed here, before
    // any file is begun.
    return ticker.Tick(2);
}

void ProcResults::ShowCancelled() {
    cancelled = true;
    // Nothing of a cancelled analysis stays on screen, so nothing shown passes for a report.
    const ScanPointList none;
    // Computing from two empty lists is how the analysis is emptied; the members stay valid, so
    // the map and the list can be refreshed from them in the usual way.
    analysis.computeThickness(none, none, context.settings->filmThickness);
    uncertaintyKnown = false;
    uncertaintyNote.clear();
    saved = SavedReport{};
    if (mapView) {
        mapView->SetAnalysis(&analysis);
        mapView->SetNotDecidable({});
    }
    if (panel)
        panel->DecisionText()->clear();
    ShowSaved();
    if (DMain* window = Window()) {
        // Fills without a presenter, so this clearing up shows no progress and asks for no further
        // Cancel.
        FillRows(*window->mainList, nullptr);
        window->statusLine1->setText(CancelledText());
        window->statusLine1->SetBkColor(kWarning);
        window->statusLine2->clear();
        window->statusLine2->SetDefaultBkColor();
    }
    context.AddLogEntry(CancelledText());
}

QString ProcResults::CancelledText() {
    return QStringLiteral("Thickness analysis cancelled: no report written.");
}

// Sets the default colours explicitly, because a former run or a cancel may have left red or the
// warning colour behind.
void ProcResults::ShowStatusLines() {
    DMain* window = Window();
    if (!window)
        return;
    window->statusLine1->setText(analysis.StatusLine1());
    if (analysis.groupsOut > 0)
        window->statusLine1->SetBkColor(QColor(255, 0, 0));
    else
        window->statusLine1->SetDefaultBkColor();
    window->statusLine2->setText(analysis.StatusLine2());
    window->statusLine2->SetDefaultBkColor();
}

// Fixes `reportDate` for the whole run: the uncertainty file and a later PDF take the same date,
// even if midnight passes in between. Each copy is logged for itself, and the failed ones share
// one message box.
void ProcResults::WriteReport(const CsvWriter& file) {
    reportDate = JobPaths::Today();
    const JobPaths paths = context.Paths();
    const JobPaths::DualWriteResult written = paths.WriteBothCopies(
        paths.backupRecordFolder(), paths.jobRecordFolder(), paths.thicknessReportName(reportDate),
        [&file](const QString& path) { return file.SaveToFile(path); });
    // Starts a new record with an empty PDF part, so a PDF exported for an earlier run is no
    // longer shown as belonging to this report.
    saved = SavedReport{QStringLiteral("%1 %2").arg(context.partNumber, context.serialNumber), written, {}};
    ShowSaved();
    // A lost backup copy is as much worth knowing as a lost job copy, and the operator must not
    // leave believing the report is saved.
    QStringList failed;
    if (!written.backup.ok) {
        context.AddLogEntry(
            QStringLiteral("Error - could not save thickness to: %1").arg(written.backup.path));
        failed << written.backup.path;
    }
    if (written.server.ok) {
        context.AddLogEntry(QStringLiteral("Thickness Data saved to: %1").arg(written.server.path));
    } else {
        context.AddLogEntry(
            QStringLiteral("Error - could not save thickness to: %1").arg(written.server.path));
        failed << written.server.path;
    }
    if (!failed.isEmpty())
        context.ShowMessage(
            QStringLiteral("The thickness report could not be saved to:\n%1").arg(failed.join('\n')),
            QMessageBox::Ok, QMessageBox::Warning);
}

void ProcResults::WriteUncertainty(const CsvWriter& file) {
    // No companion file is written in this case; the log gets the reason instead.
    if (!uncertaintyKnown) {
        context.AddLogEntry(uncertaintyNote);
        return;
    }
    context.AddLogEntries({uncertainty.residualCheck.Line(), uncertaintyNote});
    const JobPaths paths = context.Paths();
    const JobPaths::DualWriteResult written = paths.WriteBothCopies(
        paths.backupRecordFolder(), paths.jobRecordFolder(), paths.uncertaintyReportName(reportDate),
        [&file](const QString& path) { return file.SaveToFile(path); });
    QStringList failed;
    for (const JobPaths::CopyResult& copy : {written.backup, written.server}) {
        if (copy.ok) {
            context.AddLogEntry(QStringLiteral("Thickness uncertainty saved to: %1").arg(copy.path));
        } else {
            context.AddLogEntry(
                QStringLiteral("Error - could not save thickness uncertainty to: %1").arg(copy.path));
            failed << copy.path;
        }
    }
    if (!failed.isEmpty())
        context.ShowMessage(
            QStringLiteral("The thickness uncertainty could not be saved to:\n%1").arg(failed.join('\n')),
            QMessageBox::Ok, QMessageBox::Warning);
}

// One mark per analysis item, in item order, as the map expects. Without a known uncertainty, or
// for items past the end of `uncertainty.points`, the mark stays false, so nothing is hatched on a
// guess.
std::vector<bool> ProcResults::NotDecidableItems() const {
    std::vector<bool> marks(size_t(analysis.items.GetSize()), false);
    if (uncertaintyKnown)
        for (size_t i = 0; i < marks.size() && i < uncertainty.points.size(); ++i)
            marks[i] = uncertainty.points[i].decision == Decision::NotDecidable;
    return marks;
}

ThicknessReportIdentity ProcResults::ReportIdentity(const JobPaths& paths) const {
    ThicknessReportIdentity identity{context.partNumber,
                                     context.serialNumber,
                                     context.toolNumber,
                                     context.postComp ? QStringLiteral("Post-Comp")
                                                      : QStringLiteral("Pre-Comp"),
                                     reportDate,
                                     context.userName,
                                     context.settings->settingsName};
    identity.typedPartNumber = context.typedPartNumber;
    identity.time = QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
    // Takes the serial from the first point with a nonzero status that has one, looking through
    // the IML scan before the tool scan. The tool scan therefore counts only when the IML scan
    // yields none.
    for (const int index : {imlScanIndex, toolScanIndex})
        if (const ScanPointList* points = ScanPoints(index); points && identity.instrumentSerial.isEmpty())
            for (int i = 0; i < points->GetSize() && identity.instrumentSerial.isEmpty(); ++i)
                if (points->GetAt(i)->status)
                    identity.instrumentSerial = points->GetAt(i)->serialNumber;
    identity.film =
        QStringLiteral("%1 in, u %2 in")
            .arg(FixedText(context.settings->filmThickness, 4), FixedText(context.errorModel.filmSigma, 4));
    // A locate without a fit leaves its text empty, so the report does not print figures that were
    // never fitted.
    for (const auto& [index, text] :
         {std::pair{imlLocateIndex, &identity.imlLocate}, std::pair{toolLocateIndex, &identity.toolLocate}})
        if (const ProcLocate* locate = context.StepAs<ProcLocate>(index); locate && locate->haveFit)
            *text = ThicknessPdf::FitText(locate->fitRms, locate->fitMax);
    // Only drift steps with status 1 are reported. Should a phase have several, the last one in
    // step order overwrites the others. Failure is tested before relocation, so a check that
    // failed after relocating reads "failed".
    for (ProcStep* step : context.steps)
        if (const auto* drift = dynamic_cast<const ProcDrift*>(step); drift && drift->status == 1) {
            const DriftEvaluation& e = drift->check.evaluation;
            (drift->imlPhase ? identity.imlDrift : identity.toolDrift) = QStringLiteral("%1, %2").arg(
                e.Failed()         ? QStringLiteral("failed")
                : drift->relocated ? QStringLiteral("passed after relocating the instrument")
                                   : QStringLiteral("passed"),
                ThicknessPdf::FitText(e.rms, e.max));
        }
    identity.reportFile = paths.thicknessReportName(reportDate);
    return identity;
}

// Works from the members Start left behind, computing nothing anew, so the PDF agrees with the
// list on screen and with the CSV files.
bool ProcResults::exportPdf() {
    if (cancelled) {
        context.ShowMessage(
            QStringLiteral("The thickness analysis was cancelled: there is no report to export."),
            QMessageBox::Ok, QMessageBox::Warning);
        return false;
    }
    // Still empty when Start has not written a report; otherwise the run's own date is kept, which
    // pairs the PDF with its CSV by name.
    if (reportDate.isEmpty())
        reportDate = JobPaths::Today();
    const JobPaths paths = context.Paths();
    const ThicknessReportIdentity identity = ReportIdentity(paths);
    // Rendered once: the document carries its creation time, and both copies must be the same file.
    // Nothing is written before it is whole, so a Cancel leaves an earlier PDF as it was.
    // The writer spends a second and more of a large job inside single calls (the map's page is
    // compressed in one), so it draws in a thread of its own while the window stays alive.
    StopNow = false;
    QByteArray pdf;
    {
        const HistorySwitchWaits waits(panel);
        DeferredProgress progress(QStringLiteral("Exporting the Thickness PDF..."));
        // `pdf` and the other locals are captured by reference and used by the drawing thread, so
        // they must outlive this call and must not be touched until it returns.
        RunBesideEventLoop(progress, [&](ProgressPresenter& relay) {
            pdf = ThicknessPdf::Render(analysis, identity, uncertaintyKnown ? &uncertainty : nullptr, nullptr,
                                       &relay);
        });
        // Asked before any copy is written; a Cancel here discards whatever was rendered.
        if (progress.CancelRequested()) {
            context.AddLogEntry(QStringLiteral("Thickness PDF cancelled: no PDF written."));
            return false;
        }
    }
    // An empty rendering makes both copies count as failed, so it reaches the operator through the
    // same message as a disk error instead of leaving an empty PDF.
    const JobPaths::DualWriteResult written = paths.WriteBothCopies(
        paths.backupRecordFolder(), paths.jobRecordFolder(), paths.thicknessPdfName(reportDate),
        [&](const QString& path) { return !pdf.isEmpty() && SaveFileAtomically(path, pdf); });
    saved.pdf = written;
    ShowSaved();
    QStringList failed;
    for (const JobPaths::CopyResult& copy : {written.backup, written.server}) {
        if (copy.ok) {
            context.AddLogEntry(QStringLiteral("Thickness PDF saved to: %1").arg(copy.path));
        } else {
            context.AddLogEntry(QStringLiteral("Error - could not save thickness PDF to: %1").arg(copy.path));
            failed << copy.path;
        }
    }
    if (!failed.isEmpty())
        context.ShowMessage(
            QStringLiteral("The thickness PDF could not be saved to:\n%1").arg(failed.join('\n')),
            QMessageBox::Ok, QMessageBox::Warning);
    return failed.isEmpty();
}

void ProcResults::ShowSaved() {
    if (panel)
        panel->ShowSaved(saved);
}

void ProcResults::OnAction(int action) {
    switch (action) {
    case 1:
        // Stored before the base class handles "Done", so whatever that sets going already finds
        // the finished report.
        context.lastFinishedReport = saved;
        ProcStep::OnAction(1);
        return;
    case 2:
        exportPdf();
        return;
    case 3:
        // Flipped before the filling, because FillRows and the cell methods read it to choose what
        // to show.
        showGroups = !showGroups;
        if (DMain* window = Window(); window && !FillListWithProgress(*window->mainList)) {
            // A Cancel keeps the view there was.
            showGroups = !showGroups;
            FillListWithProgress(*window->mainList);
        }
        // The same row number now stands for something else: row 4 is the fourth group in one view
        // and the fourth point in the other, so the map's highlighting is worked out anew.
        HighlightSelection();
        return;
    default:
        return;
    }
}

bool ProcResults::GetAction1Caption(QString& caption) {
    caption = QStringLiteral("Done");
    return true;
}

bool ProcResults::GetAction2Caption(QString& caption) {
    caption = QStringLiteral("Export PDF");
    return true;
}

bool ProcResults::GetAction3Caption(QString& caption) {
    caption = QStringLiteral("Toggle Groups/Points");
    return true;
}

void ProcResults::FillList(MainList& list) {
    FillListWithProgress(list);
}

bool ProcResults::FillListWithProgress(MainList& list) {
    const HistorySwitchWaits waits(panel);
    // Clears an earlier Cancel, which would otherwise end this filling at once.
    StopNow = false;
    DeferredProgress progress(QStringLiteral("Filling the List..."));
    return FillRows(list, &progress);
}

// Rebuilds the list for the current view, with a heading in row 0. After a cancel the batches
// already added remain: stopped at index 1500, the list holds the heading and 1000 rows. Each way
// out has to switch redrawing on again.
bool ProcResults::FillRows(MainList& list, ProgressPresenter* progress) {
    list.SetRedraw(false);
    const int selected = list.GetSelectedRow();
    list.DeleteAllItems();
    // Both starts are reset and only the shown view's becomes 1, the row after the heading; the
    // hidden view keeps 0.
    groupRowStart = pointRowStart = 0;
    list.AddRow({showGroups ? QStringLiteral("*** Groups ***") : QStringLiteral("*** Points ***")});
    (showGroups ? groupRowStart : pointRowStart) = 1;
    const int count = showGroups ? analysis.groups.GetSize() : analysis.items.GetSize();
    // Rows go in by the thousand: the list measures a batch at once, and the event loop runs between.
    constexpr int kBatch = 1000;
    ProgressTicker ticker(progress, count);
    QList<QStringList> rows;
    for (int i = 0; i < count; ++i) {
        if (!ticker.Tick(i)) {
            list.SetRedraw(true);
            return false;
        }
        rows << (showGroups ? GroupCells(i) : PointCells(i));
        // The second condition sends off the last, partly filled batch: 2500 points go in as 1000,
        // 1000 and 500.
        if (rows.size() == kBatch || i + 1 == count) {
            list.AddRows(rows, list.GetItemCount());
            rows.clear();
        }
    }
    ticker.Tick(count);
    // The selection is kept by row number, not by name. If row 50 was selected and the new list
    // has 12 rows, nothing is selected.
    list.SelectRow(selected < list.GetItemCount() ? selected : -1);
    list.SetRedraw(true);
    return !ticker.Cancelled();
}

QStringList ProcResults::GroupCells(int i) const {
    const ThicknessGroupItem* g = analysis.groups.GetAt(i);
    // Against the history a group beyond its limits says so after its name.
    const int beyond =
        showHistory && size_t(i) < history.groupBeyond.size() ? history.groupBeyond[size_t(i)] : 0;
    const QString name =
        beyond ? QStringLiteral("%1 - %2").arg(g->name, PartAgainstHistory::BeyondText(beyond, history.parts))
               : g->name;
    return {name, Three(g->thicknesses.Average()), Three(g->nominalThickness), Three(g->excessThickness)};
}

QStringList ProcResults::PointCells(int i) const {
    const ThicknessItem* item = analysis.items.GetAt(i);
    // When both scans miss the point the cell says "No IML", since that side is tested first.
    const QString thickness = item->BothValid() ? Three(item->measuredThickness)
                              : !item->imlValid ? QStringLiteral("No IML")
                                                : QStringLiteral("No Tool");
    return {item->name, thickness, Three(item->nominalThickness),
            item->BothValid() ? Three(item->excessRounded) : QString()};
}

// Rewrites just the names that differ, which spares a refill and keeps selection and scroll
// position. The list's row count bounds the loop too, since a cancelled filling may have left
// fewer rows than groups.
void ProcResults::ShowGroupNames() {
    DMain* window = Window();
    if (!window || !showGroups)
        return;
    MainList& list = *window->mainList;
    for (int i = 0; i < analysis.groups.GetSize() && groupRowStart + i < list.GetItemCount(); ++i)
        if (QTreeWidgetItem* row = list.topLevelItem(groupRowStart + i)) {
            const QString name = GroupCells(i).value(0);
            if (row->text(0) != name)
                row->setText(0, name);
        }
}

// False leaves `background` untouched, so the row keeps its normal colour; the heading row gets
// this through the test against the start row. In the group view row 5 is group 4. Out of
// tolerance is tested before missing data.
bool ProcResults::GetRowColor(int row, QColor& background) {
    if (showGroups) {
        const int g = row - groupRowStart;
        if (row < groupRowStart || g >= analysis.groups.GetSize())
            return false;
        const ThicknessGroupItem& group = *analysis.groups.GetAt(g);
        if (group.outOfTolerance)
            background = group.excessThickness > 0 ? kThick : kThin;
        else if (!group.HasData())
            background = kNoData;
        else
            return false;
        return true;
    }
    const int i = row - pointRowStart;
    if (row < pointRowStart || i >= analysis.items.GetSize() || !analysis.items.GetAt(i)->outOfTolerance)
        return false;
    background = analysis.items.GetAt(i)->excessRounded > 0 ? kThick : kThin;
    return true;
}

// In the group view many items share a row: an item of group 3 gives row 1 + 3 = 4. In the point
// view item 6 has row 7.
int ProcResults::RowOfItem(int item) const {
    if (item < 0 || item >= analysis.items.GetSize())
        return -1;
    return showGroups ? groupRowStart + analysis.groupOfItem[size_t(item)] : pointRowStart + item;
}

// Reverse of RowOfItem. A heading, a row past the end or no selection (-1) gives an empty list,
// which clears the highlighting instead of failing.
std::vector<int> ProcResults::ItemsOfRow(int row) const {
    std::vector<int> found;
    if (showGroups) {
        const int g = row - groupRowStart;
        if (row < groupRowStart || g >= analysis.groups.GetSize())
            return found;
        // Searches all items, because only the way from item to group is stored; the result comes
        // in ascending item order.
        for (size_t i = 0; i < analysis.groupOfItem.size(); ++i)
            if (analysis.groupOfItem[i] == g)
                found.push_back(int(i));
    } else if (row >= pointRowStart && row - pointRowStart < analysis.items.GetSize()) {
        found.push_back(row - pointRowStart);
    }
    return found;
}

// Runs on each change of the list's selection, also one that began with a click on the map, so the
// list's selected row alone decides what the map highlights.
void ProcResults::HighlightSelection() {
    DMain* window = Window();
    if (mapView && window)
        mapView->SetHighlighted(ItemsOfRow(window->mainList->GetSelectedRow()));
}
