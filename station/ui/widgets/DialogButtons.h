#pragma once
// The OK and Cancel row of the administration's small dialogs.

#include <QDialog>
#include <QHBoxLayout>
#include <functional>

// Right-aligned "OK" (the default button, object name "okButton") calling `onOk`, and "Cancel"
// ("cancelButton") rejecting the dialog.
QHBoxLayout* OkCancelRow(QDialog* dialog, const std::function<void()>& onOk);
