#pragma once
// "QUELT Admin Login": asks for the administrator password; typed characters stay hidden.

#include <QDialog>
#include <QString>

class QLineEdit;

class DLogin : public QDialog {
    Q_OBJECT
public:
    explicit DLogin(QWidget* parent = nullptr);
    ~DLogin() override;

    QString password; // the typed text after "OK"; wiped when the dialog goes

    QLineEdit* passwordEdit; // "passwordEdit"

private:
    void OnOK();
};
