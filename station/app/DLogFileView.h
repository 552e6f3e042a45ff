#pragma once
// The live log viewer: shows each log entry as it is written (never reads the log file).

#include "zel/ZelWindows.h"

#include <QDialog>

class DLogFileView : public QDialog, public ModelessDialogHelper {
    Q_OBJECT
public:
    static constexpr const char* kKind = "DLogFileView";

    explicit DLogFileView(QWidget* owner = nullptr);
    // Adds one log row (a CSV row: time, user, entry) at the end and scrolls it into view.
    void AddRow(const QString& row);
    FancyList* List() const { return list; }

private:
    FancyList* list;
};
