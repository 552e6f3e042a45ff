#include "widgets/DIncidenceAngle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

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

    okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setDefault(true);
    cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    layout->addLayout(buttons);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumWidth(380);
}
