/*
 * Creates the accept and Cancel buttons, wires them to the dialog and lays them out on the right.
 */
#include "widgets/DialogButtons.h"

#include <QPushButton>

DialogButtonRow AcceptCancelRow(QDialog* dialog, const QString& acceptText, const QString& acceptName,
                                const std::function<void()>& onAccept, bool cancelIsDefault) {
    DialogButtonRow row;
    row.accept = new QPushButton(acceptText, dialog);
    row.accept->setObjectName(acceptName);
    row.cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    row.cancel->setObjectName(QStringLiteral("cancelButton"));
    // Push buttons in a dialog become the default when they take the focus. Turning that off for
    // the accepting button keeps Enter on Cancel even after the operator has tabbed to it.
    if (cancelIsDefault) {
        row.accept->setAutoDefault(false);
        row.cancel->setDefault(true);
    } else {
        row.accept->setDefault(true);
    }
    QObject::connect(row.accept, &QPushButton::clicked, dialog, onAccept);
    QObject::connect(row.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // The row has no parent yet: the caller must add it to the dialog's own layout.
    row.layout = new QHBoxLayout;
    row.layout->addStretch();
    row.layout->addWidget(row.accept);
    row.layout->addWidget(row.cancel);
    return row;
}

QHBoxLayout* OkCancelRow(QDialog* dialog, const std::function<void()>& onOk) {
    return AcceptCancelRow(dialog, QStringLiteral("OK"), QStringLiteral("okButton"), onOk).layout;
}
