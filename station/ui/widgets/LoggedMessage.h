#pragma once
// Every message box the operator sees is written to the log first, as "MSG BOX: <text>".

#include <QMessageBox>
#include <QString>

class LogSink;

// Logs "MSG BOX: <text>" to `log` (none when null), then shows the box through the modal runner.
QMessageBox::StandardButton ShowLoggedMessage(LogSink* log, const QString& text,
                                              QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                              QMessageBox::Icon icon = QMessageBox::Information);
