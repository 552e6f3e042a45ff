/*
 * A list that takes its row colours from the current step, through a callback set at construction.
 */
#include "steps/MainList.h"

#include "app/ActionWrapper.h"
#include "steps/DMain.h"
#include "steps/ProcStep.h"

MainList::MainList(DMain& window, QWidget* parent) : FancyList(parent), window(window) {
    SetGridLines(true);
    SetRowColorCallback([this](int row, QColor& text, QColor& background) {
        return CurrentStepRowColors(row, text, background);
    });
}

bool MainList::CurrentStepRowColors(int row, QColor& text, QColor& background) const {
    text = Qt::black;
    background = Qt::white;
    ProcStep* step = window.Context().CurrentStep();
    // With no step, or a failed one, the row stays black on white.
    if (!step || window.CurrentStepFailed())
        return false;
    // Stays false when the call does not get as far as the step's answer.
    bool colored = false;
    window.CallStep(step, DMain::StepCall::Paint, [&] { colored = step->GetRowColor(row, background); });
    return colored;
}
