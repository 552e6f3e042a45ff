#include "TrendArchive.h"
#include "trend/TrendRun.h"

#include <QFileInfo>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Excess of point i of a job: small and distinct per job, so a test can tell which report it read.
std::function<double(int)> Level(double level) {
    return [level](int i) { return level + 0.0001 * i; };
}

TrendRequest Request(const TrendArchive& a) {
    TrendRequest r;
    r.root = a.root;
    r.part = a.part;
    r.cacheFolder = a.cache;
    return r;
}

QStringList Serials(const TrendResult& r) {
    QStringList s;
    for (const TrendJob& j : r.jobs)
        s << j.serial;
    return s;
}

TEST(TrendArchive, OneReportPerJobInFileTimeOrderFromTheJobTreeOnlyAndTypesApart) {
    TrendArchive a;
    a.WriteDrive(1);
    a.WriteJob("S-3", 0, Level(0.001));
    a.WriteJob("S-1", 1, Level(0.002));
    // S-1 run again: the newer report (an earlier date in its name) is the job's.
    a.WriteJob("S-1", 3, Level(0.005), false, "01-15-26");
    a.WriteJob("S-2", 2, Level(0.003));
    a.WriteJob("S-2", 4, Level(0.009), true); // post-comp of S-2
    // The backup tree's copy of a job is the same job, never a second one.
    WriteFixture(a.root + "QUELT_Backup/Serial_Jobs/TP-7/S-9/QUELT/QUELT_TP-7_S-9_THICKNESS0_03-02-26.csv",
                 ReadBytes(a.JobFolder("S-2") + "QUELT_TP-7_S-2_THICKNESS0_03-02-26.csv"));

    TrendOutcome pre, post;
    QString error;
    ASSERT_TRUE(TrendRun::Compute(Request(a), pre, error)) << error.toStdString();
    EXPECT_EQ(Serials(pre.result), QStringList({"S-3", "S-2", "S-1"}));
    ASSERT_EQ(pre.result.jobs.size(), 3u);
    EXPECT_NEAR(pre.result.jobs[2].points.excess[0], 0.005, 1e-6);

    TrendRequest postRequest = Request(a);
    postRequest.postComp = true;
    ASSERT_TRUE(TrendRun::Compute(postRequest, post, error));
    EXPECT_EQ(Serials(post.result), QStringList({"S-2"}));

    TrendRequest since = Request(a);
    since.since = a.start.date().addDays(1);
    a.SetTime(a.JobFolder("S-3") + "QUELT_TP-7_S-3_THICKNESS0_03-02-26.csv", 48);
    TrendOutcome later;
    ASSERT_TRUE(TrendRun::Compute(since, later, error));
    EXPECT_EQ(Serials(later.result), QStringList({"S-3"}));
}

TEST(TrendArchive, TheIndexReadsOnlyNewOrChangedReportsAndIsRebuiltWhenDeleted) {
    TrendArchive a;
    a.WriteDrive(1);
    for (int i = 0; i < 5; ++i)
        a.WriteJob(QString("S-%1").arg(i), i, Level(0.001 * i));
    QString error;
    TrendOutcome first, second, third, rebuilt;
    ASSERT_TRUE(TrendRun::Compute(Request(a), first, error)) << error.toStdString();
    EXPECT_EQ(first.update.read, 5);
    ASSERT_TRUE(TrendRun::Compute(Request(a), second, error));
    EXPECT_EQ(second.update.read, 0);
    EXPECT_EQ(second.update.unchanged, 5);

    // One report added and one changed: only those two are read, and the trend shows both.
    a.WriteJob("S-new", 10, Level(0.0123));
    const QString changed = a.WriteJob("S-0", 0, Level(-0.004));
    a.SetTime(changed, 0);
    ASSERT_TRUE(TrendRun::Compute(Request(a), third, error));
    EXPECT_EQ(third.update.read, 2);
    ASSERT_EQ(third.result.jobs.size(), 6u);
    EXPECT_EQ(third.result.jobs.back().serial, "S-new");
    EXPECT_NEAR(third.result.jobs.back().points.excess[0], 0.0123, 1e-6);
    EXPECT_NEAR(third.result.jobs.front().points.excess[0], -0.004, 1e-6);

    // The index lives in the cache folder, never in the data tree; deleted, it is built again.
    const QString file = TrendIndex::IndexFile(a.cache, a.root);
    ASSERT_TRUE(QFileInfo::exists(file));
    EXPECT_FALSE(file.startsWith(a.root));
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(TrendRun::Compute(Request(a), rebuilt, error));
    EXPECT_EQ(rebuilt.update.read, 6);
    EXPECT_EQ(rebuilt.result.jobs.size(), 6u);

    // An index file that is not a database at all is replaced the same way.
    WriteFixture(file, QByteArray(4096, 'x'));
    TrendOutcome fromGarbage;
    ASSERT_TRUE(TrendRun::Compute(Request(a), fromGarbage, error)) << error.toStdString();
    EXPECT_EQ(fromGarbage.update.read, 6);
}

TEST(TrendArchive, ADamagedReportIsSkippedWithALineNamingItOnEveryRunAndTheRestCounts) {
    TrendArchive a;
    a.WriteDrive(1);
    a.WriteJob("S-1", 0, Level(0.001));
    a.WriteJob("S-2", 1, Level(0.002));
    const QString damaged = a.JobFolder("S-2") + "QUELT_TP-7_S-2_THICKNESS0_03-02-26.csv";
    WriteFixture(damaged, "// Group,Average Thickness\r\nA1,0.2");
    a.SetTime(damaged, 1);
    a.WriteJob("S-3", 2, Level(0.003));
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "first run" : "from the index");
        TrendOutcome o;
        QString error;
        ASSERT_TRUE(TrendRun::Compute(Request(a), o, error));
        EXPECT_EQ(Serials(o.result), QStringList({"S-1", "S-3"}));
        ASSERT_EQ(o.problems.size(), 1);
        EXPECT_TRUE(o.problems[0].contains(damaged)) << o.problems[0].toStdString();
        EXPECT_EQ(o.update.read, run == 0 ? 3 : 0);
    }
}

TEST(TrendArchive, BandsComeFromTheRevisionTheNewestJobUsedElseTheNewestAndTheNotesSaySo) {
    TrendArchive a;
    a.WriteDrive(1);
    a.WriteDrive(2, 0.5); // every point moved: jobs measured on R01 do not match it
    a.WriteJob("S-1", 0, Level(0.001));
    a.WriteJob("S-2", 1, Level(0.001));
    TrendOutcome unknown, known;
    QString error;
    ASSERT_TRUE(TrendRun::Compute(Request(a), unknown, error));
    EXPECT_EQ(unknown.result.bands.driveFile, "TP-7_VGLR_R02.csv");
    ASSERT_FALSE(unknown.result.notes.isEmpty());
    EXPECT_TRUE(unknown.result.notes[0].contains("newest drive file"))
        << unknown.result.notes[0].toStdString();

    a.WriteObservations("S-2", 1);
    a.WriteObservations("S-1", 2);
    // The observation files came after the reports were indexed: a fresh index reads them.
    ASSERT_TRUE(QFile::remove(TrendIndex::IndexFile(a.cache, a.root)));
    ASSERT_TRUE(TrendRun::Compute(Request(a), known, error));
    EXPECT_EQ(known.result.jobs[0].driveFile, "TP-7_VGLR_R02.csv");
    EXPECT_EQ(known.result.jobs[1].driveFile, "TP-7_VGLR_R01.csv");
    EXPECT_EQ(known.result.bands.driveFile, "TP-7_VGLR_R01.csv");
    EXPECT_EQ(known.result.notes.join('\n').toStdString(),
              "Bands and positions from TP-7_VGLR_R01.csv, the drive file the newest job used\n"
              "1 of 2 jobs used another revision of the drive file");
    ASSERT_FALSE(known.result.groups.empty());
    EXPECT_TRUE(known.result.groups[0].hasBand);
    EXPECT_DOUBLE_EQ(known.result.groups[0].band.GetUpper(), 0.02);
}

} // namespace
