#include "widgets/DLogFileView.h"

#include "zel/ZelText.h"

#include <QTimer>
#include <QVBoxLayout>

DLogFileView::DLogFileView(QWidget* owner)
    : QDialog(owner), ModelessDialogHelper(this), list(new FancyList(this)) {
    setWindowTitle(QStringLiteral("QUELT - Log Data Stream"));
    setSizeGripEnabled(true);
    resize(810, 210);
    list->AddColumn(QStringLiteral("Time"), 0, 120);
    list->AddColumn(QStringLiteral("User"), 0, 60);
    list->AddColumn(QStringLiteral("Entry"), 0, 1500);
    list->setAlternatingRowColors(false);
    list->SetGridLines(true);
    // The layout keeps the list's margins as the window is resized.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(list);
    new PersistentWnd(this, QStringLiteral("DLogFileView"));
}

void DLogFileView::AddRow(const QString& row) {
    QStringList items;
    if (StringHelper::GetCSVItems(row, items) == 0)
        return;
    const int index = list->AddRow(items);
    list->EnsureVisible(index);
}

void DLogFileView::AddEarlierRows(const QStringList& rows, qint64 dropped, const QString& logPath) {
    QList<QTreeWidgetItem*> items;
    items.reserve(rows.size() + 1);
    if (dropped > 0)
        items << new QTreeWidgetItem(QStringList{
            QString(), QString(), QStringLiteral("(%1 earlier rows are in %2)").arg(dropped).arg(logPath)});
    QStringList cells;
    for (const QString& row : rows)
        if (StringHelper::GetCSVItems(row, cells) > 0)
            items << new QTreeWidgetItem(cells);
    // One insertion for them all: the list fits its columns once, not once a row.
    list->addTopLevelItems(items);
    list->EnsureVisible(list->GetItemCount() - 1);
}

void DLogFileView::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The remembered window size is restored on this first show: the newest row is brought into
    // view once the list has its size.
    QTimer::singleShot(0, this, [this] { list->EnsureVisible(list->GetItemCount() - 1); });
}
