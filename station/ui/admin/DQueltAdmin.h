#pragma once
// "QUELT Administration": the administrator's tools. "OK" and "Cancel" only close it.

#include "admin/AdminSession.h"

#include <QDialog>

class QPushButton;

class DQueltAdmin : public QDialog {
    Q_OBJECT
public:
    DQueltAdmin(const AdminSession& session, QWidget* parent = nullptr);

    // "Edit Settings": the settings dialog on a copy of the record in force; "OK" there puts the
    // copy in force and saves the settings file, "Cancel" drops the copy with every change made
    // to it.
    void OnEditSettings();
    // "CSV File Cleanup Utility": cleans one chosen file after another until a choice is
    // cancelled, then reports how many files were cleaned and how many commas were removed.
    void OnCsvCleanup();
    // "Change Password": the new administrator password, typed twice, replaces the stored hash.
    void OnChangePassword();

    QPushButton* editSettingsButton;   // "editSettingsButton"
    QPushButton* csvCleanupButton;     // "csvCleanupButton"
    QPushButton* changePasswordButton; // "changePasswordButton"

private:
    AdminSession session;
};
