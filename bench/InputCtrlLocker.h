#pragma once
// Keeps the operator's hands off a dialog while a driver call runs: for its scope every input
// control of the dialog (buttons, radio buttons, edits, lists to choose from, the dialog's actions)
// is disabled, except the controls the dialog names as always usable (its STOP! button). The log
// list is no input and stays usable, so it can be scrolled while a call waits.
//
// Lockers nest: an outer locker (a measuring loop) keeps the controls disabled across the inner
// ones (each single measurement), and only the end of the outermost locker enables them again.
// Only controls that the outermost locker disabled are enabled again, so a control that was
// disabled for another reason stays so. Waiting window messages run when a locker starts (the
// disabled look is painted before the call) and when it ends.
//
// Controls of other windows owned by the dialog (a spawned dialog) are not touched.

#include <QList>
#include <QPointer>
#include <QWidget>

class InputCtrlLocker {
public:
    InputCtrlLocker(QWidget* dialog, const QList<QWidget*>& alwaysUsable);
    ~InputCtrlLocker();
    InputCtrlLocker(const InputCtrlLocker&) = delete;
    InputCtrlLocker& operator=(const InputCtrlLocker&) = delete;

    // True while any locker is alive for `dialog`.
    static bool IsLocked(const QWidget* dialog);

private:
    QPointer<QWidget> dialog; // a dialog that went away meanwhile has nothing to enable
};
