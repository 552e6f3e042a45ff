/*
 * Passes the session's messages, log entries and settings saves on to the shared helpers,
 * supplying its own log, record and file path.
 */
#include "admin/AdminSession.h"

#include "log/LogSink.h"
#include "settings/QueltSettings.h"
#include "settings/SettingsFile.h"
#include "widgets/LoggedMessage.h"

QMessageBox::StandardButton AdminSession::ShowMessage(const QString& text,
                                                      QMessageBox::StandardButtons buttons,
                                                      QMessageBox::Icon icon) const {
    return ShowLoggedMessage(log, text, buttons, icon);
}

void AdminSession::AddLogEntry(const QString& text) const {
    if (log)
        log->AddLogEntry(text);
}

bool AdminSession::SaveSettingsFile() const {
    const SettingsFile::Result result = SettingsFile::Save(settingsFile, settings, log);
    // The save has finished by now, so the caller gets the result only after the operator has
    // answered the box.
    ShowMessage(result.operatorMessage, QMessageBox::Ok,
                result.ok ? QMessageBox::Information : QMessageBox::Warning);
    return result.ok;
}
