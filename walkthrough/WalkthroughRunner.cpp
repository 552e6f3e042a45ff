#include "WalkthroughRunner.h"

#include "process/DMain.h"
#include "widgets/DSignoff.h"
#include "zel/ZelRuntime.h"

#include <QDir>

int WalkthroughRunner::RunModal(QDialog& dialog) {
    const auto* signature = qobject_cast<DSignoff*>(&dialog);
    const bool picture = signature && signatures.isEmpty() && !screenshotFolder.isEmpty();
    // The process window runs the walkthrough's own script; any other dialog is met as it shows.
    if ((picture || onScreen) && !qobject_cast<DMain*>(&dialog)) {
        dialog.show();
        ProcessWaitingMessages();
        if (onScreen)
            onScreen(dialog, signature ? QStringLiteral("signature") : dialog.windowTitle());
        if (picture)
            dialog.grab().save(QDir(screenshotFolder).filePath(QStringLiteral("signature.png")));
        dialog.hide();
    }
    if (signature)
        signatures << signature->signOff;
    return ScriptedModalRunner::RunModal(dialog);
}

QMessageBox::StandardButton WalkthroughRunner::MessageBox(const QString& text,
                                                          QMessageBox::StandardButtons buttons,
                                                          QMessageBox::Icon icon, const QString& title) {
    say(QStringLiteral("  message: %1").arg(QString(text).replace('\n', QStringLiteral(" / "))));
    return ScriptedModalRunner::MessageBox(text, buttons, icon, title);
}
