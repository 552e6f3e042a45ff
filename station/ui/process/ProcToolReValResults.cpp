/*
 * Registers the revaluation measurements to the part as the step starts, then lists the outcome
 * and waits for the operator's choice. The results and the two ball lists live in the context's
 * ToolReValue, so the list can be rebuilt from there at each fill.
 */
#include "process/ProcToolReValResults.h"

#include "process/ActionWrapper.h"
#include "process/DMain.h"
#include "process/MainList.h"
#include "process/ToolReValue.h"
#include "zel/ZelRuntime.h"

#include <utility>

bool ProcToolReValResults::Start() {
    if (context.toolReValue->RegisterToPart()) {
        // The results to show come from the registration just done, so the list is filled again
        // here.
        if (DMain* window = Window())
            FillList(*window->mainList);
        return true;
    }
    if (DMain* window = Window())
        window->NextStep();
    return false;
}

void ProcToolReValResults::FillList(MainList& list) {
    list.SetRedraw(false);
    // Read before the rows are deleted, and selected again by number once the new rows are in.
    const int selected = list.GetSelectedRow();
    list.DeleteAllItems();
    const QStringList& lines = context.toolReValue->results.Lines();
    for (int i = 0; i < lines.size(); ++i) {
        QStringList items;
        if (StringHelper::GetCSVItems(lines[i], items) < 2)
            continue;
        const int row = list.AddRow({items[1], items[0]});
        list.topLevelItem(row)->setData(0, Qt::UserRole, row);
    }
    // Balls "Apply new TB" would leave as they are, so that a partial revaluation is seen before it
    // is applied.
    const QString notRevalued = QStringLiteral("not revalued: keeps its nominal");
    const QString notDefined = QStringLiteral("not in the tool definition: not added");
    for (const auto& [names, value] : {std::pair{&context.toolReValue->notRevalued, &notRevalued},
                                       std::pair{&context.toolReValue->notDefined, &notDefined}})
        for (const QString& name : *names) {
            const int row = list.AddRow({name, *value});
            list.topLevelItem(row)->setData(0, Qt::UserRole, row);
        }
    list.SelectRow(selected);
    list.SetRedraw(true);
}

void ProcToolReValResults::OnAction(int action) {
    if (action != 1 && action != 3)
        return;
    // Testing the action first keeps "Cancel" from applying anything. Both actions then move the
    // window on.
    if (action == 1 && context.toolReValue->ApplyReValuedBalls())
        context.ShowMessage(ZELLang(QStringLiteral("Data committed successfully!")));
    if (DMain* window = Window())
        window->NextStep();
}

bool ProcToolReValResults::GetAction1Caption(QString& caption) {
    caption = QStringLiteral("Apply new TB");
    return true;
}

bool ProcToolReValResults::GetAction3Caption(QString& caption) {
    caption = QStringLiteral("Cancel");
    return true;
}
