#pragma once
// The live log viewer: shows the rows the station's log keeps of this run (AppLog::KeptRows, the
// newest AppLog::kKeptRows of them, after a first row naming the file that holds the older ones)
// and then each entry as it is written, the newest in view. It shows the log's own rows, holding
// no copy of them, and takes new ones in batches, at most one every kBatchInterval: an entry costs
// the same however many rows the viewer holds. It never reads the log file.

#include "zel/ZelWindows.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

class AppLog;
class LogRows;

class DLogFileView : public QDialog, public ModelessDialogHelper {
    Q_OBJECT
public:
    static constexpr const char* kKind = "DLogFileView";
    static constexpr int kBatchInterval = 200; // ms

    // Shows `log`, which outlives the viewer's being open (the viewer reads it only while shown).
    explicit DLogFileView(const AppLog& log, QWidget* owner = nullptr);
    // The log made rows (and may have let old ones go): they show with the next batch, once the
    // event loop runs.
    void LogGrew();
    FancyModelList* List() const { return list; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void TakeNewRows();

    LogRows* rows;
    FancyModelList* list;
    QTimer batch;
    QElapsedTimer sinceBatch;
    bool atNewest = true; // the list shows its last row
};
