#pragma once
// The operator's Cancel on a progress window: finds the visible progress window (by its title when
// one is given) and clicks its Cancel button, as a person would.

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>

// The progress window on screen now, with `title` when it is not empty; null when there is none.
inline QProgressDialog* VisibleProgressWindow(const QString& title = QString()) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QProgressDialog*>(w);
            d && d->isVisible() && (title.isEmpty() || d->windowTitle() == title))
            return d;
    return nullptr;
}

// Clicks "Cancel" on that window; false when there is no such window or button.
inline bool ClickProgressCancel(const QString& title = QString()) {
    QProgressDialog* dialog = VisibleProgressWindow(title);
    if (!dialog)
        return false;
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->isVisible() && button->text().remove('&') == QStringLiteral("Cancel")) {
            button->click();
            return true;
        }
    return false;
}
