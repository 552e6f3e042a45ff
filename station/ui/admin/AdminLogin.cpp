/*
 * Opens the administration dialog only after the typed password has been verified against the
 * store in the session's configuration folder. Cancelling stays silent, while a mismatch or an
 * unusable store is reported through the session.
 */
#include "admin/AdminLogin.h"

#include "admin/AdminPassword.h"
#include "admin/AdminSession.h"
#include "admin/DLogin.h"
#include "admin/DQueltAdmin.h"
#include "zel/ZelWindows.h"

bool AdminLogin(const AdminSession& session, QWidget* parent) {
    DLogin login(parent);
    if (ModalRunner::Instance().RunModal(login) != QDialog::Accepted)
        return false;
    const AdminPassword store(session.configFolder);
    const AdminPassword::Check check = store.Verify(login.password);
    // Wiped as soon as check holds the verdict, before a message box can keep this function
    // waiting.
    AdminPassword::Wipe(login.password);
    switch (check) {
    case AdminPassword::Check::Match:
        return true;
    case AdminPassword::Check::Mismatch:
        session.ShowMessage(QStringLiteral("Login failed."));
        return false;
    case AdminPassword::Check::Unusable:
        session.ShowMessage(
            QStringLiteral("Login failed.\nThe administrator password file cannot be used:\n%1\n"
                           "Set a new password with \"queltctl admin set-password\".")
                .arg(store.FilePath()),
            QMessageBox::Ok, QMessageBox::Warning);
        return false;
    }
    // Reached only by a check value outside the three cases, and refuses entry as well.
    return false;
}

void RunAdministration(const AdminSession& session, QWidget* parent) {
    if (!AdminLogin(session, parent))
        return;
    DQueltAdmin admin(session, parent);
    ModalRunner::Instance().RunModal(admin);
}
