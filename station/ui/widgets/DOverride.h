#pragma once
// "Tolerance Override": the responsible party (operator name and badge number, both typed in
// capitals) who accepts a locate that failed its tolerances. "Override Tolerance and Procced"
// closes the dialog only when both fields hold text; otherwise it shows "Blank input not
// allowed." and stays open. "Cancel" is the default button.

#include <QDialog>
#include <QString>

class LogSink;
class QLineEdit;
class QPushButton;

class DOverride : public QDialog {
    Q_OBJECT
public:
    // `log` receives the messages the dialog shows (none when null).
    explicit DOverride(LogSink* log, QWidget* parent = nullptr);

    QString operatorName; // filled from the fields when the override is confirmed
    QString badgeNumber;

    QLineEdit* nameEdit = nullptr;  // "Operator Name:"
    QLineEdit* badgeEdit = nullptr; // "Badge Number:"
    QPushButton* overrideButton = nullptr;
    QPushButton* cancelButton = nullptr;

private:
    void OnOverride();
    LogSink* log;
};
