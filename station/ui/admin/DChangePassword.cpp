/*
 * Asks for a new password in two hidden fields and hands the accepted text to the caller in
 * newPassword. OnOK reads both fields and lets AdminPassword::CheckNewPassword judge the pair. It
 * then either empties the fields and stays open, or fills newPassword and accepts.
 */
#include "admin/DChangePassword.h"

#include "admin/AdminPassword.h"
#include "widgets/DialogButtons.h"
#include "zel/ZelWindows.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QLineEdit* PasswordEdit(QWidget* parent, const QString& name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}
} // namespace

DChangePassword::DChangePassword(const AdminSession& s, QWidget* parent) : QDialog(parent), session(s) {
    setWindowTitle(QStringLiteral("Change Administrator Password"));
    newPasswordEdit = PasswordEdit(this, QStringLiteral("newPasswordEdit"));
    repeatPasswordEdit = PasswordEdit(this, QStringLiteral("repeatPasswordEdit"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("New Password:"), newPasswordEdit);
    form->addRow(QStringLiteral("Repeat New Password:"), repeatPasswordEdit);

    auto* buttons = OkCancelRow(this, [this] { OnOK(); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

DChangePassword::~DChangePassword() {
    AdminPassword::Wipe(newPassword);
}

void DChangePassword::OnOK() {
    QString first = newPasswordEdit->text();
    QString second = repeatPasswordEdit->text();
    const QString problem = AdminPassword::CheckNewPassword(first, second);
    // The second entry is needed only for the check, so it is wiped before the branch and neither
    // path has to do it. The first one is still to be copied on success.
    AdminPassword::Wipe(second);
    // An empty problem text means the pair passed. Otherwise both entries must be typed again, and
    // focus is already on the first field when the message closes.
    if (!problem.isEmpty()) {
        AdminPassword::Wipe(first);
        newPasswordEdit->clear();
        repeatPasswordEdit->clear();
        newPasswordEdit->setFocus();
        session.ShowMessage(problem, QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    newPassword = first;
    AdminPassword::Wipe(first);
    newPasswordEdit->clear();
    repeatPasswordEdit->clear();
    accept();
}
