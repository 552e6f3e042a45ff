/*
 * Connects the list to the current step, which supplies row colours and tooltips; a failed step is
 * no longer asked for either.
 */
#include "process/MainList.h"

#include "process/ActionWrapper.h"
#include "process/DMain.h"
#include "process/ProcStep.h"

#include <QHelpEvent>
#include <QToolTip>

MainList::MainList(DMain& window, QWidget* parent) : FancyList(parent), window(window) {
    SetGridLines(true);
    SetRowColorCallback([this](int row, QColor& text, QColor& background) {
        return CurrentStepRowColors(row, text, background);
    });
}

bool MainList::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return FancyList::viewportEvent(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const ProcStep* step = window.Context().CurrentStep();
    const QModelIndex index = indexAt(help->pos());
    const QString note =
        step && index.isValid() && !window.CurrentStepFailed() ? step->RowNote(index.row()) : QString();
    // The event counts as handled with or without a note, so the base class shows no tooltip of
    // its own.
    if (note.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), note, viewport(), visualRect(index));
    return true;
}

bool MainList::CurrentStepRowColors(int row, QColor& text, QColor& background) const {
    text = Qt::black;
    background = Qt::white;
    ProcStep* step = window.Context().CurrentStep();
    if (!step || window.CurrentStepFailed())
        return false;
    bool colored = false;
    // Runs while the list paints, hence the Paint kind, which holds the error report back until
    // painting is over. If the step throws, colored is still false.
    window.CallStep(step, DMain::StepCall::Paint, [&] { colored = step->GetRowColor(row, background); });
    return colored;
}
