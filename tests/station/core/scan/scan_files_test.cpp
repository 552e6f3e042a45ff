/*
 * Checks how a job's scan and drift results reach its server and backup folders, and how saved
 * files are matched up again when a job resumes. The fixture builds a job inside a temporary
 * folder and gives its tests the job's paths, two points and a log recorder; a plain file put
 * where a folder is needed makes chosen writes fail. The tests without the fixture pass names,
 * points or tooling balls straight to the functions that read file dates and compare resumed data
 * with the drive file or an override file. Expected file names are spelled out, so a change in
 * naming shows here.
 */
#include "FileSizeLimit.h"
#include "ScanTestData.h"
#include "job/ImlResumeFiles.h"
#include "points/LocPointList.h"
#include "scan/ScanDataFiles.h"
#include "zel/ZelText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class JobFiles : public ::testing::Test {
protected:
    // The paths must exist before any folder can be made from them, and an invalid temporary
    // folder stops the set-up first, since every path below is built on it.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        JobFields f;
        f.dataRoot = dir.path() + "/local/";
        f.serverPath = dir.path() + "/server/";
        f.partNumber = "PN";
        f.serialNumber = "S1";
        f.toolNumber = "T7";
        paths = std::make_unique<JobPaths>(f);
        // The server's fixed folders exist; writers make only the job's folders below them.
        ASSERT_TRUE(QDir().mkpath(paths->serialJobsFolder()));
        // One point has a measurement and the other has none, so the saved rows cover both kinds.
        points.Add(Measured(FlatPoint("A11"), 0.25));
        points.Add(FlatPoint("A12"));
    }
    // A plain file where a folder is needed: nothing can be written below it.
    void Block(const QString& folder) {
        QString path = folder;
        // The folder paths end in a slash; without it the same path names a file. Only the parent
        // is created, which leaves the name itself free for the blocking file.
        path.chop(1);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // A file that cannot be opened reads as empty, so a file lost or emptied by a failed save
    // differs from the contents read before it.
    static QByteArray ReadBytes(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The resume tests go by file names alone, so one short line of content is enough for them.
    static void Touch(const QString& path, const QByteArray& bytes = "x\r\n") {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QTemporaryDir dir;
    std::unique_ptr<JobPaths> paths;
    ScanPointList points;
    LogRecorder log;
};

// A disk that fills while the scan is saved (here a file size limit, which refuses the bytes the
// same way): the save reports failure and every file of an earlier save stays whole, never an
// empty or shortened one.
TEST_F(JobFiles, AScanSavedOntoAFullDiskFailsAndKeepsTheEarlierFilesWhole) {
    // The first save must succeed: its four files are the baseline that the failing save is
    // compared with.
    ASSERT_TRUE(SaveScanData(points, *paths, true, "03-15-24", &log));
    const QStringList files = {paths->backupJobFolder() + "PN_S1_P0_03-15-24.csv",
                               paths->jobFolder() + "PN_S1_P0_03-15-24.csv",
                               paths->backupRecordFolder() + "QUELT_PN_S1_P0_03-15-24.csv",
                               paths->jobRecordFolder() + "QUELT_PN_S1_P0_03-15-24.csv"};
    QList<QByteArray> before;
    for (const QString& file : files)
        before << ReadBytes(file);
    // Fifty more points make the second save's contents longer than the first and different from
    // them, so even a partly overwritten file would no longer match.
    for (int i = 0; i < 50; ++i)
        points.Add(Measured(FlatPoint(QString("B%1").arg(i), i, 1), 0.26));
    EXPECT_EQ(
        RunUnderFileSizeLimit(64, [&] { return SaveScanData(points, *paths, true, "03-15-24", nullptr); }),
        ChildOutcome::Failed);
    for (int i = 0; i < files.size(); ++i) {
        EXPECT_EQ(ReadBytes(files[i]), before[i]) << qPrintable(files[i]);
        // Finished files end in .csv, so the filter ".csv." only catches names with something
        // added after that ending, as a temporary file has. Hidden files are listed too, because a
        // leftover could be one.
        EXPECT_EQ(
            QDir(QFileInfo(files[i]).path()).entryList(QDir::Files | QDir::Hidden).filter(".csv.").size(), 0)
            << "no temporary file is left beside " << qPrintable(files[i]);
    }
}

TEST_F(JobFiles, ScanDataGoesToFourFilesInFoldersMadeForThem) {
    EXPECT_TRUE(SaveScanData(points, *paths, true, "03-15-24", &log));
    // The third argument of SaveScanData picks the tag in the name: true gives P0, and false gives
    // T0 as in the next test.
    const QString measurement = paths->jobFolder() + "PN_S1_P0_03-15-24.csv";
    const QString observation = paths->jobRecordFolder() + "QUELT_PN_S1_P0_03-15-24.csv";
    for (const QString& file : {paths->backupJobFolder() + "PN_S1_P0_03-15-24.csv", measurement,
                                paths->backupRecordFolder() + "QUELT_PN_S1_P0_03-15-24.csv", observation})
        EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
    // One save makes one entry however many files it writes, and on full success the entry names
    // the two server files but not their backup copies.
    ASSERT_EQ(log.entries.size(), 1);
    EXPECT_EQ(log.entries[0],
              "Scan Measurements saved to: " + measurement + "\nScan Observations saved to: " + observation);
    TextFileContainer written;
    ASSERT_TRUE(written.LoadFromFile(measurement));
    EXPECT_EQ(written.Lines(), points.measurementRows());
}

TEST_F(JobFiles, FourFailedWritesAreFourLinesOfOneEntry) {
    // Only the two job folders are blocked, yet the observation files fail as well: their record
    // folders lie below the job folders.
    Block(paths->backupJobFolder());
    Block(paths->jobFolder());
    EXPECT_FALSE(SaveScanData(points, *paths, false, "03-15-24", &log));
    ASSERT_EQ(log.entries.size(), 1);
    // The order of the lines is fixed: measurements before observations, and within each the
    // backup copy before the server copy.
    const QStringList lines = log.entries[0].split('\n');
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], "Could not save measurements to backup file: " + paths->backupJobFolder() +
                            "PN_S1_T0_03-15-24.csv");
    EXPECT_EQ(lines[1],
              "Could not save measurements to file: " + paths->jobFolder() + "PN_S1_T0_03-15-24.csv");
    EXPECT_EQ(lines[2], "Could not save observations to backup file: " + paths->backupRecordFolder() +
                            "QUELT_PN_S1_T0_03-15-24.csv");
    EXPECT_EQ(lines[3], "Could not save observations to file: " + paths->jobRecordFolder() +
                            "QUELT_PN_S1_T0_03-15-24.csv");
}

TEST_F(JobFiles, OneFailedCopyStopsNothingElse) {
    // With the backup side blocked, the save as a whole returns false, but both server files must
    // still be written.
    Block(paths->backupJobFolder());
    EXPECT_FALSE(SaveScanData(points, *paths, true, "03-15-24", &log));
    EXPECT_TRUE(QFile::exists(paths->jobFolder() + "PN_S1_P0_03-15-24.csv"));
    EXPECT_TRUE(QFile::exists(paths->jobRecordFolder() + "QUELT_PN_S1_P0_03-15-24.csv"));
    EXPECT_EQ(log.entries[0].split('\n').size(), 4) << "three saved lines and one failure";
}

TEST_F(JobFiles, DriftFileNamesFailedCopies) {
    LocPointList balls;
    balls.Add(new LocPoint);
    balls.GetAt(0)->name = "TB1";
    Block(paths->jobRecordFolder());
    // A failed drift copy is reported through the returned list of paths and not through the log,
    // which stays empty here even though the backup copy was written.
    EXPECT_EQ(SaveDriftMeasurements(balls, *paths, JobPhase::Iml, "03-16-24", &log),
              QStringList{paths->jobRecordFolder() + "QUELT_PN_S1_IML_DRIFT0_03-16-24.csv"});
    EXPECT_TRUE(QFile::exists(paths->backupRecordFolder() + "QUELT_PN_S1_IML_DRIFT0_03-16-24.csv"));
    EXPECT_TRUE(log.entries.isEmpty());

    // Removing the blocking file lets the next save create the real folder in its place. The log
    // is still empty at this point, so the single entry compared at the end can only come from
    // that save.
    QString blocked = paths->jobRecordFolder();
    blocked.chop(1);
    ASSERT_TRUE(QFile::remove(blocked));
    EXPECT_TRUE(SaveDriftMeasurements(balls, *paths, JobPhase::Tool, "03-15-24", &log).isEmpty());
    const QString server = paths->jobRecordFolder() + "QUELT_PN_S1_TOOL_DRIFT0_03-15-24.csv";
    EXPECT_TRUE(QFile::exists(server));
    EXPECT_EQ(log.entries, QStringList{"Drift Measurements saved to: " + server});
}

// The date is read as month-day-year after the prefix, with two-digit years placed in the 2000s,
// so 12-31-99 is the last day of 2099. Case is ignored in prefix and extension. A missing date, an
// impossible one such as month 13, or text between the date and the extension gives an invalid
// QDate.
TEST(JobFileDate, ReadsTheDateElement) {
    EXPECT_EQ(JobFileDate("QUELT_PN_S1_P0_03-15-24.csv", "QUELT_PN_S1_P0_"), QDate(2024, 3, 15));
    EXPECT_EQ(JobFileDate("quelt_pn_s1_p0_12-31-99.CSV", "QUELT_PN_S1_P0_"), QDate(2099, 12, 31));
    EXPECT_FALSE(JobFileDate("QUELT_PN_S1_P0_.csv", "QUELT_PN_S1_P0_").isValid());
    EXPECT_FALSE(JobFileDate("QUELT_PN_S1_P0_13-40-24.csv", "QUELT_PN_S1_P0_").isValid());
    EXPECT_FALSE(JobFileDate("QUELT_PN_S1_P0_03-15-24 copy.csv", "QUELT_PN_S1_P0_").isValid());
}

TEST_F(JobFiles, ResumeTakesTheNewestObservationAndABallFileOfTheSameRun) {
    const QString q = paths->jobRecordFolder();
    // Two runs: the earlier one finished its IML phase; the later one located (a newer tooling
    // ball file) but never saved its scan. Listing order would pair the wrong two.
    Touch(q + "QUELT_PN_S1_IML_TB0_03-10-24.csv");
    Touch(q + "QUELT_PN_S1_IML_TB0_03-12-24.csv");
    // Of the two P0 files the one of 03-10 is newer than that of 02-28 and is chosen. The ball
    // file of 03-12 is the newest of its kind but later than that scan, so the one of 03-10 is
    // paired with it.
    Touch(q + "QUELT_PN_S1_P0_03-10-24.csv");
    Touch(q + "QUELT_PN_S1_P0_02-28-24.csv");
    Touch(q + "QUELT_PN_S1_IML_TB1_03-11-24.csv"); // post-comp files are another job type
    Touch(q + "QUELT_PN_S1_P1_03-11-24.csv");
    const ImlResumeFiles files = FindImlResumeFiles(*paths);
    EXPECT_EQ(files.observationFile, q + "QUELT_PN_S1_P0_03-10-24.csv");
    EXPECT_EQ(files.ballFile, q + "QUELT_PN_S1_IML_TB0_03-10-24.csv");
    EXPECT_EQ(files.ballPattern, q + "QUELT_PN_S1_IML_TB0_*.csv");
    EXPECT_EQ(files.observationPattern, q + "QUELT_PN_S1_P0_*.csv");
}

TEST_F(JobFiles, ResumeWithoutAFittingBallFileNamesNone) {
    const QString q = paths->jobRecordFolder();
    Touch(q + "QUELT_PN_S1_IML_TB0_03-12-24.csv");
    Touch(q + "QUELT_PN_S1_P0_03-10-24.csv");
    ImlResumeFiles files = FindImlResumeFiles(*paths);
    // The flag and the name answer different questions: a ball file exists, but it is dated two
    // days after the observation file, so none is named.
    EXPECT_TRUE(files.anyBallFile);
    EXPECT_TRUE(files.ballFile.isEmpty());
    QFile::remove(q + "QUELT_PN_S1_P0_03-10-24.csv");
    files = FindImlResumeFiles(*paths);
    EXPECT_FALSE(files.anyObservationFile);
    EXPECT_TRUE(files.observationFile.isEmpty());
}

TEST(TakeDriveFileValues, ResumedPointsCarryTheDriveFilesBandAndUnnamedOnesLeave) {
    ScanPointList drive, resumed;
    for (const char* name : {"A11", "A12", "A11"})
        drive.Add(FlatPoint(name));
    // The two A11 rows get different bands, so the test can tell which row each resumed A11 was
    // matched with.
    drive.GetAt(0)->tolerance = Tolerance(-0.005, 0.006);
    drive.GetAt(2)->tolerance = Tolerance(-0.007, 0.008);
    drive.GetAt(2)->imlNominal = Vector(9, 9, 9);
    for (const char* name : {"A11", "Z99", "A11"}) {
        auto* p = new ScanPoint; // as read back: default band, no IML nominal
        p->name = name;
        resumed.Add(p);
    }
    // Repeated names are matched in order: the first resumed A11 takes drive row 0 and the second
    // takes row 2. Z99 has no row, so it is removed and reported, and the list shrinks from three
    // points to two.
    const QStringList lines = TakeDriveFileValues(resumed, drive);
    EXPECT_EQ(lines, QStringList{"IML point Z99 is not in the drive file.  Left out of the thickness."});
    ASSERT_EQ(resumed.GetSize(), 2);
    EXPECT_DOUBLE_EQ(resumed.GetAt(0)->tolerance.GetUpper(), 0.006);
    EXPECT_TRUE(resumed.GetAt(0)->tolerance.IsLowerActive());
    EXPECT_DOUBLE_EQ(resumed.GetAt(1)->tolerance.GetLower(), -0.007) << "the second A11 takes the second row";
    EXPECT_EQ(resumed.GetAt(1)->imlNominal, Vector(9, 9, 9));
}

TEST(OverrideNominals, MatchOnlyTheCentresTheLocateFitted) {
    QTemporaryDir dir;
    LocPointList balls;
    for (int i = 0; i < 4; ++i) {
        auto* b = new LocPoint;
        b->name = QString("TB%1").arg(i + 1);
        b->nominal = Vector(10.0 * i, 1, 2);
        // Each ball gets its own z offset, so centres cannot be mistaken for each other. TB2, with
        // nominal (10, 1, 2) and delta (0.0012, -0.0004, 0.003), goes into the file as (9.9988,
        // 1.0004, 1.997).
        b->delta = Vector(0.0012, -0.0004, 0.003 * i);
        b->status = i == 3 ? LocPoint::kFailed : LocPoint::kMeasured;
        balls.Add(b);
    }
    // TB3 is left out of the fit and TB4 has failed, so only TB1 and TB2 count as fitted, and only
    // these two are written to the file.
    balls.GetAt(2)->ignoreInFit = true;
    VectorNamedArray written;
    for (int i : {0, 1})
        written.Add(balls.GetAt(i)->name, balls.GetAt(i)->nominal - balls.GetAt(i)->delta);
    const QString path = dir.filePath("T7_OB.csv");
    ASSERT_TRUE(written.WriteToFile(path, true));
    EXPECT_TRUE(OverrideNominalsFromLocate(balls, path));

    // A shift of 0.0001 in one coordinate of one ball is enough to refuse the file, so the
    // comparison must stay finer than that. The shift is undone afterwards so that the next
    // refusal has only its own cause.
    balls.GetAt(1)->delta.x += 0.0001; // another run's balls
    EXPECT_FALSE(OverrideNominalsFromLocate(balls, path));
    balls.GetAt(1)->delta.x -= 0.0001;
    balls.GetAt(2)->ignoreInFit = false; // one fitted ball more than the file holds
    EXPECT_FALSE(OverrideNominalsFromLocate(balls, path));
    EXPECT_FALSE(OverrideNominalsFromLocate(balls, dir.filePath("none.csv")));
}

} // namespace
