#pragma once
// What the administration works on: the station's settings record, its configuration folder and
// settings file, and the log. The station context hands these over when the administrator opens
// the administration; tests build one on a temporary folder.

#include <QMessageBox>
#include <QString>

class LogSink;
class QueltSettings;

struct AdminSession {
    QueltSettings& settings; // the record in force; changed only by a confirmed settings edit
    QString configFolder;    // holds the settings file and the administrator password hash
    QString settingsFile;    // where SaveSettingsFile writes the record
    LogSink* log = nullptr;  // null: nothing is logged

    // An operator message: "MSG BOX: %s" into the log first, then the message box.
    QMessageBox::StandardButton ShowMessage(const QString& text,
                                            QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                            QMessageBox::Icon icon = QMessageBox::Information) const;
    void AddLogEntry(const QString& text) const;

    // Writes the record in force to the settings file and reports the outcome: on success the
    // status line and the dump go to the log; the status line is shown in both cases. The record
    // stays as it is when the file cannot be written.
    bool SaveSettingsFile() const;
};
