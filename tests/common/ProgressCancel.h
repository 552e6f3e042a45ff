#pragma once
// The operator's Cancel on a progress window: finds the visible progress window (by its title when
// one is given) and clicks its Cancel button, as a person would; and the windows shown only past
// the notice time brought forward for small tests.

#include "zel/ZelRuntime.h"

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>

// While this lives, the progress windows that wait for the notice time (DeferredProgress) open at
// their work's first report: a few hundred points then meet the window a real part's size shows.
class ProgressWindowsAtOnce {
public:
    ProgressWindowsAtOnce() : before(DeferredProgress::NoticeSeconds()) {
        DeferredProgress::SetNoticeSeconds(0);
    }
    ~ProgressWindowsAtOnce() { DeferredProgress::SetNoticeSeconds(before); }
    ProgressWindowsAtOnce(const ProgressWindowsAtOnce&) = delete;
    ProgressWindowsAtOnce& operator=(const ProgressWindowsAtOnce&) = delete;

private:
    double before;
};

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
