/*
 * Runs the two instrument checks in sequence from Start, stopping at the first that fails or at an
 * operator stop. Each check logs its lines, sets its passed flag and refreshes the list, so
 * FillList shows progress from the flags alone. StopNow is the shared stop signal, polled between
 * the checks. When both pass, control goes to the window's next step, or to the tool phase if the
 * context says the IML phase is complete.
 */
#include "process/ProcOpCheck.h"

#include "process/ActionWrapper.h"
#include "process/DMain.h"
#include "process/MainList.h"
#include "process/QueltRadar.h"
#include "settings/QueltSettings.h"
#include "widgets/BusyCursor.h"
#include "zel/ZelRuntime.h"
#include "zel/ZelText.h"

ProcOpCheck::ProcOpCheck(ActionWrapper& context) : ProcStep(context) {}

void ProcOpCheck::FillList(MainList& list) {
    list.SetRedraw(false);
    // Read before the rows are deleted, because deleting them loses the selection restored below.
    const int selected = list.GetSelectedRow();
    list.DeleteAllItems();
    const QString done = QStringLiteral("DONE"), pending = QStringLiteral("---");
    list.AddRow({linearizationRow, linearizationPassed ? done : pending});
    list.AddRow({selfTestRow, selfTestPassed ? done : pending});
    for (int row = 0; row < list.GetItemCount(); ++row)
        list.topLevelItem(row)->setData(0, Qt::UserRole, row);
    list.SelectRow(selected);
    list.SetRedraw(true);
}

void ProcOpCheck::Refresh() {
    RefreshList();
    ProcessWaitingMessages();
}

bool ProcOpCheck::Start() {
    linearizationPassed = false;
    selfTestPassed = false;
    SelectRow(0);
    BusyCursor busy; // until the step returns
    // The checks keep the instrument busy for a while: its Cancel is the operator's way out.
    ZELProgress progress(QStringLiteral("Running the Laser Radar Operational Checks..."));
    // Clears a stop left over from an earlier run, which would otherwise end this one at the first
    // test below.
    StopNow = false;
    Delay(3.0, 1);
    SelectRow(1);
    if (StopNow)
        return Stopped();

    if (!RunLinearization())
        return false;
    ProcessWaitingMessages();
    if (StopNow)
        return Stopped();
    Delay(2.0, 0);
    if (!RunSelfTest())
        return false;

    Delay(1.0, 1);
    if (StopNow)
        return Stopped();
    progress.Close();
    // A job whose IML phase is finished goes on with its tool phase. Only the thickness plan has
    // one; a revaluation plan runs all its steps whatever the thickness job's state.
    if (context.imlCompleteToolPending && !context.toolReValueMode && context.toolPhaseStart > 0) {
        // Set one short of the target because NextStep advances from here: with toolPhaseStart 6,
        // currentStep becomes 5 and step 6 runs next.
        context.currentStep = context.toolPhaseStart - 1;
        status = 1;
    }
    if (DMain* window = Window())
        window->NextStep();
    return true;
}

bool ProcOpCheck::RunLinearization() {
    CRadar::OpCheckLinearizationResults results;
    // Preset to zero so that a result the call leaves unfilled is rejected by the test below.
    results.linearity = 0.0;
    const bool called = context.radar && context.radar->OpCheckLinearization(1, results);
    const QStringList lines =
        QStringList{QStringLiteral("Radar Linearization Performed.")} + results.ToLines();
    context.AddLogEntries(lines);
    const double tolerance = context.settings->opCheckLinearityTolerance;
    // The limit is exclusive and exactly 0.0 counts as no result. With a tolerance of 0.002,
    // 0.0015 passes, while 0.002 and 0.0 fail. The flag is set before Refresh so the row changes
    // at once.
    linearizationPassed = called && results.linearity < tolerance && results.linearity != 0.0;
    Refresh();
    if (linearizationPassed)
        return true;
    ReportFailure(QStringLiteral("Laser Radar Linearization failed.  Exiting process."), lines);
    context.AddLogEntry(QStringLiteral("EXITING - failed Linearization."));
    return false;
}

bool ProcOpCheck::RunSelfTest() {
    CRadar::OpCheckSelfTestResults r;
    // Without a radar the call is skipped and the check counts as failed, through the same log and
    // message as a real failure.
    const bool called = context.radar && context.radar->OpCheckSelfTest(1, r);
    const QStringList lines = QStringList{QStringLiteral("Radar Self-Test Performed.")} + r.ToLines();
    context.AddLogEntries(lines);
    selfTestPassed = called && r.PassedOverall != 0;
    Refresh();
    if (selfTestPassed)
        return true;
    ReportFailure(QStringLiteral("Laser Radar Self-Test FAILED.  Exiting Process."), lines);
    context.AddLogEntry(QStringLiteral("EXITING - failed Self-Test."));
    return false;
}

bool ProcOpCheck::Stopped() {
    context.AddLogEntry(QStringLiteral("Operational checks stopped by the operator.  Exiting process."));
    return false;
}

void ProcOpCheck::ReportFailure(const QString& headline, const QStringList& checkLines) {
    QStringList message{headline, QStringLiteral("Re-Launch Process."), QString()};
    message += checkLines;
    // The context's message helper logs "MSG BOX: %s" before it shows the box.
    context.ShowMessage(StringHelper::ArrayToMultiLineString(message), QMessageBox::Ok, QMessageBox::Warning);
}
