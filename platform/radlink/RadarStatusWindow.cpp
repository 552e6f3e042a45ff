/*
 * Builds a tool window with three labelled rows and fills them with texts the caller has already
 * worded.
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

// Replaces all three texts together and formats nothing, so wording and placeholders are up to the
// caller.
void RadarStatusWindow::SetTexts(const QString& c, const QString& a, const QString& s) {
    connection->setText(c);
    aim->setText(a);
    state->setText(s);
}
