#include "ZelWindows.h"

#include <QApplication>
#include <QFileDialog>

namespace {
ModalRunner defaultRunner;
ModalRunner* installed = nullptr;
} // namespace

ModalRunner& ModalRunner::Instance() {
    return installed ? *installed : defaultRunner;
}

// The runner is not owned and must stay alive while installed. Null brings back the default one.
void ModalRunner::Install(ModalRunner* runner) {
    installed = runner;
}

int ModalRunner::RunModal(QDialog& dialog) {
    // A dialog with an owner blocks its owner's windows only: a window of its own beside them (a
    // live log) stays usable. A dialog without an owner blocks the whole program.
    if (dialog.parentWidget() && dialog.windowModality() == Qt::NonModal)
        dialog.setWindowModality(Qt::WindowModal);
    return dialog.exec();
}

QMessageBox::StandardButton ModalRunner::MessageBox(const QString& text, QMessageBox::StandardButtons buttons,
                                                    QMessageBox::Icon icon, const QString& title) {
    QMessageBox box(icon, title.isEmpty() ? QApplication::applicationDisplayName() : title, text, buttons,
                    QApplication::activeWindow());
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

QString ModalRunner::GetOpenFileName(QWidget* parent, const FileOpenChoice& choice) {
    QFileDialog dialog(parent, choice.title, QString(), choice.filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(choice.defaultSuffix);
    // The desktop's own dialog would need glib's event loop, which the programs do not run.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (!choice.initialName.isEmpty())
        dialog.selectFile(choice.initialName);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}

int ScriptedModalRunner::RunModal(QDialog& dialog) {
    dialogTitles.append(dialog.windowTitle());
    // Without a script left, the dialog counts as cancelled and nothing waits for a user.
    if (dialogs.empty())
        return QDialog::Rejected;
    // Taken off the queue before it runs, because a script may open a further dialog, which must
    // get the next script.
    DialogScript script = std::move(dialogs.front());
    dialogs.pop_front();
    return script(dialog);
}

QMessageBox::StandardButton ScriptedModalRunner::MessageBox(const QString& text,
                                                            QMessageBox::StandardButtons buttons,
                                                            QMessageBox::Icon, const QString&) {
    messages.append(text);
    if (!answers.empty()) {
        // A queued answer is returned without checking that the box offers that button.
        const QMessageBox::StandardButton answer = answers.front();
        answers.pop_front();
        return answer;
    }
    // The order decides when several buttons are offered: Yes with No gives Yes, Cancel with No
    // gives Cancel.
    for (QMessageBox::StandardButton b :
         {QMessageBox::Ok, QMessageBox::Yes, QMessageBox::Cancel, QMessageBox::No})
        if (buttons.testFlag(b))
            return b;
    return QMessageBox::NoButton;
}

QString ScriptedModalRunner::GetOpenFileName(QWidget*, const FileOpenChoice& choice) {
    fileChoices.append(choice);
    if (fileNames.empty())
        return QString();
    const QString path = fileNames.front();
    fileNames.pop_front();
    return path;
}
