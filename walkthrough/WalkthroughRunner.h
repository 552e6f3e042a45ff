#pragma once
// The walkthrough's answers to the station's dialogs and message boxes: the process window runs
// the walkthrough's script for it, a signature dialog is signed, a message box is printed and
// answered with its first button among Ok, Yes, Cancel and No, as an operator who reads it and
// goes on would. With an `onScreen`, every other dialog is shown to it before it is answered.

#include "zel/ZelWindows.h"

#include <functional>

class WalkthroughRunner : public ScriptedModalRunner {
public:
    using Say = std::function<void(const QString& line)>;
    using OnScreen = std::function<void(QWidget& window, const QString& name)>;
    // `screenshotFolder`: where the first signature dialog is pictured ("signature.png"); empty: nowhere.
    WalkthroughRunner(Say say, const QString& screenshotFolder, OnScreen onScreen = {})
        : say(std::move(say)), screenshotFolder(screenshotFolder), onScreen(std::move(onScreen)) {}

    int RunModal(QDialog& dialog) override;
    QMessageBox::StandardButton MessageBox(const QString& text, QMessageBox::StandardButtons buttons,
                                           QMessageBox::Icon icon, const QString& title) override;

    QStringList signatures; // the sign-off line of every signature dialog, in order

private:
    Say say;
    QString screenshotFolder;
    OnScreen onScreen;
};
