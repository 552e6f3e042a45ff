// The live log viewer on the station's log: a burst of entries shows whole and in order, in one
// batch once the event loop runs, the newest in view; the viewer holds the rows the log keeps after
// a first row naming the file with the older ones, and a reopened viewer shows the same at once.
#include "log/AppLog.h"
#include "process/ActionWrapper.h"
#include "widgets/DLogFileView.h"

#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The viewer's column of each row.
QStringList Column(const FancyModelList& list, int column) {
    QStringList texts;
    for (int row = 0; row < list.GetItemCount(); ++row)
        texts << list.GetItemText(row, column);
    return texts;
}

// The last row shows whole between the top and the bottom of the list.
bool NewestInView(const FancyModelList& list) {
    const QRect row = list.visualRect(list.model()->index(list.GetItemCount() - 1, 0));
    return row.isValid() && row.top() >= 0 && row.bottom() <= list.viewport()->height();
}

bool ShowsLast(const DLogFileView& viewer, const QString& entry) {
    const FancyModelList& list = *viewer.List();
    return QTest::qWaitFor([&] {
        return list.GetItemCount() > 0 && list.GetItemText(list.GetItemCount() - 1, 2) == entry &&
               NewestInView(list);
    });
}

DLogFileView* Viewer(ActionWrapper& context) {
    return qobject_cast<DLogFileView*>(context.dialogTracker.Find(DLogFileView::kKind));
}

} // namespace

TEST(LogViewer, ABurstOfEntriesShowsWholeAndInOrderInOneBatchWithTheNewestInView) {
    QTemporaryDir dir;
    ActionWrapper context(dir.path() + "/");
    context.userName = "Ann";
    context.OpenLogViewer();
    DLogFileView* viewer = Viewer(context);
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer));
    QCoreApplication::processEvents();
    FancyModelList& list = *viewer->List();
    EXPECT_EQ(viewer->windowTitle(), "QUELT - Log Data Stream");
    EXPECT_EQ(QStringList({list.model()->headerData(0, Qt::Horizontal).toString(),
                           list.model()->headerData(1, Qt::Horizontal).toString(),
                           list.model()->headerData(2, Qt::Horizontal).toString()}),
              QStringList({"Time", "User", "Entry"}));
    int insertions = 0;
    QObject::connect(list.model(), &QAbstractItemModel::rowsInserted, [&] { ++insertions; });

    // Lines of one entry after the first have no time and no user.
    QStringList entries, users;
    for (int i = 0; i < 300; ++i) {
        const QString entry = QStringLiteral("entry %1, with a comma and \"quotes\"").arg(i);
        if (i % 50 == 0) {
            context.AddLogEntries({entry, "  its second line", "  its third line"});
            entries << entry << "  its second line"
                    << "  its third line";
            users << "Ann"
                  << ""
                  << "";
        } else {
            context.AddLogEntry(entry);
            entries << entry;
            users << "Ann";
        }
    }
    // Late and long: the Entry column widens to it.
    const QString longEntry =
        QStringLiteral("the last entry of the burst, longer than all before it ").repeated(6);
    context.AddLogEntry(longEntry);
    entries << longEntry;
    users << "Ann";
    EXPECT_EQ(list.GetItemCount(), 0) << "the rows wait for the event loop";

    ASSERT_TRUE(ShowsLast(*viewer, longEntry)) << list.GetItemCount() << " rows";
    EXPECT_EQ(insertions, 1) << "the burst comes in one insertion";
    EXPECT_EQ(Column(list, 2), entries);
    EXPECT_EQ(Column(list, 1), users);
    const QStringList times = Column(list, 0);
    for (int row = 0; row < times.size(); ++row)
        EXPECT_EQ(times[row].isEmpty(), users[row].isEmpty()) << row;
    const int margin = list.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1;
    EXPECT_GE(list.columnWidth(2), list.fontMetrics().horizontalAdvance(longEntry.trimmed()) + 2 * margin);

    // Hidden, the viewer takes nothing; shown again, it takes what came meanwhile.
    viewer->hide();
    context.AddLogEntry("while the viewer was hidden");
    QTest::qWait(DLogFileView::kBatchInterval * 2);
    EXPECT_EQ(list.GetItemCount(), entries.size());
    viewer->show();
    EXPECT_TRUE(ShowsLast(*viewer, "while the viewer was hidden"));
    EXPECT_EQ(list.GetItemCount(), entries.size() + 1);
}

TEST(LogViewer, HoldsTheRowsTheLogKeepsAfterARowNamingTheFileWithTheOlderOnes) {
    QTemporaryDir dir;
    AppLog log(dir.path() + "/", 50);
    QPointer<DLogFileView> viewer = new DLogFileView(log);
    // As the station hooks it up: every row the log makes tells the open viewer.
    log.SetListener([&](const QString&) {
        if (viewer)
            viewer->LogGrew();
    });
    viewer->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer));

    // The entries' texts the viewer should show after a naming row, once `logged` were made.
    const auto expected = [&](int logged) {
        QStringList rows;
        if (log.DroppedRows() > 0)
            rows << QStringLiteral("(%1 earlier rows are in %2)")
                        .arg(log.DroppedRows())
                        .arg(log.MainLogPath());
        for (qint64 i = log.DroppedRows(); i < logged; ++i)
            rows << QStringLiteral("entry %1").arg(i);
        return rows;
    };
    int logged = 0;
    for (const int burst : {40, 30, 7, 200}) {
        for (int i = 0; i < burst; ++i)
            log.AddLogEntry(QStringLiteral("entry %1").arg(logged++));
        ASSERT_TRUE(ShowsLast(*viewer, QStringLiteral("entry %1").arg(logged - 1))) << logged;
        EXPECT_LE(viewer->List()->GetItemCount(), 50 + 1) << logged;
        EXPECT_EQ(Column(*viewer->List(), 2), expected(logged)) << logged;
    }
    ASSERT_GT(log.DroppedRows(), 0);

    // Opened again, a viewer shows the same rows before any event runs.
    const QStringList shown = Column(*viewer->List(), 2);
    viewer->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(viewer.isNull());
    viewer = new DLogFileView(log);
    EXPECT_EQ(Column(*viewer->List(), 2), shown);
    viewer->show();
    EXPECT_TRUE(ShowsLast(*viewer, QStringLiteral("entry %1").arg(logged - 1)));
    delete viewer;
}
