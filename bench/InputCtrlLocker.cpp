/*
 * Disables a dialog's input controls while lockers exist for it and enables them again after the
 * last one. The nesting depth and the list of what was disabled sit in a LockState child of the
 * dialog, shared by its lockers. The first locker creates that object if needed and fills the
 * lists; later ones only count.
 */
#include "InputCtrlLocker.h"

#include "zel/ZelRuntime.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

namespace {
const char* const kStateName = "InputCtrlLockerState";

// Lives as a child of the locked dialog, so the nesting depth dies with the dialog.
class LockState : public QObject {
public:
    explicit LockState(QWidget* dialog) : QObject(dialog) { setObjectName(kStateName); }
    int depth = 0;
    // Guarded pointers, since a control may be deleted while the dialog is locked.
    QList<QPointer<QWidget>> disabledWidgets;
    QList<QPointer<QAction>> disabledActions;
};

LockState* FindState(const QWidget* dialog) {
    // Direct children only: a dialog owned by this one can have a LockState of its own, which a
    // deep search might return instead.
    return dialog->findChild<LockState*>(kStateName, Qt::FindDirectChildrenOnly);
}

bool IsInputControl(QWidget* w) {
    return qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w);
}

void DisableInputs(QWidget* dialog, const QList<QWidget*>& alwaysUsable, LockState& state) {
    // The search also reaches controls in windows owned by the dialog, hence the window test
    // below.
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        // A combo box's own line edit follows its combo box.
        if (w->window() != dialog || !IsInputControl(w) || alwaysUsable.contains(w))
            continue;
        if (qobject_cast<QLineEdit*>(w) && qobject_cast<QComboBox*>(w->parentWidget()))
            continue;
        // Left out of the list, so unlocking does not enable it.
        if (!w->isEnabled())
            continue;
        w->setEnabled(false);
        state.disabledWidgets.append(w);
    }
    for (QAction* a : dialog->actions()) {
        if (!a->isEnabled())
            continue;
        a->setEnabled(false);
        state.disabledActions.append(a);
    }
}

void EnableInputs(LockState& state) {
    for (const QPointer<QWidget>& w : state.disabledWidgets)
        if (w)
            w->setEnabled(true);
    for (const QPointer<QAction>& a : state.disabledActions)
        if (a)
            a->setEnabled(true);
    state.disabledWidgets.clear();
    state.disabledActions.clear();
}
} // namespace

InputCtrlLocker::InputCtrlLocker(QWidget* dialog_, const QList<QWidget*>& alwaysUsable) : dialog(dialog_) {
    LockState* state = FindState(dialog);
    if (!state)
        state = new LockState(dialog);
    // Two nested lockers take the depth through 1, 2, 1, 0. Inputs are disabled on leaving 0 and
    // enabled on reaching it, so an inner locker's alwaysUsable list has no effect.
    if (state->depth++ == 0)
        DisableInputs(dialog, alwaysUsable, *state);
    ProcessWaitingMessages();
}

InputCtrlLocker::~InputCtrlLocker() {
    if (LockState* state = dialog ? FindState(dialog) : nullptr; state && --state->depth == 0)
        EnableInputs(*state);
    ProcessWaitingMessages();
}

bool InputCtrlLocker::IsLocked(const QWidget* dialog) {
    const LockState* state = FindState(dialog);
    return state && state->depth > 0;
}
