#pragma once
// An operator for tests: drives a process window the way a person would — it reads the action
// captions, the list and the status lines, selects rows and presses the buttons that are on
// screen and enabled. Dialogs the process opens are answered by the scripted modal runner.

#include "process/DMain.h"

#include <QString>
#include <QStringList>

class ScriptedModalRunner;

class OperatorRobot {
public:
    explicit OperatorRobot(DMain& window) : window(window) {}

    // Shows the window and lets events run until its start timer has fired: the instrument is
    // connected (or the failure shown) and the first step has started, and has maybe run on.
    void Open();

    // Action button n (1 to 4): its caption, empty when it is not on screen.
    QString ActionCaption(int n) const;
    bool ActionEnabled(int n) const;
    QStringList VisibleActions() const; // captions of the buttons on screen, in order
    // Clicks action button n; false (and nothing happens) when it is hidden or disabled.
    bool Press(int n);
    // Clicks the button on screen with this caption; false when there is none or it is disabled.
    bool Press(const QString& caption);
    bool PressExit();

    QStringList ListHeaders() const;
    int ListRowCount() const;
    QStringList ListRow(int row) const;
    QStringList ListColumn(int column) const;
    int SelectedRow() const;
    void Select(int row);

    QString StatusLine1() const;
    QString StatusLine2() const;
    QString PositionReadout() const;
    // The line below the buttons that says why the selected row stands out (empty: nothing), and
    // the tooltip the pointer gets resting on `row`.
    QString NoteLine() const;
    QString RowToolTip(int row) const;

    // Captions of the plan rows on screen, and the icon of a row.
    QStringList PlanCaptions() const;
    DMain::PlanIcon PlanIcon(int row) const;

    // Steers the beam with the video pane as an operator does: a click into the pane gives it the
    // keyboard, then the arrow keys (with Shift for larger steps) go to whatever has the focus
    // until the instrument's aim is within an eightieth of a degree of `azimuthDeg` and
    // `elevationDeg`; F8 focuses at the end. False when the beam does not get there.
    bool SteerBeam(double azimuthDeg, double elevationDeg);

    // Signs every unsigned row of the checklist on screen, top to bottom: each press of
    // "Check Off" gets a signature dialog that the runner accepts. Returns the rows signed.
    int SignChecklist(ScriptedModalRunner& runner);

    bool Closed() const { return window.Finished(); }
    int Result() const { return window.result(); }

private:
    DMain& window;
};
