#include "WalkthroughRunner.h"

#include "steps/DSignoff.h"
#include "zel/ZelRuntime.h"

#include <QDir>

int WalkthroughRunner::RunModal(QDialog& dialog) {
    if (const auto* signature = qobject_cast<DSignoff*>(&dialog)) {
        if (signatures.isEmpty() && !screenshotFolder.isEmpty()) {
            dialog.show();
            ProcessWaitingMessages();
            dialog.grab().save(QDir(screenshotFolder).filePath(QStringLiteral("signature.png")));
            dialog.hide();
        }
        signatures << signature->signOff;
    }
    return ScriptedModalRunner::RunModal(dialog);
}

QMessageBox::StandardButton WalkthroughRunner::MessageBox(const QString& text,
                                                          QMessageBox::StandardButtons buttons,
                                                          QMessageBox::Icon icon, const QString& title) {
    say(QStringLiteral("  message: %1").arg(QString(text).replace('\n', QStringLiteral(" / "))));
    return ScriptedModalRunner::MessageBox(text, buttons, icon, title);
}
