#include "process/ProcScan.h"

#include "process/ActionWrapper.h"
#include "points/DriveFileProblems.h"
#include "radlink/Radar.h"
#include "scan/ScanDataFiles.h"
#include "scan/ScanPlanning.h"
#include "scan/ToolOutlierCheck.h"
#include "settings/QueltSettings.h"
#include "widgets/BusyCursor.h"
#include "widgets/DIncidenceAngle.h"
#include "process/DMain.h"
#include "process/MainList.h"
#include "process/QueltRadar.h"
#include "process/ScanMeasurement.h"
#include "zel/ZelNumbers.h"
#include "zel/ZelRuntime.h"
#include "zel/ZelText.h"

namespace {
const QColor kWarning(200, 200, 0);
} // namespace

ProcScan::ProcScan(ActionWrapper& context) : ProcStep(context) {
    AddColumn(QStringLiteral("Scan Point"), 0, 180);
    AddColumn(QStringLiteral("Status"), 0, 140);
    AddColumn(QStringLiteral("Error"), 1, 80);
}

bool ProcScan::LoadData(QStringList& errors) {
    const JobPaths paths = context.Paths();
    bool postMeas = false;
    const QString path = paths.ScanDriveFile(&postMeas);
    if (postMeas)
        errors << QStringLiteral("Using VGLR_POST file for drive file.");
    std::vector<RowProblem> skipped;
    if (!points.loadDriveFile(path, nullptr, &skipped)) {
        errors << QStringLiteral("Unable to load drive file from: %1").arg(path);
        return false;
    }
    if (points.GetSize() == 0) {
        errors << QStringLiteral("Unable to load at least 1 point from: %1").arg(path);
        return false;
    }
    driveFileProblems = DriveFileProblemLines(path, skipped, points.duplicatedNames());
    measuredCount = CountMeasured();
    context.AddLogEntry(QStringLiteral("Loaded drive file from: %1").arg(path));
    return true;
}

bool ProcScan::Start() {
    measuredCount = CountMeasured(); // the list may have been replaced since it was loaded
    SelectRow(0);
    if (!IncidencePreCheck())
        return false;
    measureSeconds = 0.0;
    timedPoints = 0;
    secondPassDone = false;
    autoMeasure();
    return true;
}

bool ProcScan::IncidencePreCheck() {
    const QStringList lines =
        PointsBeyondIncidenceLimit(points, imlPhase, context.instrumentToPart, *context.settings);
    if (lines.isEmpty())
        return true;
    DIncidenceAngle dialog(lines, static_cast<int>(lines.size()), Window());
    // The record shows why the process ended before anything was measured.
    context.AddLogEntries(QStringList{dialog.caption} + lines);
    ModalRunner::Instance().RunModal(dialog);
    return false;
}

void ProcScan::autoMeasure() {
    StopNow = false;
    measurePass();
    if (StopNow)
        return;
    if (!secondPassDone)
        measurePass();
    secondPassDone = true;

    measuredCount = CountMeasured();
    const int total = points.GetSize();
    const int missing = total - measuredCount;
    context.AddLogEntries({QString::asprintf("Scan finished.  Measured %d of %d points.  %d missing.",
                                             measuredCount, total, missing),
                           QStringLiteral("Total Scan Measurement Time: %1, Seconds per point: %2")
                               .arg(StringHelper::GetTimeIntervalString(measureSeconds),
                                    QString::asprintf("%.4f", SecondsPerPoint()))});

    QStringList messages;
    if (points.checkSubGroups(messages)) {
        context.AddLogEntry(QStringLiteral("Missing critical data.  Prompting the user to check part"));
        context.AddLogEntries(messages);
        showProgress(1);
        return;
    }

    const bool outliers = checkOutliers();
    if (!outliers && missing == 0) {
        context.AddLogEntry(QStringLiteral("Scan data checked for outliers.  None found."));
        context.AddLogEntry(QStringLiteral("Scan data will be saved once drift test passes."));
        FinishStep();
        return;
    }

    QStringList lines;
    for (int i = 0; i < total; ++i) {
        const ScanPoint& p = *points.GetAt(i);
        if (p.outlier)
            lines << QStringLiteral("Point: %1, error = %2").arg(p.name, QString::asprintf("%f", p.error));
    }
    lines.prepend(
        QString::asprintf("Scan data checked for outliers.  %d found.", static_cast<int>(lines.size())));
    context.AddLogEntries(lines);
    for (int i = 0; i < total; ++i) {
        ScanPoint& p = *points.GetAt(i);
        if (!p.status) {
            p.outlier = true;
            p.outlierReason = QStringLiteral("%1: not measured").arg(p.name);
        }
        if (p.outlier) {
            p.status = false;
            p.remeasured = false;
        }
    }
    measuredCount = CountMeasured();
    remeasureMode = true;
    DMain* window = Window();
    if (window)
        window->UpdateActionButtons();
    showProgress(2);
    if (window)
        FillList(*window->mainList);
    selectNextOutlier();
}

bool ProcScan::measurePass() {
    ProcessWaitingMessages();
    StopNow = false;
    bool measured = false;
    bool progressShown = true;
    const Transform partToInstrument = PartToInstrument();
    for (int i = 0; i < points.GetSize(); ++i) {
        const ScanPoint& point = *points.GetAt(i);
        if (point.status)
            continue;
        // The window follows the pass at its display rate: a point takes about a second on the
        // instrument, but without one a repaint per point would cost more than the point.
        const bool display = DisplayDue();
        if (display)
            SelectRow(i);
        else
            ProcessWaitingMessages();
        const MonitorDuration timer;
        const ScanPointPlan plan = PlanScanPoint(point, imlPhase, partToInstrument, *context.settings);
        if (StopNow)
            return measured;
        const Outcome outcome = MeasurePlanned(i, plan);
        if (outcome == Outcome::Recorded) {
            measured = true;
            measureSeconds += timer.GetTimeInterval();
            ++timedPoints;
        }
        if (outcome != Outcome::LowQuality) {
            progressShown = display;
            if (display)
                showProgress(0);
        }
        ProcessWaitingMessages();
        if (StopNow)
            return measured;
    }
    if (!progressShown)
        showProgress(0);
    return measured;
}

bool ProcScan::DisplayDue() {
    constexpr qint64 kDisplayMs = 50;
    if (displayClock.isValid() && displayClock.elapsed() < kDisplayMs)
        return false;
    displayClock.start();
    return true;
}

ProcScan::Outcome ProcScan::MeasurePlanned(int index, const ScanPointPlan& plan) {
    const QString name = points.GetAt(index)->name;
    context.AddLogEntry(ScanPlanLogLine(name, plan));
    if (plan.region.BeyondLimit())
        return Outcome::Skipped;
    Vector startReading, endReading;
    ScanReadings(plan, startReading, endReading);
    CRadarMeasurement measurement;
    if (!context.radar ||
        !context.radar->MeasureSVI(startReading, endReading, plan.region.boxDimension, plan.region.stacking,
                                   plan.region.numPoints, measurement)) {
        context.AddLogEntry(QStringLiteral("Scan Point %1 - command failed.").arg(name));
        return Outcome::CommandFailed;
    }
    return recordMeasurement(index, measurement) ? Outcome::Recorded : Outcome::LowQuality;
}

bool ProcScan::QualityAccepted(double quality) const {
    return !(context.settings->scanQualityThreshold > quality);
}

bool ProcScan::recordMeasurement(int index, const CRadarMeasurement& measurement) {
    ScanPoint& point = *points.GetAt(index);
    if (!QualityAccepted(measurement.quality)) {
        context.AddLogEntry(QStringLiteral("Scan Point %1 - quality %2 - below threshold")
                                .arg(point.name, QString::asprintf("%.1f", measurement.quality)));
        return false;
    }
    const bool wasMeasured = point.status;
    const double previousError = point.error;
    TakeScanMeasurement(point, measurement, context.instrumentToPart, imlPhase,
                        context.settings->filmThickness);
    if (point.outlier)
        context.AddLogEntry(QStringLiteral("Scan Point %1 -  Remeasured.  Previous error was %2")
                                .arg(point.name, QString::asprintf("%f", previousError)));
    context.AddLogEntry(
        QStringLiteral("Scan Point %1 -  SUCCEEDED - quality of %2, error of %3")
            .arg(point.name, QString::asprintf("%.1f", point.quality), QString::asprintf("%f", point.error)));
    if (!wasMeasured)
        ++measuredCount;
    UpdateRow(index);
    return true;
}

void ProcScan::remeasureSelected() {
    DMain* window = Window();
    const int row = window ? window->mainList->GetSelectedRow() : -1;
    if (row < 0 || row >= points.GetSize()) {
        FinishStep();
        return;
    }
    ScanPoint& point = *points.GetAt(row);
    point.remeasured = true;
    MeasurePlanned(row, PlanScanPoint(point, imlPhase, PartToInstrument(), *context.settings));
    if (selectNextOutlier())
        showProgress(2);
    else
        FinishStep();
}

bool ProcScan::selectNextOutlier() {
    for (int i = 0; i < points.GetSize(); ++i) {
        const ScanPoint& point = *points.GetAt(i);
        if (!point.outlier || point.remeasured)
            continue;
        SelectRow(i);
        pointAt(i);
        return true;
    }
    return false;
}

void ProcScan::pointAt(int index) {
    if (index < 0 || index >= points.GetSize())
        return;
    const BusyCursor busy;
    const Vector reading =
        CRadar::XYZInchesToTYMeas(ScanAimPoint(*points.GetAt(index), imlPhase, PartToInstrument()));
    if (!context.radar || !context.radar->SetPosition(reading))
        context.ShowMessage(QStringLiteral("Failed point at"));
}

void ProcScan::OnAction(int action) {
    if (action == 1) {
        if (remeasureMode) {
            remeasureSelected();
        } else {
            showProgress(0);
            autoMeasure();
        }
    } else if (action == 2) {
        StopNow = true;
        showProgress(1);
    }
}

void ProcScan::showProgress(int mode) {
    DMain* window = Window();
    if (!window)
        return;
    const int total = points.GetSize();
    const int percent = total > 0 ? static_cast<int>(static_cast<qint64>(measuredCount) * 100 / total) : 0;
    const int remaining = total - measuredCount;
    QString line1 = QString::asprintf("Measured %d of %d points (%d%%).  %d remaining.", measuredCount, total,
                                      percent, remaining);
    if (repeatScan)
        line1 += QStringLiteral(" ** SECOND ATTEMPT **");
    QString line2 = QStringLiteral("Time Elapsed: %1, Time Remaining: %2")
                        .arg(StringHelper::GetTimeIntervalString(measureSeconds),
                             StringHelper::GetTimeIntervalString(SecondsPerPoint() * remaining));
    if (mode == 1)
        line2 = QStringLiteral("Missing critical scan data.  Check surface and press Auto Measure.");
    else if (mode == 2)
        line2 = QStringLiteral("Outliers Detected.  Check highlighted point, and press ReMeasure");
    window->statusLine1->setText(line1);
    if (mode == 0)
        window->statusLine1->SetDefaultBkColor();
    else
        window->statusLine1->SetBkColor(kWarning);
    window->statusLine2->setText(line2);
    window->statusLine2->SetDefaultBkColor();
}

void ProcScan::FillRow(QStringList& cells, const ScanPoint& point) {
    cells = {point.name,
             point.outlier ? QStringLiteral("OUTLIER")
                           : (point.status ? QStringLiteral("Measured") : QString()),
             point.status || point.outlier ? QString::asprintf("%.4f", point.error) : QString()};
}

void ProcScan::FillList(MainList& list) {
    list.SetRedraw(false);
    const int selected = list.GetSelectedRow();
    list.DeleteAllItems();
    QStringList cells;
    for (int i = 0; i < points.GetSize(); ++i) {
        FillRow(cells, *points.GetAt(i));
        const int row = list.AddRow(cells);
        list.topLevelItem(row)->setData(0, Qt::UserRole, i);
    }
    list.SelectRow(selected);
    list.SetRedraw(true);
}

void ProcScan::UpdateRow(int index) {
    DMain* window = Window();
    if (!window)
        return;
    MainList& list = *window->mainList;
    QTreeWidgetItem* item = list.GetItemCount() == points.GetSize() ? list.topLevelItem(index) : nullptr;
    if (!item) {
        FillList(list);
        return;
    }
    QStringList cells;
    FillRow(cells, *points.GetAt(index));
    for (int column = 1; column < cells.size(); ++column)
        item->setText(column, cells[column]);
}

QString ProcScan::RowNote(int row) const {
    if (row < 0 || row >= points.GetSize() || !points.GetAt(row)->outlier)
        return {};
    return points.GetAt(row)->outlierReason;
}

bool ProcScan::GetAction1Caption(QString& caption) {
    caption = remeasureMode ? QStringLiteral("ReMeasure Point") : QStringLiteral("Auto Measure");
    return true;
}

bool ProcScan::GetAction2Caption(QString& caption) {
    caption = QStringLiteral("Stop");
    return true;
}

bool ProcScan::KeepActionEnabled(int action) {
    return action == 2;
}

bool ProcScan::checkOutliers() {
    const double sigma = context.settings->scanOutlierSigmaLevel;
    if (imlPhase)
        return points.checkImlOutliers(sigma, &context);
    const ProcScan* iml = context.StepAs<ProcScan>(imlScanIndex);
    const ScanPointList none;
    return CheckToolOutliers(points, iml ? iml->points : none, sigma, context.settings->filmThickness,
                             &context);
}

bool ProcScan::saveScanData(const QString& date) {
    return SaveScanData(points, context.Paths(), imlPhase, date, &context);
}

void ProcScan::PrepareRepeatScan() {
    for (int i = 0; i < points.GetSize(); ++i) {
        ScanPoint& p = *points.GetAt(i);
        p.error = 0.0;
        p.quality = 0.0;
        p.temperatureF = 0.0;
        p.status = false;
        p.outlier = false;
        p.outlierReason.clear();
        p.remeasured = false;
    }
    measuredCount = 0;
    repeatScan = true;
    remeasureMode = false;
}

void ProcScan::FinishStep() {
    if (DMain* window = Window())
        window->NextStep();
}

int ProcScan::CountMeasured() const {
    int count = 0;
    for (int i = 0; i < points.GetSize(); ++i)
        if (points.GetAt(i)->status)
            ++count;
    return count;
}

double ProcScan::SecondsPerPoint() const {
    return timedPoints > 0 ? measureSeconds / static_cast<double>(timedPoints) : 3.0;
}

Transform ProcScan::PartToInstrument() const {
    return !context.instrumentToPart;
}
