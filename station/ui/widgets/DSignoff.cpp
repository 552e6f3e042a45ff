/*
 * Shows an instruction and its sign-off line in two titled groups and closes with the operator's
 * decision. The constructor does all the work.
 */
#include "widgets/DSignoff.h"
#include "widgets/DialogButtons.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Builds a titled box around one label and hands that label back through `text`, which is how the
// constructor fills instructionText and signOffText. Long text wraps instead of widening the
// dialog, and it can be selected with the mouse for copying.
QGroupBox* Group(const QString& title, QLabel*& text, const QString& value, QWidget* parent) {
    auto* group = new QGroupBox(title, parent);
    text = new QLabel(value, group);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(text);
    return group;
}
} // namespace

DSignoff::DSignoff(const QString& instruction, const QString& signOff, QWidget* parent)
    : QDialog(parent), instruction(instruction), signOff(signOff) {
    setWindowTitle(QStringLiteral("Signature"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Group(QStringLiteral("Instruction"), instructionText, instruction, this));
    layout->addWidget(Group(QStringLiteral("Sign-Off"), signOffText, signOff, this));

    const DialogButtonRow buttons = AcceptCancelRow(this, QStringLiteral("Sign Checklist"),
                                                    QStringLiteral("signButton"), [this] { accept(); });
    signButton = buttons.accept;
    cancelButton = buttons.cancel;
    layout->addLayout(buttons.layout);
    setMinimumWidth(420);
}
