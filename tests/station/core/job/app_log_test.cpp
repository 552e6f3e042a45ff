/*
 * Checks AppLog on its own: how entries become CSV rows, which files they reach, and what happens
 * when one of those files cannot be written. An entry goes to the main log in the data root and to
 * the record folders that the destination provider names at that moment, while a listener and the
 * kept rows see the same rows. Tests change the destination between entries and read the files
 * back. The last tests cover the limit on kept rows and the batches that hold back writing.
 */
#include "TestFiles.h"
#include "job/JobPaths.h"
#include "log/AppLog.h"
#include "zel/ZelText.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Parses each line back into its columns, so the tests compare texts without their CSV quoting.
QList<QStringList> Rows(const QString& path) {
    QList<QStringList> rows;
    for (const QString& line : ReadLines(path)) {
        QStringList items;
        StringHelper::GetCSVItems(line, items);
        rows << items;
    }
    return rows;
}

class AppLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = dir.path() + "/";
        log.SetDataRoot(root);
        // A fixed clock: times can be compared exactly, and every entry of a test carries the same
        // one.
        log.SetClock([] { return QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9)); });
        // Captures this, so a test that changes the destination member changes where the next
        // entry goes.
        log.SetDestinationProvider([this] { return destination; });
    }
    // Declared before log and so destroyed after it: the folder is still there while the log goes.
    QTemporaryDir dir;
    QString root;
    AppLog log;
    // User op1 and no record folders, the state in which no process runs.
    AppLog::Destination destination{"op1", {}};
};

TEST_F(AppLogTest, MultiLineEntryOnlyFirstRowCarriesTimeAndUser) {
    QStringList seen;
    log.SetListener([&](const QString& row) { seen << row; });
    log.AddLogEntries({"first, with comma", "second \"quoted\"", "third"});
    log.AddLogEntry("line a\r\nline b");
    // An empty list makes no row, not even one with time and user. The total is 3 + 2 + 0 = 5, and
    // the line break \r\n above counts as one split.
    log.AddLogEntries({});

    const auto rows = Rows(root + "log.csv");
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[0], QStringList({"2026-05-06 07:08:09", "op1", "first, with comma"}));
    EXPECT_EQ(rows[1], QStringList({"", "", "second \"quoted\""}));
    EXPECT_EQ(rows[2], QStringList({"", "", "third"}));
    EXPECT_EQ(rows[3], QStringList({"2026-05-06 07:08:09", "op1", "line a"}));
    EXPECT_EQ(rows[4], QStringList({"", "", "line b"}));
    EXPECT_EQ(seen, ReadLines(root + "log.csv")) << "the listener sees exactly the rows written";
}

TEST_F(AppLogTest, RecordLogsOnlyWhileAProcessRuns) {
    log.AddLogEntry("before");
    const QString backup = root + "QUELT_Backup/Serial_Jobs/P/S/QUELT/";
    const QString job = root + "Serial_Jobs/P/S/QUELT/";
    destination.recordFolders = {backup, job};
    log.AddLogEntry("during");
    destination.recordFolders.clear();
    log.AddLogEntry("after");

    // The main log takes all three entries, the record folders just the middle one.
    EXPECT_EQ(Rows(root + "log.csv").size(), 3);
    for (const QString& folder : {backup, job}) {
        const auto rows = Rows(folder + "log.csv");
        ASSERT_EQ(rows.size(), 1) << folder.toStdString();
        EXPECT_EQ(rows[0].value(2), "during");
    }
}

// Another job's folders, or another data root, take the entries from the next one on.
TEST_F(AppLogTest, EntriesFollowTheFoldersWhenTheJobOrTheDataRootChanges) {
    const QString first = root + "Serial_Jobs/P/S1/QUELT/", second = root + "Serial_Jobs/P/S2/QUELT/";
    destination.recordFolders = {first};
    log.AddLogEntry("job one");
    destination.recordFolders = {second};
    log.AddLogEntry("job two");
    QTemporaryDir otherRoot;
    // Given without a trailing slash; the log must still land inside the folder, as log.csv.
    log.SetDataRoot(otherRoot.path());
    log.AddLogEntry("other root");

    const auto column = [](const QList<QStringList>& rows) {
        QStringList entries;
        for (const QStringList& row : rows)
            entries << row.value(2);
        return entries;
    };
    EXPECT_EQ(column(Rows(first + "log.csv")), QStringList({"job one"}));
    // The record folder is independent of the data root, so "other root" still goes to job two's
    // log.
    EXPECT_EQ(column(Rows(second + "log.csv")), QStringList({"job two", "other root"}));
    EXPECT_EQ(column(Rows(root + "log.csv")), QStringList({"job one", "job two"}));
    EXPECT_EQ(column(Rows(otherRoot.path() + "/log.csv")), QStringList({"other root"}));
}

TEST_F(AppLogTest, AFailedLogDoesNotCostTheOthersTheirEntry) {
    // Files standing where the main log and the backup record folder should be: both fail.
    ASSERT_TRUE(QDir().mkpath(root + "log.csv"));
    // A plain file named blocked makes it impossible to create the folder blocked/QUELT below it.
    WriteFixture(root + "blocked", "x");
    const QString job = root + "job/QUELT/";
    destination.recordFolders = {root + "blocked/QUELT/", job};
    QStringList seen;
    log.SetListener([&](const QString& row) { seen << row; });
    log.AddLogEntry("kept");
    log.AddLogEntries({"kept 1", "kept 2"});
    const auto rows = Rows(job + "log.csv");
    // "kept", a report for each of the two failed logs, then "kept 1" and "kept 2". The working
    // log thus also tells which others have a gap.
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[0].value(2), "kept");
    EXPECT_TRUE(rows[1].value(2).startsWith("A log cannot be written: " + root + "log.csv"));
    EXPECT_TRUE(rows[2].value(2).startsWith("A log cannot be written: " + root + "blocked/QUELT/log.csv"));
    EXPECT_EQ(rows[4].value(2), "kept 2");
    EXPECT_EQ(seen.size(), 5) << "each loss is reported once, not at every entry";
}

// A log that failed is tried again only after the retry interval, and its return is reported with
// the time its gap began.
TEST_F(AppLogTest, AFailedLogIsTriedAgainAfterItsIntervalAndItsReturnIsReported) {
    const QString job = root + "job/QUELT/";
    WriteFixture(root + "job", "a file where the job folder belongs");
    destination.recordFolders = {job};
    // With an hour between tries, the second entry must skip the failed log even though the
    // obstacle is gone by then.
    log.SetIntervals(AppLog::Duration::zero(), std::chrono::hours(1));
    log.AddLogEntry("lost");
    ASSERT_TRUE(QFile::remove(root + "job"));
    log.AddLogEntry("not tried within the hour");
    EXPECT_FALSE(QFileInfo::exists(job + "log.csv"));

    // A retry interval of zero makes the very next entry try the log again.
    log.SetIntervals(AppLog::Duration::zero(), AppLog::Duration::zero());
    log.AddLogEntry("back");
    const auto rows = Rows(job + "log.csv");
    // The entries missed in between are not written afterwards; the report names the gap instead.
    // Its start and end are equal only because the clock stands still.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].value(2), "back");
    EXPECT_EQ(rows[1].value(2), "A log is written again: " + job +
                                    "log.csv.  It lacks the entries made from 2026-05-06 07:08:09 to "
                                    "2026-05-06 07:08:09; the other logs have them.");
    const auto main = Rows(root + "log.csv");
    // Three entries, the report of the failure and the report of the return.
    ASSERT_EQ(main.size(), 5);
    EXPECT_TRUE(main[1].value(2).startsWith("A log cannot be written: " + job +
                                            "log.csv (its folder cannot be reached)"));
}

TEST_F(AppLogTest, ARecordLogOnAMissingServerRootCreatesNothingThere) {
    const JobPaths paths({root, root + "unmounted share", "P", "S", "T", false});
    destination.recordFolders = paths.recordFolders();
    // Creating a record folder is left to this function, which lets the job's paths refuse one
    // below a missing server root. It holds its own copy of paths.
    destination.makeFolder = [paths](const QString& folder) { return paths.MakeFolderForWriting(folder); };
    log.AddLogEntry("during");
    log.AddLogEntries({"multi", "line"});
    EXPECT_EQ(Rows(paths.backupRecordFolder() + "log.csv").size(), 4)
        << "three rows and the report of the share";
    EXPECT_FALSE(QFileInfo::exists(root + "unmounted share"));
    EXPECT_EQ(Rows(root + "log.csv").size(), 4);
}

TEST(AppLog, NoDataRootWritesNoFile) {
    QTemporaryDir dir;
    const QString before = QDir::currentPath();
    // A log without a root might fall back to a relative log.csv, so the current folder is moved
    // to an empty one where such a file would be noticed.
    QDir::setCurrent(dir.path());
    AppLog log;
    log.AddLogEntry("nowhere");
    EXPECT_FALSE(QFile::exists(dir.filePath("log.csv")));
    // Restored before dir is destroyed, so the folder being removed is not the current one, and
    // later tests start from the usual place.
    QDir::setCurrent(before);
}

} // namespace

TEST(AppLog, KeepsTheRowsItWroteForAViewerOpenedLater) {
    QTemporaryDir dir;
    // Room for ten rows: the eleventh lets the oldest go (a tenth of the room at a time).
    AppLog log(dir.path(), 10);
    // One entry but three rows: the room is counted in rows, so these and the seven entries below
    // fill it exactly.
    log.AddLogEntries({"1", "2", "3"});
    for (int i = 4; i <= 10; ++i)
        log.AddLogEntry(QString::number(i));
    const auto entries = [&log] {
        QStringList texts;
        for (const QString& row : log.KeptRows()) {
            QStringList items;
            StringHelper::GetCSVItems(row, items);
            texts << items.value(2);
        }
        return texts;
    };
    EXPECT_EQ(entries(), (QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
    EXPECT_EQ(log.KeptRows(), ReadLines(dir.path() + "/log.csv")) << "kept as written";
    EXPECT_EQ(log.DroppedRows(), 0);
    log.AddLogEntry("11");
    // Eleven rows less the two oldest leave nine. The cut goes by rows, so it can fall inside an
    // entry: "3" stays without its first row, the one with time and user.
    EXPECT_EQ(entries(), (QStringList{"3", "4", "5", "6", "7", "8", "9", "10", "11"}));
    EXPECT_EQ(log.DroppedRows(), 2);
}

// A batch's entries reach the files together at its end, each still an entry with its time and
// user; the listener and the kept rows see each as it is made. Batches nest.
TEST(AppLog, ABatchIsWrittenAtItsOutermostEnd) {
    QTemporaryDir dir;
    AppLog log(dir.path());
    QStringList seen;
    log.SetListener([&](const QString& row) { seen << row; });
    {
        // The batch lasts as long as this object; its destructor ends it, hence the nested blocks.
        const LogBatch outer(&log);
        log.AddLogEntry("Point: A1, error = 0.001");
        {
            const LogBatch inner(&log);
            log.AddLogEntries({"Point: A2, error = 0.002", "second line"});
        }
        EXPECT_FALSE(QFileInfo::exists(dir.path() + "/log.csv")) << "the inner end writes nothing";
        // One row and then two: the listener has them all while the file does not exist yet.
        EXPECT_EQ(seen.size(), 3);
    }
    const QList<QStringList> rows = Rows(dir.path() + "/log.csv");
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].value(2), "Point: A1, error = 0.001");
    EXPECT_FALSE(rows[1].value(0).isEmpty()) << "an entry of its own";
    EXPECT_EQ(rows[2], QStringList({"", "", "second line"}));
    // Writing late changes neither the order nor the text of the rows.
    EXPECT_EQ(ReadLines(dir.path() + "/log.csv"), log.KeptRows());
    LogBatch none(nullptr); // a null sink: nothing to batch
}
