/*
 * Offers the administrator's tools as buttons and runs each one as a modal dialog or file choice
 * through ModalRunner. The settings path edits a copy and puts it in force only on acceptance. The
 * cleanup path loops over chosen files and adds up the results. The password path takes the text
 * from DChangePassword to the AdminPassword store. Messages and the saving of settings go through
 * the session given to the constructor.
 */
#include "admin/DQueltAdmin.h"

#include "admin/AdminPassword.h"
#include "admin/CsvCleanup.h"
#include "admin/DChangePassword.h"
#include "admin/DQueltSettings.h"
#include "settings/QueltSettings.h"
#include "zel/ZelRuntime.h"
#include "zel/ZelWindows.h"

#include <QGridLayout>
#include <QPushButton>

namespace {
QPushButton* Button(QWidget* parent, const QString& caption, const QString& name) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}
} // namespace

DQueltAdmin::DQueltAdmin(const AdminSession& s, QWidget* parent) : QDialog(parent), session(s) {
    setWindowTitle(QStringLiteral("QUELT Administration"));
    editSettingsButton = Button(this, QStringLiteral("Edit Settings"), QStringLiteral("editSettingsButton"));
    csvCleanupButton =
        Button(this, QStringLiteral("CSV File Cleanup Utility"), QStringLiteral("csvCleanupButton"));
    changePasswordButton =
        Button(this, QStringLiteral("Change Password"), QStringLiteral("changePasswordButton"));
    auto* ok = Button(this, QStringLiteral("OK"), QStringLiteral("okButton"));
    auto* cancel = Button(this, QStringLiteral("Cancel"), QStringLiteral("cancelButton"));
    // Enter presses "OK" unless another button has the focus.
    ok->setDefault(true);

    connect(editSettingsButton, &QPushButton::clicked, this, &DQueltAdmin::OnEditSettings);
    connect(csvCleanupButton, &QPushButton::clicked, this, &DQueltAdmin::OnCsvCleanup);
    connect(changePasswordButton, &QPushButton::clicked, this, &DQueltAdmin::OnChangePassword);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QGridLayout(this);
    layout->addWidget(editSettingsButton, 0, 0, 1, 2);
    layout->addWidget(csvCleanupButton, 1, 0, 1, 2);
    layout->addWidget(changePasswordButton, 2, 0, 1, 2);
    layout->addWidget(ok, 3, 0);
    layout->addWidget(cancel, 3, 1);
}

// The dialog writes into the record it is given even before its own "OK", so it must get a copy.
// The record in force is replaced first and saved second, because SaveSettingsFile is not handed
// the copy.
void DQueltAdmin::OnEditSettings() {
    QueltSettings copy;
    copy.CopyFrom(session.settings);
    DQueltSettings dialog(&copy, this);
    if (ModalRunner::Instance().RunModal(dialog) != QDialog::Accepted)
        return;
    session.settings.CopyFrom(copy);
    session.SaveSettingsFile();
}

void DQueltAdmin::OnCsvCleanup() {
    int files = 0;
    int characters = 0;
    FileOpenChoice choice;
    choice.title = ZELLang(QStringLiteral("Clean CSV file and save with '[clean]' prefix to filename..."));
    choice.initialName = QStringLiteral("*.csv");
    choice.defaultSuffix = QStringLiteral("csv");
    choice.filter = QStringLiteral("CSV File (*.csv);;All Files (*)");
    // An empty path means the choice was cancelled and is the only way out of the loop. The breaks
    // inside the switch leave just the switch, so a file that fails is reported and the next
    // choice follows.
    for (;;) {
        const QString path = ModalRunner::Instance().GetOpenFileName(this, choice);
        if (path.isEmpty())
            break;
        const CsvCleanup::Result result = CsvCleanup::CleanFile(path);
        switch (result.outcome) {
        case CsvCleanup::Outcome::Cleaned:
            // Only cleaned files count. Two files cleaned with 3 and 5 characters removed, plus
            // one unreadable file, end in "Processed 2 files.  Removed a total of 8 characters."
            files += 1;
            characters += result.removed;
            break;
        case CsvCleanup::Outcome::Unreadable:
            session.ShowMessage(QStringLiteral("Could not open file."), QMessageBox::Ok,
                                QMessageBox::Warning);
            break;
        case CsvCleanup::Outcome::Unwritable:
            session.ShowMessage(QStringLiteral("Could not save file!"), QMessageBox::Ok,
                                QMessageBox::Warning);
            break;
        }
    }
    // Shown after an immediate cancel too, then with 0 files and 0 characters.
    session.ShowMessage(
        QStringLiteral("Processed %1 files.  Removed a total of %2 characters.").arg(files).arg(characters));
}

void DQueltAdmin::OnChangePassword() {
    DChangePassword dialog(session, this);
    if (ModalRunner::Instance().RunModal(dialog) != QDialog::Accepted)
        return;
    const AdminPassword store(session.configFolder);
    QString reason;
    const bool changed = store.Change(dialog.newPassword, &reason);
    // Wiped before the result is shown, because the message may stay open for a long time while
    // the dialog object is still alive.
    AdminPassword::Wipe(dialog.newPassword);
    if (changed)
        session.ShowMessage(QStringLiteral("The administrator password was changed."));
    else
        session.ShowMessage(QStringLiteral("Could not save the administrator password:\n%1").arg(reason),
                            QMessageBox::Ok, QMessageBox::Warning);
}
