#pragma once
// The job entry window once the station shows it (null before): for a test that looks at the
// station's windows from inside its start-up.

#include "CHarlundQueltDlg.h"

#include <QApplication>

inline CHarlundQueltDlg* ShownJobEntryWindow() {
    CHarlundQueltDlg* window = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* entry = qobject_cast<CHarlundQueltDlg*>(widget); entry && entry->isVisible())
            window = entry;
    return window;
}
