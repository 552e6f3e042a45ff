#pragma once
// "Change Administrator Password": the new password typed twice, both hidden. "OK" closes only
// when both entries are the same and not empty.

#include "admin/AdminSession.h"

#include <QDialog>
#include <QString>

class QLineEdit;

class DChangePassword : public QDialog {
    Q_OBJECT
public:
    explicit DChangePassword(const AdminSession& session, QWidget* parent = nullptr);
    ~DChangePassword() override;

    QString newPassword; // after "OK"; wiped when the dialog goes

    QLineEdit* newPasswordEdit;    // "newPasswordEdit"
    QLineEdit* repeatPasswordEdit; // "repeatPasswordEdit"

private:
    void OnOK();

    AdminSession session;
};
