/*
 * Runs a checklist that the operator signs line by line. LoadData builds the items, Start clears
 * their marks and shows them, and each Check Off goes through SignOff for the selected row. When
 * no unsigned item is left, the step logs completion and moves the window on. Row numbers and item
 * indexes are the same throughout, and the code relies on that.
 */
#include "process/ProcCheckList.h"

#include "process/ActionWrapper.h"
#include "process/DMain.h"
#include "process/MainList.h"
#include "settings/QueltSettings.h"
#include "widgets/DSignoff.h"
#include "zel/ZelRuntime.h"
#include "zel/ZelText.h"
#include "zel/ZelWindows.h"

#include <QDateTime>

ProcCheckList::ProcCheckList(ActionWrapper& context) : ProcStep(context) {
    // An instruction is a sentence of any length: it wraps rather than hide the Status column.
    AddColumn(QStringLiteral("Instruction"), 0, 350, true);
    AddColumn(QStringLiteral("Status"), 0, 50);
}

bool ProcCheckList::LoadData(QStringList&) {
    // Emptied first, so loading again replaces the instructions instead of adding to them.
    items.DeleteAll();
    QStringList lines;
    if (reValueStep) {
        lines = {QStringLiteral("Verify part is removed."),
                 QStringLiteral("Install T1 bracket and tooling balls."),
                 QStringLiteral("Install T2 bracket and tooling balls."),
                 QStringLiteral("Install reference tooling balls.")};
    } else {
        const QueltSettings& s = *context.settings;
        if (context.postComp)
            lines = imlPhase ? s.checklistPostIml : s.checklistPostTool;
        else
            lines = imlPhase ? s.checklistPreIml : s.checklistPreTool;
    }
    for (const QString& line : lines) {
        auto* item = new CheckItem;
        item->text = line;
        items.Add(item);
    }
    return true;
}

bool ProcCheckList::Start() {
    // Signatures do not carry over: a step started again has to be signed from the first line.
    for (CheckItem* item : items)
        if (item)
            item->checked = false;
    if (DMain* window = Window()) {
        FillList(*window->mainList);
        window->mainList->SelectRow(0);
        window->mainList->EnsureVisible(0);
    }
    ProcessWaitingMessages();
    return true;
}

void ProcCheckList::FillList(MainList& list) {
    list.SetRedraw(false);
    // Read before the rows are deleted, so that the same row can be selected again after the
    // refill.
    const int selected = list.GetSelectedRow();
    list.DeleteAllItems();
    for (int i = 0; i < items.GetSize(); ++i) {
        const CheckItem* item = items.GetAt(i);
        // A null item still gets a row, with empty text, because skipping it would shift every
        // later row against its item.
        const int row = list.AddRow({item ? item->text : QString(),
                                     item && item->checked ? QStringLiteral("DONE") : QStringLiteral(" ? ")});
        list.topLevelItem(row)->setData(0, Qt::UserRole, i);
    }
    list.SelectRow(selected);
    list.SetRedraw(true);
}

bool ProcCheckList::GetAction1Caption(QString& caption) {
    caption = QStringLiteral("Check Off");
    return true;
}

bool ProcCheckList::AllChecked() const {
    for (const CheckItem* item : items)
        if (item && !item->checked)
            return false;
    return true;
}

void ProcCheckList::OnAction(int action) {
    if (action != 1)
        return;
    DMain* window = Window();
    if (!window)
        return;
    const int row = window->mainList->GetSelectedRow();
    if (row >= 0 && row < items.GetSize() && items.GetAt(row))
        SignOff(row);
    // Null items do not count, and an empty checklist is complete at once, so the first Check Off
    // on it moves on.
    if (!AllChecked())
        return;
    context.AddLogEntry(QStringLiteral("**Checklist completed"));
    window->NextStep();
}

void ProcCheckList::SignOff(int row) {
    DMain* window = Window();
    CheckItem* item = items.GetAt(row);
    // The time is taken before the dialog opens. Passing both texts to one arg call keeps a "%2"
    // inside a user name from being replaced.
    const QString signOff =
        QStringLiteral("Completed by '%1' and signed at %2")
            .arg(context.userName, StringHelper::GetStringFromCTime(QDateTime::currentDateTime()));
    DSignoff dialog(item->text, signOff, window);
    if (ModalRunner::Instance().RunModal(dialog) == QDialog::Accepted) {
        item->checked = true;
        context.AddLogEntry(QStringLiteral("Checked Off: %1").arg(item->text));
        // The selection moves before FillList, which keeps whatever row it finds selected: signing
        // row 1 of 4 leaves row 2 selected. On the last row it stays put.
        if (row + 1 < window->mainList->GetItemCount()) {
            window->mainList->SelectRow(row + 1);
            window->mainList->EnsureVisible(row + 1);
            ProcessWaitingMessages();
        }
    }
    FillList(*window->mainList);
}
