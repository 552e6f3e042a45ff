/*
 * Both overrides do their own part first (showing, picturing, recording, printing) and then hand
 * over to ScriptedModalRunner for the answer. The one exception is a connection dialog with
 * nothing scripted, which is accepted here without reaching the base class. The signatures list is
 * also the state that tells the first signature dialog from later ones.
 */
#include "WalkthroughRunner.h"

#include "process/DMain.h"
#include "widgets/DSignoff.h"
#include "zel/ZelRuntime.h"

#include <QDir>
#include <QLineEdit>

int WalkthroughRunner::RunModal(QDialog& dialog) {
    const auto* signature = qobject_cast<DSignoff*>(&dialog);
    // Must be worked out before the sign-off is appended below: an empty list is what marks the
    // first signature dialog.
    const bool picture = signature && signatures.isEmpty() && !screenshotFolder.isEmpty();
    // The process window runs the walkthrough's own script; any other dialog is met as it shows.
    if ((picture || onScreen) && !qobject_cast<DMain*>(&dialog)) {
        dialog.show();
        // Lets the dialog paint before it is handed to onScreen or grabbed.
        ProcessWaitingMessages();
        if (onScreen)
            onScreen(dialog, signature ? QStringLiteral("signature") : dialog.windowTitle());
        if (picture)
            dialog.grab().save(QDir(screenshotFolder).filePath(QStringLiteral("signature.png")));
        dialog.hide();
    }
    if (signature)
        signatures << signature->signOff;
    // The instrument's connection dialog after a lost connection: Connect, to the address it offers.
    const auto* host = dialog.findChild<QLineEdit*>(QStringLiteral("host"));
    const auto* port = dialog.findChild<QLineEdit*>(QStringLiteral("port"));
    // The dialog is known by its two line edits, named "host" and "port". While scripted dialogs
    // are pending, the base class handles it instead.
    if (host && port && pendingDialogs() == 0) {
        dialogTitles.append(dialog.windowTitle());
        say(QStringLiteral("  connection dialog: Connect to %1:%2").arg(host->text(), port->text()));
        return QDialog::Accepted;
    }
    return ScriptedModalRunner::RunModal(dialog);
}

QMessageBox::StandardButton WalkthroughRunner::MessageBox(const QString& text,
                                                          QMessageBox::StandardButtons buttons,
                                                          QMessageBox::Icon icon, const QString& title) {
    // Works on a copy, because replace() changes the string in place and the base class still
    // needs the original text. Folding the newlines keeps a message to one printed line.
    say(QStringLiteral("  message: %1").arg(QString(text).replace('\n', QStringLiteral(" / "))));
    return ScriptedModalRunner::MessageBox(text, buttons, icon, title);
}
