/*
 * Checks how the state of a job is worked out from the files in its folders: which phase is done,
 * which one comes next, whether it can be launched and which files are left from an interrupted
 * run. JobFixture lays out a job on disk, DetermineJobState reads it, and the tests compare the
 * result. With completion records, the record decides and names the files; without them, the files
 * must all be present and load. FinishPhase writes a phase's files before its record. Leftover
 * files are then renamed out of the way by SetFilesAside.
 */
#include "TestFiles.h"
#include "job/JobState.h"
#include "points/LocPointList.h"
#include "points/ScanPointList.h"
#include "zel/ZelText.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The folder is the text before the last slash. The result of mkpath is not looked at, because a
// missing folder makes the save that follows fail.
void MakeFolderOf(const QString& path) {
    QDir().mkpath(path.left(path.lastIndexOf('/')));
}

// A tooling ball measurement file as the locate writes it: three measured balls.
void WriteBalls(const QString& path) {
    LocPointList balls;
    for (int i = 0; i < 3; ++i) {
        auto* ball = new LocPoint;
        ball->name = QString("TB%1").arg(i + 1);
        // The nominals are (0,0,0), (10,5,0) and (20,0,0). The alternating y keeps the three balls
        // off one line, and each measured position is its nominal shifted by 100 in x.
        ball->nominal = Vector(10.0 * i, 5.0 * (i % 2), 0);
        ball->status = LocPoint::kMeasured;
        ball->measured = ball->nominal + Vector(100, 0, 0);
        balls.Add(ball);
    }
    MakeFolderOf(path);
    ASSERT_TRUE(balls.save(path)) << qPrintable(path);
}

// A scan observation file as a scan writes it: one measured point.
void WriteObservations(const QString& path) {
    ScanPointList points;
    auto* p = new ScanPoint;
    p->name = "A1";
    p->nominal = Vector(1, 2, 0);
    // The numbers agree with each other: the IML nominal lies 0.25 from the tool nominal along the
    // direction, which is the nominal thickness, and the measured point is 0.01 further out.
    p->imlNominal = Vector(1, 2, 0.25);
    p->direction = Vector(0, 0, 1);
    p->nominalThickness = 0.25;
    p->status = true;
    p->measured = Vector(1, 2, 0.26);
    points.Add(p);
    MakeFolderOf(path);
    ASSERT_TRUE(points.saveObservations(path)) << qPrintable(path);
}

// A job in a temporary folder. The members are initialised in the order they are declared, and
// each path is built from one above it, so dir and root have to stay first.
struct JobFixture {
    QTemporaryDir dir;
    QString root = dir.path() + "/";
    QString templateFolder = root + "Part_Templates/PN/";
    QString job = root + "Serial_Jobs/PN/S1/";

    // "T:" a file of the part template folder; "B:" a tooling ball file and "O:" an observation
    // file in the job folder; anything else a file of one letter in the job folder.
    void Write(const QStringList& files) {
        // The three trees are cleared first, so one fixture can serve many cases without files
        // left from the case before.
        QDir(root + "Part_Templates").removeRecursively();
        QDir(root + "Serial_Jobs").removeRecursively();
        QDir(root + "QUELT_Backup").removeRecursively();
        for (const QString& file : files) {
            // The two-character prefix selects the writer and is cut off by mid(2). Files without
            // a prefix hold only "x", which is enough where a file has to exist but not to load.
            if (file.startsWith("T:"))
                WriteFixture(templateFolder + file.mid(2), "x");
            else if (file.startsWith("B:"))
                WriteBalls(job + file.mid(2));
            else if (file.startsWith("O:"))
                WriteObservations(job + file.mid(2));
            else
                WriteFixture(job + file, "x");
        }
    }
    // The data root and the server root are the same folder, so the job, the templates and the
    // backup tree all lie below root.
    JobFields Fields(bool postComp = false) const { return {root, root, "PN", "S1", "T7", postComp}; }
    // Gives the interrupted files relative to the job folder, by cutting off as many characters as
    // that folder's path has. This fits paths inside the job folder only, not those of the backup
    // tree. Sorting makes the result independent of the search order, so expected lists have to be
    // in sorted order too.
    QStringList Interrupted(const JobState& state) const {
        QStringList names;
        for (const QString& path : state.interruptedFiles)
            names << path.mid(job.size());
        names.sort();
        return names;
    }
};

// A tool definition and a drive file, the pair that makes a job launchable. Either one alone is
// not enough.
const QStringList kLaunchable = {"T:Tool Definition/T7_TB.csv", "T:PN_VGLR_R01.csv"};
// The order in these phase lists matters: measurements, drift, balls, observations. Taking mid(0,
// 3) therefore gives a run that stopped before its observations were written. The digit 0 in the
// names is pre-comp, 1 is post-comp.
const QStringList kImlPhase0 = {"PN_S1_P0_01-02-26.csv", "QUELT/QUELT_PN_S1_IML_DRIFT0_01-02-26.csv",
                                "B:QUELT/QUELT_PN_S1_IML_TB0_01-02-26.csv",
                                "O:QUELT/QUELT_PN_S1_P0_01-02-26.csv"};
const QStringList kToolPhase0 = {"PN_S1_T0_01-03-26.csv", "QUELT/QUELT_PN_S1_TOOL_DRIFT0_01-03-26.csv",
                                 "B:QUELT/QUELT_PN_S1_TOOL_TB0_01-03-26.csv",
                                 "O:QUELT/QUELT_PN_S1_T0_01-03-26.csv"};
const QStringList kImlPhase1 = {"PN_S1_P1_02-02-26.csv", "QUELT/QUELT_PN_S1_IML_DRIFT1_02-02-26.csv",
                                "B:QUELT/QUELT_PN_S1_IML_TB1_02-02-26.csv",
                                "O:QUELT/QUELT_PN_S1_P1_02-02-26.csv"};

// Jobs without completion records (an older station's): the files decide, and a phase is done only
// when every file its resume or its report reads is there and loads.
TEST(JobState, WithoutRecordsAPhaseIsDoneOnlyWhenWhatItsResumeReadsLoads) {
    JobFixture f;
    const QStringList report0 = {"QUELT/QUELT_PN_S1_THICKNESS0_01-03-26.csv"};
    const struct {
        const char* name;
        QStringList files;
        // The flags in each case stand in this order. Pending means that the IML phase is done and
        // the tool phase is not.
        bool postComp, pending, canLaunch, reportMissing;
        QStringList interrupted; // relative to the job folder
    } cases[] = {
        {"nothing", {}, false, false, false, false, {}},
        {"tool definition only", {"T:Tool Definition/T7_TB.csv"}, false, false, false, false, {}},
        {"drive file only", {"T:PN_VGLR_R01.csv"}, false, false, false, false, {}},
        {"empty job folder", kLaunchable, false, false, true, false, {}},
        {"post-meas drive file instead",
         {"T:Tool Definition/T7_TB.csv", "PN_S1_POSTMEAS_R01.csv"},
         false,
         false,
         true,
         false,
         {}},
        {"IML phase done", kLaunchable + kImlPhase0, false, true, true, false, {}},
        {"IML drift file of another ending",
         kLaunchable + QStringList{"PN_S1_P0_01-02-26.csv", "QUELT/QUELT_PN_S1_IML_DRIFT0.txt",
                                   "B:QUELT/QUELT_PN_S1_IML_TB0_01-02-26.csv",
                                   "O:QUELT/QUELT_PN_S1_P0_01-02-26.csv"},
         false,
         true,
         true,
         false,
         {}},
        {"IML stopped before its observations",
         kLaunchable + kImlPhase0.mid(0, 3),
         false,
         false,
         true,
         false,
         {"PN_S1_P0_01-02-26.csv", "QUELT/QUELT_PN_S1_IML_DRIFT0_01-02-26.csv",
          "QUELT/QUELT_PN_S1_IML_TB0_01-02-26.csv"}},
        {"IML observations unreadable",
         kLaunchable + kImlPhase0.mid(0, 3) + QStringList{"QUELT/QUELT_PN_S1_P0_01-02-26.csv"},
         false,
         false,
         true,
         false,
         {"PN_S1_P0_01-02-26.csv", "QUELT/QUELT_PN_S1_IML_DRIFT0_01-02-26.csv",
          "QUELT/QUELT_PN_S1_IML_TB0_01-02-26.csv", "QUELT/QUELT_PN_S1_P0_01-02-26.csv"}},
        {"IML without drift",
         kLaunchable + QStringList{"PN_S1_P0_01-02-26.csv"},
         false,
         false,
         true,
         false,
         {"PN_S1_P0_01-02-26.csv"}},
        {"P0 and T0 alone",
         kLaunchable + QStringList{"PN_S1_P0_01-02-26.csv", "PN_S1_T0_01-03-26.csv"},
         false,
         false,
         true,
         false,
         {"PN_S1_P0_01-02-26.csv", "PN_S1_T0_01-03-26.csv"}},
        {"tool stopped before its observations",
         kLaunchable + kImlPhase0 + kToolPhase0.mid(0, 3),
         false,
         true,
         true,
         false,
         {"PN_S1_T0_01-03-26.csv", "QUELT/QUELT_PN_S1_TOOL_DRIFT0_01-03-26.csv",
          "QUELT/QUELT_PN_S1_TOOL_TB0_01-03-26.csv"}},
        {"pre-comp done without its report",
         kLaunchable + kImlPhase0 + kToolPhase0,
         true,
         false,
         true,
         true,
         {}},
        {"pre-comp done with its report",
         kLaunchable + kImlPhase0 + kToolPhase0 + report0,
         true,
         false,
         true,
         false,
         {}},
        {"post-comp IML done",
         kLaunchable + kImlPhase0 + kToolPhase0 + report0 + kImlPhase1,
         true,
         true,
         true,
         false,
         {}},
        {"post-comp done",
         kLaunchable + kImlPhase0 + kToolPhase0 + report0 + kImlPhase1 +
             QStringList{"PN_S1_T1_02-03-26.csv", "O:QUELT/QUELT_PN_S1_T1_02-03-26.csv"},
         true,
         false,
         true,
         false,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        f.Write(c.files);
        // The fields say pre-comp in each case, so a post-comp result can only come from the files
        // found.
        const JobState state = DetermineJobState(f.Fields());
        EXPECT_EQ(state.postComp, c.postComp);
        EXPECT_EQ(state.imlCompleteToolPending, c.pending);
        EXPECT_EQ(state.canLaunch, c.canLaunch);
        EXPECT_EQ(state.preCompReportMissing, c.reportMissing);
        EXPECT_EQ(f.Interrupted(state), c.interrupted);
    }
}

// Writes the files of `phase` for `date` and then its completion record, as a phase ends.
void FinishPhase(JobFixture& f, JobPhase phase, const QString& date, bool postComp = false) {
    // The flag decides whether the file names carry the digit 0 or 1.
    const JobPaths paths(f.Fields(postComp));
    const bool iml = phase == JobPhase::Iml;
    // Filled by position: balls, measurements, observations, drift. All are bare names; the folder
    // is added when each file is written, and only the measurements go directly into the job
    // folder.
    const PhaseFileNames names{paths.toolingBallMeasurementName(phase, date),
                               paths.scanMeasurementName(iml, date), paths.scanObservationName(iml, date),
                               paths.driftMeasurementName(phase, date)};
    // The files have to be there before the record is written, because a phase whose files no
    // longer agree with its record does not count as done.
    WriteBalls(paths.jobRecordFolder() + names.balls);
    WriteFixture(paths.jobFolder() + names.measurements, "A1,1,2,3\r\n");
    WriteObservations(paths.jobRecordFolder() + names.observations);
    WriteFixture(paths.jobRecordFolder() + names.drift, "x");
    // QDate reads a two-digit year as 19yy, so "01-02-26" first gives 2 January 1926, and the
    // added century makes it 2026.
    const QDate day = QDate::fromString(date, "MM-dd-yy").addYears(100);
    // An empty list means that no copy of the record failed.
    EXPECT_EQ(WritePhaseRecord(paths, phase, names, QDateTime(day, QTime(12, 0)), nullptr), QStringList());
}

// A record makes the phase; files without one are an interrupted run, whatever their names say.
TEST(JobState, TheCompletionRecordDecidesAndNamesTheResumesFiles) {
    JobFixture f;
    f.Write(kLaunchable);
    FinishPhase(f, JobPhase::Iml, "01-02-26");
    JobState state = DetermineJobState(f.Fields());
    EXPECT_FALSE(state.postComp);
    EXPECT_TRUE(state.imlCompleteToolPending);
    // The resume takes its observation file from the record.
    EXPECT_EQ(InspectPhase(JobPaths(f.Fields()), JobPhase::Iml).files.observationFile,
              f.job + "QUELT/QUELT_PN_S1_P0_01-02-26.csv");
    // The backup copy of the record is written too.
    EXPECT_TRUE(QFile::exists(f.root +
                              "QUELT_Backup/Serial_Jobs/PN/S1/QUELT/QUELT_PN_S1_IML_COMPLETE0_01-02-26.csv"));

    // The station stopped after the tool's scan files, before the tool record: still pre-comp,
    // its tool phase pending, and that run's files are what a new start sets aside.
    WriteFixture(f.job + "PN_S1_T0_01-03-26.csv", "A1,1,2,3\r\n");
    WriteObservations(f.job + "QUELT/QUELT_PN_S1_T0_01-03-26.csv");
    state = DetermineJobState(f.Fields());
    EXPECT_FALSE(state.postComp);
    EXPECT_TRUE(state.imlCompleteToolPending);
    EXPECT_EQ(f.Interrupted(state),
              QStringList({"PN_S1_T0_01-03-26.csv", "QUELT/QUELT_PN_S1_T0_01-03-26.csv"}));

    // A file the record names that changed afterwards: the phase is not done any more.
    WriteFixture(f.job + "QUELT/QUELT_PN_S1_P0_01-02-26.csv", "A1,1,2,0,0,0,1,0.25,0\r\n");
    state = DetermineJobState(f.Fields());
    EXPECT_FALSE(state.imlCompleteToolPending);
    EXPECT_FALSE(state.postComp);
    EXPECT_EQ(state.interruptedPhase, JobPhase::Iml);
    EXPECT_TRUE(f.Interrupted(state).contains("QUELT/QUELT_PN_S1_IML_COMPLETE0_01-02-26.csv"));

    // Finishing the phase again under the same date writes the same file names, and the new record
    // agrees with them once more.
    FinishPhase(f, JobPhase::Iml, "01-02-26");
    FinishPhase(f, JobPhase::Tool, "01-03-26");
    state = DetermineJobState(f.Fields());
    // Both pre-comp phases now have their records, so the job moves on to post-comp. The thickness
    // report was never written, and the tool observations it can be made from are given with the
    // state.
    EXPECT_TRUE(state.postComp);
    EXPECT_FALSE(state.imlCompleteToolPending);
    EXPECT_TRUE(state.preCompReportMissing);
    EXPECT_EQ(state.preCompToolObservations, f.job + "QUELT/QUELT_PN_S1_T0_01-03-26.csv");
}

TEST(JobState, ARunAgainWaitsForItsOwnToolPhase) {
    JobFixture f;
    f.Write(kLaunchable + QStringList{"QUELT/QUELT_PN_S1_THICKNESS0_01-03-26.csv"});
    FinishPhase(f, JobPhase::Iml, "01-02-26");
    FinishPhase(f, JobPhase::Tool, "01-03-26");
    FinishPhase(f, JobPhase::Iml, "02-02-26", true);
    FinishPhase(f, JobPhase::Tool, "02-03-26", true);
    EXPECT_FALSE(DetermineJobState(f.Fields()).imlCompleteToolPending);
    // The tool record is from 3 February and the new IML record from 2 March. A tool phase older
    // than the IML phase belongs to the earlier run, so the tool phase is pending again although
    // its record exists.
    FinishPhase(f, JobPhase::Iml, "03-02-26", true); // the post-comp run again: its IML phase is newer
    const JobState state = DetermineJobState(f.Fields());
    EXPECT_TRUE(state.postComp);
    EXPECT_TRUE(state.imlCompleteToolPending);
    // With two IML records for post-comp, the newer one supplies the files.
    EXPECT_EQ(InspectPhase(JobPaths(f.Fields(true)), JobPhase::Iml).files.observationFile,
              f.job + "QUELT/QUELT_PN_S1_P1_03-02-26.csv");
}

// Setting aside renames each file beside itself, deletes nothing, and no search finds them again.
TEST(JobState, FilesSetAsideAreKeptAndNoLongerCount) {
    JobFixture f;
    f.Write(kLaunchable + kImlPhase0.mid(0, 3));
    // A scan file in the backup tree under the same name belongs to the same interrupted run and
    // has to be set aside with the others.
    WriteFixture(f.root + "QUELT_Backup/Serial_Jobs/PN/S1/PN_S1_P0_01-02-26.csv", "x");
    JobState state = DetermineJobState(f.Fields());
    ASSERT_EQ(state.interruptedFiles.size(), 4); // the backup copy too
    int failed = -1;
    // Returns one line for each file and reports through the last argument how many could not be
    // renamed.
    const QStringList lines = SetFilesAside(state.interruptedFiles, "2026-01-02_10-00-00", failed);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(lines.size(), 4);
    // The stamp goes in front of the name, so the file stays in its folder but no longer begins
    // the way the searches expect.
    EXPECT_TRUE(QFile::exists(f.job + "Set aside 2026-01-02_10-00-00 PN_S1_P0_01-02-26.csv"));
    EXPECT_TRUE(
        QFile::exists(f.job + "QUELT/Set aside 2026-01-02_10-00-00 QUELT_PN_S1_IML_TB0_01-02-26.csv"));
    EXPECT_TRUE(QFile::exists(
        f.root + "QUELT_Backup/Serial_Jobs/PN/S1/Set aside 2026-01-02_10-00-00 PN_S1_P0_01-02-26.csv"));
    state = DetermineJobState(f.Fields());
    EXPECT_TRUE(state.interruptedFiles.isEmpty());
    EXPECT_FALSE(state.imlCompleteToolPending);
    // The template files were not touched, so the job can be started afresh.
    EXPECT_TRUE(state.canLaunch);
}

} // namespace
