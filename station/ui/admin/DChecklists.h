#pragma once
// "Checklists": the four checklist texts, one item per line.

#include <QDialog>
#include <QStringList>

class MultiLineEdit;

class DChecklists : public QDialog {
    Q_OBJECT
public:
    // The lists are the caller's copies; after "OK" they hold the edited lines.
    DChecklists(const QStringList& preIml, const QStringList& preTool, const QStringList& postIml,
                const QStringList& postTool, QWidget* parent = nullptr);

    QStringList preIml, preTool, postIml, postTool;

    MultiLineEdit* preImlEdit;   // "preImlEdit"
    MultiLineEdit* preToolEdit;  // "preToolEdit"
    MultiLineEdit* postImlEdit;  // "postImlEdit"
    MultiLineEdit* postToolEdit; // "postToolEdit"

private:
    void OnOK();
};
