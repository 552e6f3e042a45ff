#include "MeasureFixture.h"

#include "TestFiles.h"
#include "job/JobPaths.h"
#include "job/ScanJournal.h"
#include "log/AppLog.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace {

// The server folder is a network share that goes away in the middle of a scan and comes back:
// the local logs and files miss nothing, the share's log has a gap that its report names, and the
// loss and the return are each reported once.
class ShareOutageTest : public MeasureFixture {
protected:
    // Moves the share away after `awayAt` points and back after `backAt`.
    class Outage : public ScanObserver {
    public:
        Outage(QString share, int awayAt, int backAt)
            : share(std::move(share)), awayAt(awayAt), backAt(backAt) {}
        void PassStarted() override {}
        void PointReached(int) override {}
        void PointTaken(int) override {
            ++taken;
            if (taken == awayAt) {
                EXPECT_TRUE(QDir().rename(share, share + " away"));
            }
            if (taken == backAt) {
                EXPECT_TRUE(QDir().rename(share + " away", share));
            }
        }
        void PassCompleted() override {}

    private:
        QString share;
        int awayAt, backAt, taken = 0;
    };

    static QStringList Entries(const QStringList& rows) {
        QStringList entries;
        for (const QString& row : rows) {
            QStringList items;
            StringHelper::GetCSVItems(row, items);
            entries << items.value(2);
        }
        return entries;
    }
    static int CountStarting(const QStringList& entries, const QString& prefix) {
        return int(std::count_if(entries.begin(), entries.end(),
                                 [&](const QString& e) { return e.startsWith(prefix); }));
    }
};

TEST_F(ShareOutageTest, ACutShareLosesNothingLocallyAndTakesTheLogAgainWhenItReturns) {
    const QString share = dir.path() + "/share";
    ASSERT_TRUE(QDir().mkpath(share + "/Serial_Jobs"));
    const JobPaths paths(JobFields{root, share + "/", SimDemo::kPart, "S1", SimDemo::kTool});
    ASSERT_TRUE(QDir().mkpath(paths.backupSerialJobsFolder()));

    AppLog appLog(root);
    // Every entry looks at the files, so that the test needs no clock.
    appLog.SetIntervals(AppLog::Duration::zero(), AppLog::Duration::zero());
    appLog.SetDestinationProvider([&paths] {
        return AppLog::Destination{
            .user = "op", .recordFolders = paths.recordFolders(), .makeFolder = [&paths](const QString& f) {
                return paths.MakeFolderForWriting(f);
            }};
    });
    appLog.AddLogEntry("scan begins");

    ScanJournal journal(paths.backupRecordFolder() + paths.scanJournalName(JobPhase::Iml), JobPhase::Iml,
                        "Pre-Comp", &appLog);
    Outage outage(share, 10, 30);
    ScanRun run = ImlRun(&outage);
    run.log = &appLog;
    run.journal = &journal;
    ScanPass pass{points};
    ASSERT_EQ(pass.Run(run), ScanPass::Result::Finished);
    ASSERT_TRUE(pass.SaveFiles(paths, true, JobPaths::Today(), &appLog)) << "the share is back for the files";
    appLog.AddLogEntry("scan ends");

    // The local logs are whole: every row the log made, in order.
    const QStringList made = appLog.KeptRows();
    EXPECT_EQ(ReadLines(root + "log.csv"), made);
    EXPECT_EQ(ReadLines(paths.backupRecordFolder() + "log.csv"), made);
    const QStringList entries = Entries(made);
    EXPECT_EQ(CountStarting(entries, "Pt: "), points.GetSize()) << "each point's plan";
    EXPECT_EQ(CountStarting(entries, "Scan Point "), points.GetSize()) << "each point's measurement";
    EXPECT_EQ(CountStarting(entries, "A log cannot be written: " + paths.jobRecordFolder() + "log.csv"), 1);
    EXPECT_EQ(CountStarting(entries, "A log is written again: " + paths.jobRecordFolder() + "log.csv"), 1);
    EXPECT_EQ(CountStarting(entries, "A log "), 2) << "the local logs were never lost";

    // The share's log: the entries before the cut, a gap, then every later entry with the report
    // of the return among them.
    const QStringList shared = ReadLines(paths.jobRecordFolder() + "log.csv");
    const QStringList sharedEntries = Entries(shared);
    ASSERT_FALSE(shared.isEmpty());
    EXPECT_EQ(shared.first(), made.first());
    EXPECT_EQ(shared.last(), made.last());
    EXPECT_LT(shared.size(), made.size());
    EXPECT_EQ(CountStarting(sharedEntries, "A log cannot be written"), 0);
    EXPECT_EQ(CountStarting(sharedEntries, "A log is written again"), 1);
    // The share's log is the whole log less one run of rows: before the cut it took every entry,
    // after its return every entry, and the report of its return follows the first write it took
    // again, the lines of the point that was being measured when it came back.
    const qsizetype kept =
        std::mismatch(shared.begin(), shared.end(), made.begin(), made.end()).first - shared.begin();
    ASSERT_GT(kept, 0);
    EXPECT_EQ(shared.mid(kept), made.mid(made.size() - (shared.size() - kept)))
        << "after its return the share takes every entry";
    const qsizetype report =
        std::find_if(sharedEntries.begin(), sharedEntries.end(),
                     [](const QString& e) { return e.startsWith("A log is written again"); }) -
        sharedEntries.begin();
    ASSERT_EQ(report - kept, 2) << "one point's plan and measurement, then the report";
    const QString name = sharedEntries[kept].section(',', 0, 0).mid(4); // "Pt: NAME, Incidence..."
    EXPECT_TRUE(sharedEntries[kept].startsWith("Pt: " + name + ","));
    EXPECT_TRUE(sharedEntries[kept + 1].startsWith("Scan Point " + name + " -  SUCCEEDED"));
    EXPECT_FALSE(QFileInfo::exists(share + " away")) << "nothing made in its place";

    // The scan's files are whole in both folders, and the journal has every point.
    // The measurement file has a row a point; the observation file a heading too.
    const struct {
        QString local, shared;
        int rows;
    } files[] = {{paths.backupJobFolder(), paths.jobFolder(), points.GetSize()},
                 {paths.backupRecordFolder(), paths.jobRecordFolder(), points.GetSize() + 1}};
    const QString names[] = {paths.scanMeasurementName(true, JobPaths::Today()),
                             paths.scanObservationName(true, JobPaths::Today())};
    for (int i = 0; i < 2; ++i) {
        const QByteArray local = ReadBytes(files[i].local + names[i]);
        EXPECT_EQ(local.count('\n'), files[i].rows) << names[i].toStdString();
        EXPECT_EQ(local, ReadBytes(files[i].shared + names[i])) << names[i].toStdString();
    }
    EXPECT_EQ(int(ReadScanJournal(journal.Path()).points.size()), points.GetSize());
}

} // namespace
