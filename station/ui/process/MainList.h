#pragma once
// The process window's list. Row colours and tooltips are asked of the current step each time a
// row is painted or hovered, so a refilled list keeps what its step gives.

#include "zel/ZelWindows.h"

class DMain;

class MainList : public FancyList {
    Q_OBJECT
public:
    explicit MainList(DMain& window, QWidget* parent = nullptr);

protected:
    // A row's tooltip is the current step's note on it.
    bool viewportEvent(QEvent* event) override;

private:
    bool CurrentStepRowColors(int row, QColor& text, QColor& background) const;

    DMain& window;
};
