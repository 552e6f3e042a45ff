/*
 * Asks for the name and badge number of the person who takes responsibility for an override, and
 * accepts only when both are given. The override button leads to OnOverride, which copies the two
 * fields into the public strings, checks them and then closes the dialog. A refusal leaves the
 * dialog open with the typed text still in place.
 */
#include "widgets/DOverride.h"
#include "widgets/DialogButtons.h"

#include "widgets/LoggedMessage.h"
#include "zel/ZelText.h"
#include "zel/ZelWindows.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Turns typed text into capitals as it is entered. The handler listens to textEdited, which
// setText does not emit, so the replacement does not call it again.
QLineEdit* UpperCaseEdit(QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        // setText moves the cursor to the end; without putting it back, a letter typed in the
        // middle would throw the operator out of position.
        const int cursor = edit->cursorPosition();
        edit->setText(text.toUpper());
        edit->setCursorPosition(cursor);
    });
    return edit;
}
} // namespace

DOverride::DOverride(LogSink* log, QWidget* parent) : QDialog(parent), log(log) {
    setWindowTitle(QStringLiteral("Tolerance Override"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(
        QStringLiteral("This option will ignore the tooling ball tolerances and allow QUELT to proceed."),
        this));
    layout->addWidget(
        new QLabel(QStringLiteral("After completing this part, this tool needs to be re-valued."), this));

    auto* party = new QGroupBox(QStringLiteral("Responsible Party"), this);
    auto* fields = new QFormLayout(party);
    nameEdit = UpperCaseEdit(party);
    badgeEdit = UpperCaseEdit(party);
    fields->addRow(QStringLiteral("Operator Name:"), nameEdit);
    fields->addRow(QStringLiteral("Badge Number:"), badgeEdit);
    layout->addWidget(party);

    const DialogButtonRow buttons = AcceptCancelRow(
        this, QStringLiteral("Override Tolerance and Procced"), QStringLiteral("overrideButton"),
        [this] { OnOverride(); }, true);
    overrideButton = buttons.accept;
    cancelButton = buttons.cancel;
    layout->addLayout(buttons.layout);
}

// The strings are filled before the blank check, so they can hold text from a refused attempt: go
// by the dialog's result, not by the strings.
void DOverride::OnOverride() {
    DataExchange dx(true);
    ZELDDXFunctions::DDX_TextZEL(dx, nameEdit, operatorName);
    ZELDDXFunctions::DDX_TextZEL(dx, badgeEdit, badgeNumber);
    if (dx.Failed())
        return;
    if (StringHelper::IsBlank(operatorName) || StringHelper::IsBlank(badgeNumber)) {
        ShowLoggedMessage(log, QStringLiteral("Blank input not allowed."), QMessageBox::Ok,
                          QMessageBox::Warning);
        return;
    }
    accept();
}
