/*
 * Supplies what a process step does when it overrides nothing: loading, activation, starting and
 * the guard succeed without work, the list is emptied, and action 1 moves the window on. The
 * window is looked up through the context at each use, so a step also works while none is open,
 * and its window calls are then skipped.
 */
#include "process/ProcStep.h"

#include "process/ActionWrapper.h"
#include "process/DMain.h"
#include "process/MainList.h"
#include "settings/QueltSettings.h"
#include "zel/ZelRuntime.h"

#include <exception>

QString CaughtExceptionText() {
    try {
        // Rethrows the exception the caller is handling so that its type can be told apart here.
        // With none being handled, this would end the program through std::terminate.
        throw;
    } catch (const std::exception& error) {
        return QString::fromLocal8Bit(error.what());
    } catch (...) {
        return QStringLiteral("an unknown error");
    }
}

ProcStep::ProcStep(ActionWrapper& context) : context(context) {}

ProcStep::~ProcStep() = default;

void ProcStep::AddColumn(const QString& caption, int format, int width, bool wraps) {
    auto* column = new ListColumn;
    column->caption = caption;
    column->format = format;
    column->width = width;
    column->wraps = wraps;
    columns.Add(column);
}

QString ProcStep::RowNote(int) const {
    return {};
}

bool ProcStep::LoadData(QStringList&) {
    return true;
}

bool ProcStep::Activate() {
    return true;
}

bool ProcStep::Start() {
    return true;
}

void ProcStep::OnAction(int action) {
    if (action != 1)
        return;
    if (DMain* window = Window())
        window->NextStep();
}

void ProcStep::FillList(MainList& list) {
    list.SetRedraw(false);
    list.DeleteAllItems();
    list.SetRedraw(true);
}

bool ProcStep::GetAction1Caption(QString& caption) {
    caption = QStringLiteral("Next Step");
    return true;
}

bool ProcStep::GetAction2Caption(QString&) {
    return false;
}

bool ProcStep::GetAction3Caption(QString&) {
    return false;
}

bool ProcStep::GetAction4Caption(QString&) {
    return false;
}

bool ProcStep::GetRowColor(int, QColor&) {
    return false;
}

bool ProcStep::KeepActionEnabled(int) {
    return false;
}

DMain* ProcStep::Window() const {
    return context.processWindow.data();
}

// Waiting messages run even when there is no window. A button that stays enabled can reach the
// step from here, so its state may have changed when this returns.
void ProcStep::SelectRow(int row) {
    if (DMain* window = Window()) {
        window->mainList->SelectRow(row);
        window->mainList->EnsureVisible(row);
    }
    ProcessWaitingMessages();
}

void ProcStep::RefreshList() {
    if (DMain* window = Window())
        FillList(*window->mainList);
}

bool ProcStep::GuardPassed(const QString&) {
    return true;
}

// The setting holds a diameter and the run wants a radius: 12 gives 6. Phase() picks the journal,
// and there reValueStep outranks imlPhase.
BallRun ProcStep::DriftBallRun(Instrument& instrument, BallObserver* observer) const {
    return {.instrument = instrument,
            .qualityThreshold = context.settings->driftQualityThreshold,
            .radius = context.settings->locateToolingBallDiameter * 0.5,
            .log = &context,
            .observer = observer,
            .journal = context.Journal(Phase())};
}
