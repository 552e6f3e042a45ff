/*
 * Remembers one window per kind, so tracking a second replaces the first without closing it.
 * ModelessDialogHelper makes a window non-modal and has it deleted on closing.
 */
#include "ZelWindows.h"

QWidget* ModelessDialogTracker::Find(const QString& kind) const {
    const auto it = windows.find(kind);
    return it == windows.end() ? nullptr : it->second.data();
}

void ModelessDialogTracker::Track(const QString& kind, QWidget* window) {
    windows[kind] = window;
}

void ModelessDialogTracker::CloseAll() {
    for (auto& [kind, window] : windows)
        if (window)
            window->close();
    windows.clear();
}

ModelessDialogHelper::ModelessDialogHelper(QWidget* self) {
    self->setAttribute(Qt::WA_DeleteOnClose);
    self->setWindowModality(Qt::NonModal);
}
