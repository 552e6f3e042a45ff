/*
 * Collects a password from one hidden field. OnOK moves the text into the password member through
 * a DataExchange, empties the field and accepts. It does not judge the text, so the code that runs
 * the dialog has to check it.
 */
#include "admin/DLogin.h"

#include "admin/AdminPassword.h"
#include "widgets/DialogButtons.h"
#include "zel/ZelWindows.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

DLogin::DLogin(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("QUELT Admin Login"));
    passwordEdit = new QLineEdit(this);
    passwordEdit->setObjectName(QStringLiteral("passwordEdit"));
    passwordEdit->setEchoMode(QLineEdit::Password);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Login Password:"), passwordEdit);

    auto* buttons = OkCancelRow(this, [this] { OnOK(); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    passwordEdit->setFocus();
}

DLogin::~DLogin() {
    AdminPassword::Wipe(password);
}

void DLogin::OnOK() {
    DataExchange dx(true);
    ZELDDXFunctions::DDX_TextZEL(dx, passwordEdit, password);
    // The text is in the member by now, so the field need not keep a second copy.
    passwordEdit->clear();
    accept();
}
