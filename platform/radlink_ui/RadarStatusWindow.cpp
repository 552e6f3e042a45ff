/*
 * Shows a RadarClientState as three lines of text in a tool window. Show rewrites every label from
 * the one snapshot it is given and keeps nothing, so the window is as current as the last call.
 */
#include "RadarStatusWindow.h"

#include <QFormLayout>

RadarStatusWindow::RadarStatusWindow(QWidget* owner)
    : QWidget(owner, Qt::Tool), connection(new QLabel(this)), aim(new QLabel(this)), state(new QLabel(this)) {
    setObjectName("radlinkStatus");
    setWindowTitle("Laser Radar Status");
    auto* layout = new QFormLayout(this);
    layout->addRow("Connection:", connection);
    layout->addRow("Aim:", aim);
    layout->addRow("State:", state);
    connection->setObjectName("connection");
    aim->setObjectName("aim");
    state->setObjectName("state");
}

void RadarStatusWindow::Show(const RadarClientState& s) {
    // Model and serial go in through a single arg call, so a "%1" inside the model cannot be
    // replaced by the serial.
    connection->setText(
        s.connected ? QString("Connected to %1:%2 (%3 %4)").arg(s.host).arg(s.port).arg(s.model, s.serial)
                    : QString("Not connected"));
    aim->setText(s.connected ? QString("Range = %1, Az = %2, El = %3")
                                   .arg(s.aim.x, 0, 'f', 3)
                                   .arg(s.aim.y, 0, 'f', 4)
                                   .arg(s.aim.z, 0, 'f', 4)
                             : QString("---"));
    // A call waiting for its reply takes precedence over the instrument's own busy state when both
    // are set.
    QString text = "Ready";
    if (!s.waitingFor.isEmpty())
        text = QString("Waiting for %1").arg(s.waitingFor);
    else if (!s.instrumentBusy.isEmpty())
        text = QString("Busy: %1").arg(s.instrumentBusy);
    state->setText(s.connected ? text : QString("---"));
}
