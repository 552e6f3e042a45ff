#pragma once
// The process window's list. Row colours are asked of the current step each time a row is
// painted, so a refilled list keeps the colours its step gives.

#include "zel/ZelWindows.h"

class DMain;

class MainList : public FancyList {
    Q_OBJECT
public:
    explicit MainList(DMain& window, QWidget* parent = nullptr);

private:
    bool CurrentStepRowColors(int row, QColor& text, QColor& background) const;

    DMain& window;
};
