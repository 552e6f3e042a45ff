#include "widgets/DLogFileView.h"

#include "log/AppLog.h"
#include "zel/ZelText.h"

#include <QAbstractTableModel>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

// The log's kept rows as the viewer's rows, each read from the log and split into Time, User and
// Entry when it is shown.
// A row keeps its place in the log (its number since start-up) until the viewer takes the log's
// changes, so the rows on screen stay as they are between two batches; one the log let go
// meanwhile shows empty until then.
class LogRows : public QAbstractTableModel {
public:
    LogRows(const AppLog& log, QObject* parent)
        : QAbstractTableModel(parent), log(log), first(log.DroppedRows()), count(log.KeptRowCount()),
          naming(first > 0), logPath(log.MainLogPath()) {}

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(count) + (naming ? 1 : 0);
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 3; }

    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        if (naming && index.row() == 0)
            return index.column() == 2 ? QStringLiteral("(%1 earlier rows are in %2)").arg(first).arg(logPath)
                                       : QString();
        return Cells(first + index.row() - (naming ? 1 : 0)).value(index.column());
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || section < 0 || section >= 3)
            return {};
        static const QString captions[] = {QStringLiteral("Time"), QStringLiteral("User"),
                                           QStringLiteral("Entry")};
        if (role == Qt::DisplayRole)
            return captions[section];
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap);
        return {};
    }

    // Takes the rows the log let go and the ones it made since the last time.
    void TakeChanges() {
        const qint64 dropped = log.DroppedRows();
        if (dropped > first) {
            const qint64 gone = std::min(dropped - first, count);
            const int top = naming ? 1 : 0;
            if (gone > 0) {
                beginRemoveRows({}, top, top + int(gone) - 1);
                count -= gone;
                first += gone;
                endRemoveRows();
            }
            first = dropped; // with rows let go before they were shown
            logPath = log.MainLogPath();
            if (naming) {
                emit dataChanged(index(0, 2), index(0, 2), {Qt::DisplayRole});
            } else {
                beginInsertRows({}, 0, 0);
                naming = true;
                endInsertRows();
            }
        }
        const qint64 kept = log.KeptRowCount();
        if (kept > count) {
            const int top = naming ? 1 : 0;
            beginInsertRows({}, top + int(count), top + int(kept) - 1);
            count = kept;
            endInsertRows();
        }
    }

private:
    // The items of the row made `number`-th since start-up; none once the log let it go.
    const QStringList& Cells(qint64 number) const {
        static const QStringList none;
        const qint64 at = number - log.DroppedRows();
        if (at < 0 || at >= log.KeptRowCount())
            return none;
        if (number != cachedNumber) {
            // The three columns of a row are asked for one after the other: it is read once.
            StringHelper::GetCSVItems(log.KeptRow(at), cachedCells);
            cachedNumber = number;
        }
        return cachedCells;
    }

    const AppLog& log;
    qint64 first; // the number of the first log row shown: the rows let go before it
    qint64 count; // log rows shown
    bool naming;  // the first row names the file with the rows let go
    QString logPath;
    mutable qint64 cachedNumber = -1;
    mutable QStringList cachedCells;
};

DLogFileView::DLogFileView(const AppLog& log, QWidget* owner)
    : QDialog(owner), ModelessDialogHelper(this), rows(new LogRows(log, this)),
      list(new FancyModelList(this)) {
    setWindowTitle(QStringLiteral("QUELT - Log Data Stream"));
    setSizeGripEnabled(true);
    resize(810, 210);
    list->SetModel(rows, {120, 60, 1500});
    list->setAlternatingRowColors(false);
    list->SetGridLines(true);
    // The layout keeps the list's margins as the window is resized.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(list);
    new PersistentWnd(this, QStringLiteral("DLogFileView"));
    batch.setSingleShot(true);
    connect(&batch, &QTimer::timeout, this, &DLogFileView::TakeNewRows);
    sinceBatch.start();
    // The newest row stays in view while the window and its scroll bars settle after a batch.
    QScrollBar* bar = list->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this,
            [this, bar](int value) { atNewest = value == bar->maximum(); });
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        if (atNewest)
            bar->setValue(maximum);
    });
}

void DLogFileView::LogGrew() {
    // A burst of entries waits for one batch; after a quiet spell the next shows at once.
    if (!isVisible() || batch.isActive())
        return;
    batch.start(int(std::max<qint64>(0, kBatchInterval - sinceBatch.elapsed())));
}

void DLogFileView::TakeNewRows() {
    // A viewer closed since the batch was due may outlive the log until it is deleted.
    if (!isVisible())
        return;
    rows->TakeChanges();
    list->EnsureVisible(list->GetItemCount() - 1);
    sinceBatch.restart();
}

void DLogFileView::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The remembered window size is restored on this first show: the newest row is brought into
    // view once the list has its size, with what was logged while the viewer was hidden.
    QTimer::singleShot(0, this, [this] { TakeNewRows(); });
}

void DLogFileView::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // Closed, it is deleted later, maybe after the log: it reads the log no more.
    batch.stop();
}
