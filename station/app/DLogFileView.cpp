/*
 * Builds the log window around one three-column list, to which each CSV row is appended as it
 * arrives.
 */
#include "app/DLogFileView.h"

#include "zel/ZelText.h"

#include <QVBoxLayout>

DLogFileView::DLogFileView(QWidget* owner) : QDialog(owner), ModelessDialogHelper(this), list(new FancyList(this)) {
    setWindowTitle(QStringLiteral("QUELT - Log Data Stream"));
    setSizeGripEnabled(true);
    resize(810, 210);
    list->AddColumn(QStringLiteral("Time"), 0, 120);
    list->AddColumn(QStringLiteral("User"), 0, 60);
    // Wider than the window's 810, so a long entry is reached by scrolling sideways instead of
    // being cut short.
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
    // A row that yields no items adds no line.
    if (StringHelper::GetCSVItems(row, items) == 0)
        return;
    const int index = list->AddRow(items);
    list->EnsureVisible(index);
}
