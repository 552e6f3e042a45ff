#pragma once
// "Signature": one checklist instruction and the sign-off line (operator and time), both read
// only. "Sign Checklist" accepts, "Cancel" rejects.

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

class DSignoff : public QDialog {
    Q_OBJECT
public:
    DSignoff(const QString& instruction, const QString& signOff, QWidget* parent = nullptr);

    const QString instruction;
    const QString signOff;

    QLabel* instructionText = nullptr; // inside the group "Instruction"
    QLabel* signOffText = nullptr;     // inside the group "Sign-Off"
    QPushButton* signButton = nullptr; // "Sign Checklist"
    QPushButton* cancelButton = nullptr;
};
