/*
 * Writes the log entry before the box opens, so the log already has it while the operator is still
 * deciding.
 */
#include "widgets/LoggedMessage.h"

#include "log/LogSink.h"
#include "zel/ZelWindows.h"

QMessageBox::StandardButton ShowLoggedMessage(LogSink* log, const QString& text,
                                              QMessageBox::StandardButtons buttons, QMessageBox::Icon icon) {
    if (log)
        log->AddLogEntry(QStringLiteral("MSG BOX: %1").arg(text));
    return ModalRunner::Instance().MessageBox(text, buttons, icon);
}
