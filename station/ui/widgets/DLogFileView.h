#pragma once
// The live log viewer: shows the log of the running station, from the rows the log kept since
// start-up (given when the viewer opens) and then each entry as it is written, the newest in view.
// It never reads the log file.

#include "zel/ZelWindows.h"

#include <QDialog>

class DLogFileView : public QDialog, public ModelessDialogHelper {
    Q_OBJECT
public:
    static constexpr const char* kKind = "DLogFileView";

    explicit DLogFileView(QWidget* owner = nullptr);
    // Adds one log row (a CSV row: time, user, entry) at the end and scrolls it into view.
    void AddRow(const QString& row);
    // Fills an empty viewer with the rows logged before it opened; `dropped` older rows are only
    // in the file at `logPath`, which a first row then says.
    void AddEarlierRows(const QStringList& rows, qint64 dropped, const QString& logPath);
    FancyList* List() const { return list; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    FancyList* list;
};
