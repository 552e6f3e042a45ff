/*
 * Edits four lists of lines in one dialog and gives them back through its public list members. The
 * constructor copies the caller's lists into those members and fills the four edits from them.
 * OnOK reads the edits into temporaries, checks their lengths and replaces the members only when
 * all four fit.
 */
#include "admin/DChecklists.h"

#include "settings/QueltSettings.h"
#include "widgets/DialogButtons.h"

#include "zel/ZelWindows.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The same name serves as object name and as name of the public pointer, so an edit can be found
// either way.
MultiLineEdit* ChecklistEdit(QWidget* parent, const QString& name, const QStringList& lines) {
    auto* edit = new MultiLineEdit(parent);
    edit->setObjectName(name);
    edit->SetStyles();
    edit->SetText(lines);
    return edit;
}

// One group ("Pre-Comp" or "Post-Comp") with its "IML" and "Tool" texts side by side.
QGroupBox* Group(QWidget* parent, const QString& title, MultiLineEdit* iml, MultiLineEdit* tool) {
    auto* box = new QGroupBox(title, parent);
    auto* grid = new QGridLayout(box);
    grid->addWidget(new QLabel(QStringLiteral("IML"), box), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Tool"), box), 0, 1);
    grid->addWidget(iml, 1, 0);
    grid->addWidget(tool, 1, 1);
    return box;
}
} // namespace

// The members are initialised before the body runs, and the edits are filled from the members, not
// from the parameters.
DChecklists::DChecklists(const QStringList& preImlLines, const QStringList& preToolLines,
                         const QStringList& postImlLines, const QStringList& postToolLines, QWidget* parent)
    : QDialog(parent), preIml(preImlLines), preTool(preToolLines), postIml(postImlLines),
      postTool(postToolLines) {
    setWindowTitle(QStringLiteral("Checklists"));
    preImlEdit = ChecklistEdit(this, QStringLiteral("preImlEdit"), preIml);
    preToolEdit = ChecklistEdit(this, QStringLiteral("preToolEdit"), preTool);
    postImlEdit = ChecklistEdit(this, QStringLiteral("postImlEdit"), postIml);
    postToolEdit = ChecklistEdit(this, QStringLiteral("postToolEdit"), postTool);

    auto* buttons = OkCancelRow(this, [this] { OnOK(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Group(this, QStringLiteral("Pre-Comp"), preImlEdit, preToolEdit));
    layout->addWidget(Group(this, QStringLiteral("Post-Comp"), postImlEdit, postToolEdit));
    layout->addLayout(buttons);
    resize(760, 560);
}

// All or nothing: if the third list is too long, the first two have already been read but no
// member has changed. The dialog stays open with the typed text still in the edits.
void DChecklists::OnOK() {
    QStringList edited[4];
    const MultiLineEdit* edits[4] = {preImlEdit, preToolEdit, postImlEdit, postToolEdit};
    for (int i = 0; i < 4; ++i) {
        // A list of exactly kMaxChecklistLines lines passes. The first list beyond it ends the
        // loop, so one message appears per press of "OK" even if several lists are too long.
        edits[i]->GetText(edited[i]);
        // The settings file holds no longer checklist: it would be written but never read back.
        if (edited[i].size() > QueltSettings::kMaxChecklistLines) {
            ModalRunner::Instance().MessageBox(
                QStringLiteral("A checklist can hold at most %1 lines; this one has %2.")
                    .arg(QueltSettings::kMaxChecklistLines)
                    .arg(edited[i].size()),
                QMessageBox::Ok, QMessageBox::Warning);
            return;
        }
    }
    // The indexes follow the order of the edits array above; change both together.
    preIml = edited[0];
    preTool = edited[1];
    postIml = edited[2];
    postTool = edited[3];
    accept();
}
