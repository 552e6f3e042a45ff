#pragma once
// The right-aligned row of a dialog's accepting button and its "Cancel", for every dialog that
// ends with one.

#include <QDialog>
#include <QHBoxLayout>
#include <functional>

class QPushButton;

struct DialogButtonRow {
    QHBoxLayout* layout = nullptr;
    QPushButton* accept = nullptr;
    QPushButton* cancel = nullptr; // object name "cancelButton", rejects the dialog
};

// `acceptText` calling `onAccept` (object name `acceptName`), then "Cancel". The accepting button
// is the default one unless `cancelIsDefault`: a dialog that lets the operator pass a tolerance
// makes Enter the safe answer.
DialogButtonRow AcceptCancelRow(QDialog* dialog, const QString& acceptText, const QString& acceptName,
                                const std::function<void()>& onAccept, bool cancelIsDefault = false);

// "OK" (object name "okButton", the default button) calling `onOk`, and "Cancel".
QHBoxLayout* OkCancelRow(QDialog* dialog, const std::function<void()>& onOk);
