/*
 * Builds the dialog once in the constructor: a caption with the number of points, the list of
 * points, the instruction and the button row, stacked from top to bottom.
 */
#include "widgets/DIncidenceAngle.h"
#include "widgets/DialogButtons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// The caption's figure comes from `count` and not from the length of `lines`, so the caller must
// pass two values that agree.
DIncidenceAngle::DIncidenceAngle(const QStringList& lines, int count, QWidget* parent)
    : QDialog(parent), lines(lines), count(count),
      caption(QStringLiteral("%1 points beyond incidence limit.").arg(count)) {
    setWindowTitle(QStringLiteral("Points with excessive incidence angle"));
    auto* layout = new QVBoxLayout(this);
    captionText = new QLabel(caption, this);
    layout->addWidget(captionText);
    pointList = new QListWidget(this);
    pointList->addItems(lines);
    layout->addWidget(pointList);
    instructionText =
        new QLabel(QStringLiteral("Process cannot proceed.  Adjust instrument position and repeat."), this);
    layout->addWidget(instructionText);

    // OK is the default button here, so Enter accepts the dialog; Cancel rejects it.
    const DialogButtonRow buttons =
        AcceptCancelRow(this, QStringLiteral("OK"), QStringLiteral("okButton"), [this] { accept(); });
    okButton = buttons.accept;
    cancelButton = buttons.cancel;
    layout->addLayout(buttons.layout);
    setMinimumWidth(380);
}
