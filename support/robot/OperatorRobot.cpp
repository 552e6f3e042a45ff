/*
 * Works the station's main window the way an operator does, with clicks, row selections and key
 * presses, and reads back the texts it shows. Call Open first so that the window is shown and its
 * start timer can fire. Actions process the waiting messages before they return, so a reader
 * called next sees their effect. Readers take their answers from the live widgets, with nothing
 * cached here. SignChecklist is built from the simpler calls, while SteerBeam works in a closed
 * loop on the position the radar reports.
 */
#include "OperatorRobot.h"

#include "process/ActionWrapper.h"
#include "process/MainList.h"
#include "process/QueltRadar.h"
#include "zel/ZelRuntime.h"
#include "zel/ZelWindows.h"

#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolTip>
#include <cmath>

// Returns after at most 50 rounds even if the start timer has not fired; the last call handles
// what the firing left waiting.
void OperatorRobot::Open() {
    window.show();
    // The start timer is scaled by the time scale (0 in tests): a few rounds of events fire it.
    for (int round = 0; round < 50 && !window.StartTimerFired(); ++round)
        ProcessWaitingMessages();
    ProcessWaitingMessages();
}

// Action buttons count from 1 to 4. A number out of range or a hidden button gives an empty
// caption.
QString OperatorRobot::ActionCaption(int n) const {
    if (n < 1 || n > 4 || window.actionButtons[n - 1]->isHidden())
        return QString();
    return window.actionButtons[n - 1]->text();
}

bool OperatorRobot::ActionEnabled(int n) const {
    return n >= 1 && n <= 4 && !window.actionButtons[n - 1]->isHidden() &&
           window.actionButtons[n - 1]->isEnabled();
}

QStringList OperatorRobot::VisibleActions() const {
    QStringList captions;
    for (int n = 1; n <= 4; ++n)
        if (!window.actionButtons[n - 1]->isHidden())
            captions << window.actionButtons[n - 1]->text();
    return captions;
}

// True means that the click was made, not that the action succeeded. A hidden or disabled button,
// or a finished window, gives false without a click.
bool OperatorRobot::Press(int n) {
    if (!ActionEnabled(n) || window.Finished())
        return false;
    window.actionButtons[n - 1]->click();
    ProcessWaitingMessages();
    return true;
}

// Takes the first button with exactly this caption; if that one is disabled the answer is false
// and no later button is tried.
bool OperatorRobot::Press(const QString& caption) {
    for (int n = 1; n <= 4; ++n)
        if (ActionCaption(n) == caption)
            return Press(n);
    return false;
}

bool OperatorRobot::PressExit() {
    if (window.exitButton->isHidden() || !window.exitButton->isEnabled() || window.Finished())
        return false;
    window.exitButton->click();
    ProcessWaitingMessages();
    return true;
}

// A hidden header gives an empty list, since the operator sees no column titles then.
QStringList OperatorRobot::ListHeaders() const {
    QStringList headers;
    if (window.mainList->isHeaderHidden())
        return headers;
    for (int c = 0; c < window.mainList->columnCount(); ++c)
        headers << window.mainList->headerItem()->text(c);
    return headers;
}

int OperatorRobot::ListRowCount() const {
    return window.mainList->GetItemCount();
}

QStringList OperatorRobot::ListRow(int row) const {
    QStringList cells;
    for (int c = 0; c < window.mainList->columnCount(); ++c)
        cells << window.mainList->GetItemText(row, c);
    return cells;
}

QStringList OperatorRobot::ListColumn(int column) const {
    QStringList cells;
    for (int row = 0; row < ListRowCount(); ++row)
        cells << window.mainList->GetItemText(row, column);
    return cells;
}

int OperatorRobot::SelectedRow() const {
    return window.mainList->GetSelectedRow();
}

void OperatorRobot::Select(int row) {
    window.mainList->SelectRow(row);
    ProcessWaitingMessages();
}

QString OperatorRobot::StatusLine1() const {
    return window.statusLine1->text();
}

QString OperatorRobot::StatusLine2() const {
    return window.statusLine2->text();
}

QString OperatorRobot::PositionReadout() const {
    return window.positionReadout->text();
}

// Unlike the isHidden tests on the buttons, isVisible also needs the parents to be shown, so a
// note in a window not on screen reads as empty.
QString OperatorRobot::NoteLine() const {
    return window.stepNote->isVisible() ? window.stepNote->text() : QString();
}

// Asks for the tooltip as hovering would: a help event at the centre of the row. An unknown row or
// a row without a tooltip gives an empty string.
QString OperatorRobot::RowToolTip(int row) const {
    QTreeWidgetItem* item = window.mainList->topLevelItem(row);
    if (!item)
        return {};
    // A tooltip hidden a moment ago lingers: it goes at once, so only this row's can show.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String("qtooltip_label"))
            top->hide();
    QWidget* viewport = window.mainList->viewport();
    const QPoint at = window.mainList->visualItemRect(item).center();
    // The event goes to the viewport, which is where an item view receives its mouse and help
    // events. sendEvent returns after delivery, so the tooltip can be read at once.
    QHelpEvent help(QEvent::ToolTip, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &help);
    const QString text = QToolTip::isVisible() ? QToolTip::text() : QString();
    QToolTip::hideText();
    return text;
}

QStringList OperatorRobot::PlanCaptions() const {
    QStringList captions;
    for (QLabel* label : window.planLabels)
        if (!label->isHidden())
            captions << label->text();
    return captions;
}

DMain::PlanIcon OperatorRobot::PlanIcon(int row) const {
    return window.PlanRowIcon(row);
}

// Signs the open rows from top to bottom and returns how many it signed. It stops early when the
// button cannot be pressed, the step changes or the window finishes.
int OperatorRobot::SignChecklist(ScriptedModalRunner& runner) {
    int signedRows = 0;
    const QString step =
        window.Context().currentStep >= 0 ? QString::number(window.Context().currentStep) : "";
    for (int row = 0; row < ListRowCount() && !window.Finished(); ++row) {
        // Column 1 holds the row's state; value() gives an empty string if the row has no such
        // cell, so the row counts as open.
        if (ListRow(row).value(1) == "DONE")
            continue;
        Select(row);
        // The answer must be queued before the press, because the signature dialog runs while the
        // click is being handled.
        runner.QueueDialog([](QDialog&) { return int(QDialog::Accepted); });
        if (!Press("Check Off"))
            break;
        ++signedRows;
        // The last signature finishes the step and the next one fills the list.
        if (window.Finished() || QString::number(window.Context().currentStep) != step)
            break;
    }
    return signedRows;
}

// Brings the aim to the given angles in degrees and confirms with F8. It returns false when the
// pane does not get the keyboard, the position cannot be read, or ten rounds do not bring both
// angles close enough.
bool OperatorRobot::SteerBeam(double azimuthDeg, double elevationDeg) {
    // The driver's picture fills the pane; the click lands on whatever shows there, at its centre,
    // which keeps the aim where it is.
    QWidget* pane = window.videoPane;
    QWidget* picture = pane->childAt(pane->rect().center());
    QWidget* clicked = picture ? picture : pane;
    QTest::mouseClick(clicked, Qt::LeftButton, Qt::NoModifier, clicked->rect().center());
    ProcessWaitingMessages();
    // The keys go to the widget that really has the focus, which may be the pane itself or a child
    // of it.
    QWidget* keys = window.focusWidget();
    if (!keys || (keys != pane && !pane->isAncestorOf(keys)))
        return false; // the click did not give the pane the keyboard

    // The pane jogs 0.2 degrees a key with Shift and 0.02 without; what the aim reads after each
    // round decides the next.
    constexpr double kCoarse = 0.2, kFine = 0.02, kClose = 0.0125;
    // Splits a distance into coarse steps, rounded down, and fine steps, rounded to the nearest.
    // For 0.505 degrees that is two keys with Shift (0.4) and five without (0.1), leaving 0.005.
    // The sign picks the key, and zero presses nothing.
    const auto press = [keys](double degrees, Qt::Key up, Qt::Key down) {
        const Qt::Key key = degrees > 0 ? up : down;
        const int coarse = static_cast<int>(std::fabs(degrees) / kCoarse);
        for (int i = 0; i < coarse; ++i)
            QTest::keyClick(keys, key, Qt::ShiftModifier);
        const int fine = static_cast<int>(std::lround((std::fabs(degrees) - coarse * kCoarse) / kFine));
        for (int i = 0; i < fine; ++i)
            QTest::keyClick(keys, key);
    };
    for (int round = 0; round < 10; ++round) {
        Vector aim;
        if (!window.Context().radar->GetPosition(aim))
            return false;
        // Azimuth takes the short way round: from 1 to 359 the plain difference is 358, which
        // becomes -2. Elevation does not wrap.
        const double dAz = std::remainder(azimuthDeg - aim.y, 360.0), dEl = elevationDeg - aim.z;
        // Rounding to fine steps leaves at most 0.01 degrees, half a step, so a tolerance of
        // 0.0125 can be met; one below 0.01 could keep the loop from settling.
        if (std::fabs(dAz) <= kClose && std::fabs(dEl) <= kClose) {
            QTest::keyClick(keys, Qt::Key_F8);
            ProcessWaitingMessages();
            return true;
        }
        press(dAz, Qt::Key_Left, Qt::Key_Right); // azimuth grows to the left
        press(dEl, Qt::Key_Up, Qt::Key_Down);
        // The jogs must be handled before the next round reads the position, or it would correct
        // the same error twice.
        ProcessWaitingMessages();
    }
    return false;
}
