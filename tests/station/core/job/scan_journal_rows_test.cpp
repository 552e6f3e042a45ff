#include "job/ScanJournal.h"
#include "log/LogSink.h"
#include "points/ScanPoint.h"
#include "points/ScanPointList.h"

#include "points/LocPoint.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Despite its name this sink keeps what it is given, so a test can check for silence as well as
// for an exact number of messages.
class NoLog : public LogSink {
public:
    void AddLogEntry(const QString& text) override { entries << text; }
    // Appends the lines one by one: an entry of two lines would raise the size by two.
    void AddLogEntries(const QStringList& lines) override { entries << lines; }
    QStringList entries;
};

std::unique_ptr<ScanPoint> Measured(const QString& name, double error) {
    auto point = std::make_unique<ScanPoint>();
    ScanPoint& p = *point;
    p.name = name;
    p.status = true;
    p.error = error;
    // 1/3 has no finite decimal form, so the exact comparison after reading back holds only if the
    // row carries enough digits to restore the double.
    p.measured = {1.0 / 3.0, 2.0, 3.0};
    p.reading = {100.0, 1.5, -0.25};
    p.serialNumber = "SN, 7"; // a comma the row must quote
    p.quality = 97.5;
    p.time = QDateTime::fromString("2026-12-17T10:42:05.123", Qt::ISODateWithMs);
    return point;
}

void Append(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // ASSERT_TRUE leaves only this helper: when the open fails the test is marked failed, but the
    // caller runs on. Append mode creates the file if it is missing, which the foreign file test
    // relies on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Append));
    file.write(bytes);
}

// What a journal reads back after what a crash or a changed scan leaves in it.
TEST(ScanJournalRows, WhatAJournalHoldsAfterCrashesRestartsAndDamage) {
    struct Case {
        const char* what;
        QByteArray tail; // appended after A1, A2 under one locate
        int points, unread;
    };
    const std::vector<Case> cases{
        {"nothing more", "", 2, 0},
        {"a row cut short by a crash", "scan,A3,1,2", 2, 1},
        {"a row that does not read", "scan,A3,x,y,z\r\n", 2, 1},
        {"an unknown kind", "flag,A3\r\n", 2, 1},
        {"a restart voids the earlier points", "restart,2026-12-17T10:43:00.000\r\n", 0, 0},
    };
    // Turned about all three axes, with a different offset on each, so the lastLocate checks
    // cannot pass on an identity or a swapped offset.
    const Transform locate = Transform::FromEulerXYZ(1.0, 2.0, 3.0, Vector(10.0, 20.0, 30.0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath("journal.txt");
        NoLog log;
        {
            ScanJournal journal(path, JobPhase::Tool, "Post-Comp", &log);
            journal.Scan(*Measured("A1", 0.001), locate, 40);
            journal.Scan(*Measured("A2", -1.0 / 7.0), locate, 40);
        }
        Append(path, c.tail);
        const JournalContents read = ReadScanJournal(path);
        ASSERT_TRUE(read.read);
        EXPECT_EQ(read.phase, JobPhase::Tool);
        // The restart case must pass these checks too: it drops the points, but not the phase, the
        // total or the locate count.
        EXPECT_EQ(read.total, 40);
        EXPECT_EQ(read.locates, 1) << "one locate row for the points taken under one transform";
        EXPECT_EQ(int(read.points.size()), c.points);
        EXPECT_EQ(read.unreadRows, c.unread);
        // Only the writer was given the log; damaged rows are reported through unreadRows.
        EXPECT_TRUE(log.entries.isEmpty());
        if (c.points == 2) {
            EXPECT_EQ(read.points.at("A2").error, -1.0 / 7.0);
            EXPECT_EQ(read.points.at("A1").measured.x, 1.0 / 3.0);
            EXPECT_EQ(read.points.at("A1").serialNumber, "SN, 7");
            EXPECT_EQ(read.lastLocate.GetTranslation().y, 20.0);
            EXPECT_EQ(read.lastLocate.Rotation(0, 1), locate.Rotation(0, 1));
        }
    }
}

TEST(ScanJournalRows, AFileThatIsNoJournalIsNotRead) {
    QTemporaryDir dir;
    const QString path = dir.filePath("other.txt");
    // The second line starts like a scan row, yet a foreign first line makes the whole file no
    // journal.
    Append(path, "QUELT_P_S_P1,1,2,3\r\nscan,A1\r\n");
    EXPECT_FALSE(ReadScanJournal(path).read);
    EXPECT_FALSE(ReadScanJournal(dir.filePath("missing.txt")).read);
}

// The drive file decides which points a continued scan has: a journal point it no longer holds is
// counted, never added.
TEST(ScanJournalRows, OnlyTheDriveFilesPointsAreTakenUp) {
    QTemporaryDir dir;
    const QString path = dir.filePath("journal.txt");
    {
        ScanJournal journal(path, JobPhase::Iml, "Pre-Comp", nullptr);
        journal.Scan(*Measured("A1", 0.002), Transform(), 3);
        journal.Scan(*Measured("Z9", 0.003), Transform(), 3);
    }
    ScanPointList drive;
    for (const char* name : {"A1", "A2"}) {
        auto* point = new ScanPoint;
        point->name = name;
        drive.Add(point);
    }
    int unknown = 0;
    // The journal holds A1 and Z9, the drive list A1 and A2. A1 is taken up and gives the 1
    // returned, Z9 is counted in unknown, and A2 stays unmeasured.
    EXPECT_EQ(TakeJournalInto(ReadScanJournal(path), drive, &unknown), 1);
    EXPECT_EQ(unknown, 1);
    EXPECT_TRUE(drive.GetAt(0)->status);
    EXPECT_EQ(drive.GetAt(0)->error, 0.002);
    EXPECT_FALSE(drive.GetAt(1)->status);
}

// Every row is in the file at once; the disk is synced at once only when the last sync is older
// than the interval, and what is left is synced by Close.
TEST(ScanJournalRows, EachRowIsWrittenAtOnceAndSyncedAtMostOncePerInterval) {
    QTemporaryDir dir;
    NoLog log;
    const QString path = dir.filePath("journal.txt");
    ScanJournal journal(path, JobPhase::Iml, "Pre-Comp", &log);
    journal.SetSyncInterval(std::chrono::hours(1));
    for (const char* name : {"A1", "A2", "A3"})
        journal.Scan(*Measured(name, 0.001), Transform(), 3);
    EXPECT_EQ(ReadScanJournal(path).points.size(), 3u); // before any further sync or close
    EXPECT_EQ(journal.Syncs(), 1);                      // the first row: no sync before it
    EXPECT_TRUE(journal.HasUnsyncedRows());
    journal.Close();
    EXPECT_EQ(journal.Syncs(), 2);
    EXPECT_FALSE(journal.HasUnsyncedRows());

    journal.SetSyncInterval(ScanJournal::Duration::zero()); // every row synced as it is written
    journal.Scan(*Measured("A4", 0.0), Transform(), 4);
    journal.Ball(LocPoint());
    EXPECT_EQ(journal.Syncs(), 4);
    EXPECT_FALSE(journal.HasUnsyncedRows());
    EXPECT_TRUE(log.entries.isEmpty()) << log.entries.join('\n').toStdString();
}

// Where the thread runs an event loop (the station, while it waits for the instrument), a row left
// unsynced is synced when the interval has passed, with no further row and no Close.
TEST(ScanJournalRows, ARowLeftUnsyncedIsSyncedByTheEventLoopWithinTheInterval) {
    int argc = 1;
    char name[] = "test_job";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    ScanJournal journal(dir.filePath("journal.txt"), JobPhase::Iml, "Pre-Comp", nullptr);
    journal.SetSyncInterval(std::chrono::milliseconds(20));
    journal.Scan(*Measured("A1", 0.0), Transform(), 2);
    journal.Scan(*Measured("A2", 0.0), Transform(), 2);
    QElapsedTimer waited;
    waited.start();
    while (journal.HasUnsyncedRows() && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_FALSE(journal.HasUnsyncedRows());
    EXPECT_EQ(journal.Syncs(), 2);
}

// A journal that cannot be written is named once in the log, and measuring goes on.
TEST(ScanJournalRows, AJournalThatCannotBeWrittenIsLoggedOnce) {
    QTemporaryDir dir;
    NoLog log;
    ScanJournal journal(dir.filePath("no such folder/journal.txt"), JobPhase::Iml, "Pre-Comp", &log);
    // Two scans, so that a message repeated for each point would show as a second entry.
    journal.Scan(*Measured("A1", 0.0), Transform(), 2);
    journal.Scan(*Measured("A2", 0.0), Transform(), 2);
    ASSERT_EQ(log.entries.size(), 1);
    EXPECT_TRUE(log.entries[0].startsWith("The scan journal could not be opened: "));
}

} // namespace
