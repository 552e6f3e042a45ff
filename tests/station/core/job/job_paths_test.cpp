/*
 * Checks how a job's part, serial and tool identifiers become the folders and file names of a
 * station's data. Identifiers are cleaned first, then composed under two roots: the local data
 * root, which also holds the backup tree, and the server root. Composing only reads the disk, to
 * pick up existing folders in another letter case; folders are made by the writers alone. The
 * later tests run on temporary folders and follow a write through both trees, including a server
 * share that is not there. Copies of one paths object share what they remember about the disk.
 */
#include "TestFiles.h"
#include "job/JobPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Separators, punctuation that Windows forbids and control characters are dropped, not replaced,
// so "a/b\\c" becomes "abc". Dots and blanks go from the end, repeatedly: "name. . " ends as
// "name". Leading dots may stay, since "....etc" is one ordinary folder name once its slashes are
// gone. A Windows device name gets an underscore, judged by the text before the first dot without
// trailing blanks; "COM0", "COM10" and "CONSOLE" are not device names and pass unchanged.
TEST(PurifyJobIdentifier, HostileIdentifierTable) {
    struct Case {
        const char* typed;
        const char* clean;
    } cases[] = {
        {"12-345", "12-345"},
        {"  S1  ", "S1"},
        {"../../etc", "....etc"},
        {"..", ""},
        {".", ""},
        {"...", ""},
        {"a/b\\c", "abc"},
        {"/abs", "abs"},
        {"C:\\Windows", "CWindows"},
        {"x<>:\"|?*y", "xy"},
        {"tab\there", "tabhere"},
        {"new\nline", "newline"},
        {"name.", "name"},
        {"name. . ", "name"},
        {"CON", "_CON"},
        {"con", "_con"},
        {"nul.csv", "_nul.csv"},
        {"COM1", "_COM1"},
        {"lpt9.txt", "_lpt9.txt"},
        {"COM0", "COM0"},
        {"COM10", "COM10"},
        {"CONSOLE", "CONSOLE"},
        {"AUX .x", "_AUX .x"},
        {"50%", "50%"},
    };
    for (const Case& c : cases) {
        const QString clean = PurifyJobIdentifier(QString::fromUtf8(c.typed));
        EXPECT_EQ(clean, QString::fromUtf8(c.clean)) << c.typed;
        // A cleaned identifier may be cleaned again on its way through the program, so a second
        // pass must change nothing: "_CON" must not turn into "__CON".
        EXPECT_EQ(PurifyJobIdentifier(clean), clean) << "cleaning twice changes " << c.typed;
    }
}

TEST(JobPaths, HostileFieldsStayInsideTheDataTrees) {
    QTemporaryDir dir;
    const QString root = dir.path() + "/data/";
    for (const char* typed : {"..", "../..", "/", "./x/..", "..\\..", "CON", "a/../../b"}) {
        // The same text serves as part, serial and tool at once, so each place an identifier
        // enters a path is tried. "../.." loses its slash and then its trailing dots, leaving
        // nothing, while "a/../../b" becomes the single name "a....b".
        JobPaths paths({root, root + "server/", typed, typed, typed, false});
        for (const QString& p : {paths.jobFolder(), paths.backupJobFolder(), paths.partTemplateFolder(),
                                 paths.toolingBallDefinitionFile(), paths.backupPartFolder()}) {
            if (p.isEmpty())
                continue; // an identifier that cleans to nothing gives no job path at all
            // cleanPath resolves "." and ".." and also drops a trailing slash. The slash added to
            // the cleaned root below keeps a sibling such as "data2" from passing as a folder
            // inside "data".
            const QString canonical = QDir::cleanPath(p);
            EXPECT_TRUE(canonical.startsWith(QDir::cleanPath(root) + "/"))
                << typed << " -> " << p.toStdString();
            // Only the trailing slash is put back before comparing, so any other difference means
            // that cleaning the path had something to resolve.
            EXPECT_EQ(canonical + (p.endsWith('/') ? "/" : ""), p)
                << "no . or .. component in " << p.toStdString();
        }
    }
}

TEST(JobPaths, FoldersAndNames) {
    // Both roots are given without a trailing slash, and the composed paths supply it. The last
    // field selects the post-comp run, which puts the digit 1 in the file names below, as in "TB1"
    // and "T1"; with false the digit is 0.
    JobPaths paths({"/d", "/srv/q", "P-1", "S1", "T9", true});
    EXPECT_EQ(paths.configFolder(), "/d/QUELT_Config/");
    EXPECT_EQ(paths.partTemplateFolder(), "/srv/q/Part_Templates/P-1/");
    EXPECT_EQ(paths.toolingBallDefinitionFile(), "/srv/q/Part_Templates/P-1/Tool Definition/T9_TB.csv");
    EXPECT_EQ(paths.overrideCountFile(), "/srv/q/Part_Templates/P-1/Tool Definition/T9_OC.csv");
    EXPECT_EQ(paths.jobRecordFolder(), "/srv/q/Serial_Jobs/P-1/S1/QUELT/");
    EXPECT_EQ(paths.backupRecordFolder(), "/d/QUELT_Backup/Serial_Jobs/P-1/S1/QUELT/");
    EXPECT_EQ(paths.backupPartFolder(), "/d/QUELT_Backup/Part_Templates/P-1/");
    EXPECT_EQ(paths.localPlansFolder(), "/d/QUELT_TY_MP/");
    EXPECT_EQ(paths.measurementPlansFolder(), "/srv/q/TY Measurement Plans/");
    EXPECT_EQ(paths.settingsFile(), "/d/QUELT_Config/QUELT Settings.queltbin");

    // Month, day and two-digit year, in that order. An invalid date gives empty text.
    EXPECT_EQ(JobPaths::DateText(QDate(2026, 3, 9)), "03-09-26");
    EXPECT_EQ(JobPaths::DateText(QDate()), "");
    EXPECT_EQ(paths.toolingBallMeasurementName(JobPhase::Iml, "03-09-26"),
              "QUELT_P-1_S1_IML_TB1_03-09-26.csv");
    // The first argument is true for the IML surface, written as P, and false for the tool
    // surface, written as T.
    EXPECT_EQ(paths.scanMeasurementName(false, "03-09-26"), "P-1_S1_T1_03-09-26.csv");
    // The date text goes into the name as it stands, so a "*" yields a wildcard pattern for
    // finding files of any date.
    EXPECT_EQ(paths.scanObservationName(true, "*"), "QUELT_P-1_S1_P1_*.csv");
    EXPECT_EQ(paths.driftMeasurementName(JobPhase::ReVal, "03-09-26"),
              "QUELT_P-1_S1_ReVal_DRIFT1_03-09-26.csv");
    EXPECT_EQ(paths.thicknessReportName("03-09-26"), "QUELT_P-1_S1_THICKNESS1_03-09-26.csv");

    const QString stamp = "2026-03-09_10-11-12";
    // The stamp goes in front of the extension, so the backup lies beside the tool definition file
    // and is still a csv.
    EXPECT_EQ(JobPaths::PreReValueBackupFile(paths.toolingBallDefinitionFile(), stamp),
              "/srv/q/Part_Templates/P-1/Tool Definition/T9_TB_pre 2026-03-09_10-11-12.csv");
    EXPECT_EQ(paths.registrationFileName(stamp), "P-1_T9_Registration_2026-03-09_10-11-12.tyjob");
    EXPECT_EQ(paths.reValueBackupFolder(stamp),
              "/d/QUELT_Backup/Part_Templates/P-1/T9 - Reval 2026-03-09_10-11-12/");

    // Percent signs are legal in identifiers and must come out untouched. Filling a name by
    // successive arg() calls would take the "%1" inside the serial for a placeholder and put the
    // next value there.
    JobPaths pre({"/d", "", "P%2", "S%1", "", false});
    EXPECT_EQ(pre.serialJobsFolder(), "/d/Serial_Jobs/") << "no server path: the server tree is local";
    EXPECT_EQ(pre.scanMeasurementName(true, "01-02-03"), "P%2_S%1_P0_01-02-03.csv");
    EXPECT_EQ(pre.toolingBallDefinitionFile(), "") << "no tool number, no tool file";

    // The serial " . " cleans to nothing. Without it there is no job, and the job's folders are
    // empty strings instead of paths that would point at the part's folder.
    JobPaths noSerial({"/d", "", "P", " . ", "", false});
    EXPECT_FALSE(noSerial.HasJob());
    EXPECT_EQ(noSerial.jobFolder(), "");
    EXPECT_EQ(noSerial.backupRecordFolder(), "");
}

TEST(JobPaths, ExistingFolderInOtherLetterCaseIsTheSameJob) {
    QTemporaryDir dir;
    const QString root = dir.path() + "/";
    ASSERT_TRUE(QDir().mkpath(root + "Serial_Jobs/PART-A/S1/QUELT"));
    // The file name differs in letter case from the one asked for below, so FileIn has to match
    // names without regard to case and return the spelling found on the disk.
    WriteFixture(root + "Serial_Jobs/PART-A/S1/QUELT/quelt_part-a_s1_P0_01-01-26.csv", "x");
    JobPaths paths({root, root, "part-a", "s1", "", false});
    EXPECT_EQ(paths.jobRecordFolder(), root + "Serial_Jobs/PART-A/S1/QUELT/");
    EXPECT_EQ(JobPaths::FileIn(paths.jobRecordFolder(), "QUELT_PART-A_S1_P0_01-01-26.csv"),
              root + "Serial_Jobs/PART-A/S1/QUELT/quelt_part-a_s1_P0_01-01-26.csv");
    // Composing never creates anything.
    EXPECT_FALSE(QFileInfo::exists(paths.backupJobFolder()));
    EXPECT_FALSE(QFileInfo::exists(root + "QUELT_Backup"));
}

// Remembering: a job's folders are worked out on the disk once, by every copy of the paths, and
// looked at again after a writer could not make its folder.
TEST(JobPaths, RememberedFoldersAreLookedAtAgainAfterAFailedWrite) {
    QTemporaryDir dir;
    const QString root = dir.path() + "/";
    JobPaths paths({root, root + "share/", "P", "S1", "", false});
    paths.RememberFolders();
    // Copied before any folder has been asked for, so the copy can only agree with the original
    // later if the two share one memory.
    const JobPaths copy = paths;
    ASSERT_TRUE(QDir().mkpath(root + "share/Serial_Jobs/p/s1/QUELT"));
    EXPECT_EQ(copy.jobRecordFolder(), root + "share/Serial_Jobs/p/s1/QUELT/")
        << "worked out when first asked";
    // The remembered folder is renamed away and one with another spelling takes its place. A fresh
    // look at the disk would now give "S1", so the old "s1" in the answer proves that the memory
    // was used.
    ASSERT_TRUE(QDir(root + "share/Serial_Jobs/p").rename("s1", "other"));
    ASSERT_TRUE(QDir().mkpath(root + "share/Serial_Jobs/p/S1"));
    EXPECT_EQ(paths.jobRecordFolder(), root + "share/Serial_Jobs/p/s1/QUELT/") << "not looked at again";

    ASSERT_TRUE(QDir(root + "share").rename("Serial_Jobs", "away")); // the share is gone
    // With Serial_Jobs gone the writer cannot make the job folder. That failure makes the shared
    // memory void, which the copy shows below by finding "S1".
    EXPECT_FALSE(paths.MakeFolderForWriting(paths.jobRecordFolder()));
    ASSERT_TRUE(QDir(root + "share").rename("away", "Serial_Jobs"));
    EXPECT_EQ(copy.jobRecordFolder(), root + "share/Serial_Jobs/p/S1/QUELT/") << "looked at again";
    EXPECT_TRUE(copy.MakeFolderForWriting(copy.jobRecordFolder()));
}

TEST(JobPaths, DriveFileOfHighestRevision) {
    QTemporaryDir dir;
    const QString root = dir.path() + "/";
    JobPaths paths({root, root, "X", "S", "", false});
    const QString t = root + "Part_Templates/X/";
    EXPECT_EQ(paths.FindDriveFile(), t) << "no folder: the folder alone";

    // "Rab" has the two revision characters the pattern needs but no number. It is still better
    // than no file at all.
    WriteFixture(t + "X_VGLR_Rab.csv", "");
    EXPECT_EQ(paths.FindDriveFile(), t + "X_VGLR_Rab.csv") << "a revision without digits counts as 0";
    WriteFixture(t + "X_VGLR_R02.csv", "");
    // Revisions compare as numbers and names without regard to letter case, so 10 beats 02 here.
    WriteFixture(t + "x_vglr_r10.csv", "");
    WriteFixture(t + "X_VGLR_R9.csv", "");  // one revision character: not the pattern
    WriteFixture(t + "X_VGLR_R99.txt", ""); // not a csv
    WriteFixture(t + "Y_VGLR_R50.csv", ""); // another part
    EXPECT_EQ(paths.FindDriveFile(), t + "x_vglr_r10.csv");

    WriteFixture(t + "X_VGLR_R1x.csv", "");
    WriteFixture(t + "X_VGLR_R10.csv", "");
    // Equal revisions: the later name in the sorted listing wins.
    EXPECT_EQ(paths.FindDriveFile(), t + "x_vglr_r10.csv");

    QString post;
    // Without a match the function returns false. With two matches below it returns the one ending
    // in "_a", although "_b" was written first.
    EXPECT_FALSE(paths.FindPostMeasDriveFile(post));
    WriteFixture(root + "Serial_Jobs/X/S/X_S_POSTMEAS_b.csv", "");
    WriteFixture(root + "Serial_Jobs/X/S/X_S_POSTMEAS_a.csv", "");
    ASSERT_TRUE(paths.FindPostMeasDriveFile(post));
    EXPECT_EQ(post, root + "Serial_Jobs/X/S/X_S_POSTMEAS_a.csv");
}

TEST(JobPaths, BothCopiesUnderOneNameBackupFirstIndependent) {
    QTemporaryDir dir;
    const QString root = dir.path() + "/";
    // The fixed folder Serial_Jobs has to exist beforehand, because a writer makes only the job's
    // folders below it.
    ASSERT_TRUE(QDir().mkpath(root + "server/Serial_Jobs"));
    JobPaths paths({root + "local", root + "server", "P", "S", "", false});
    QStringList order;
    // WriteBothCopies calls this once for each target with the full path. Recording the paths
    // shows the order of the two writes, and the return value decides whether that copy counts as
    // written.
    auto write = [&](const QString& path) {
        order << path;
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write("x") == 1;
    };
    const QString name = paths.scanMeasurementName(true, JobPaths::Today());
    auto result = paths.WriteBothCopies(paths.backupJobFolder(), paths.jobFolder(), name, write);
    EXPECT_TRUE(result.AllOk());
    ASSERT_EQ(order.size(), 2);
    // The backup comes first, so a failing server still leaves one copy of the data on the
    // station.
    EXPECT_EQ(order[0], paths.backupJobFolder() + name);
    EXPECT_EQ(order[1], paths.jobFolder() + name);

    // A backup tree that cannot be created does not stop the server copy.
    WriteFixture(root + "blocked", "a file where the backup root should be");
    ASSERT_TRUE(QDir().mkpath(root + "server2/Serial_Jobs"));
    JobPaths blocked({root + "blocked", root + "server2", "P", "S", "", false});
    result = blocked.WriteBothCopies(blocked.backupRecordFolder(), blocked.jobRecordFolder(), name, write);
    EXPECT_FALSE(result.backup.ok);
    EXPECT_TRUE(result.server.ok);
    EXPECT_TRUE(QFileInfo::exists(blocked.jobRecordFolder() + name));
}

// An unmounted share leaves a missing server root, or an empty mount point: the server copy fails
// and names its path, the backup copy is written, and nothing of the server tree is created.
TEST(JobPaths, WritersNeverCreateTheServerRootOrItsFixedFolders) {
    QTemporaryDir dir;
    const QString root = dir.path() + "/";
    const struct {
        const char* name;
        QStringList existing; // folders made before the write, relative to root
    } cases[] = {
        {"missing server root", {}},
        {"empty mount point", {"share"}},
        {"other fixed folders only", {"share/Part_Templates", "share/TY Measurement Plans"}},
    };
    for (const auto& c : cases) {
        // This removes the temporary folder itself as well. The mkpath calls here and the folders
        // made for the backup copy bring it back.
        QDir(root).removeRecursively();
        for (const QString& folder : c.existing)
            ASSERT_TRUE(QDir().mkpath(root + folder));
        JobPaths paths({root + "local", root + "share", "P", "S", "T", false});
        const QString name = paths.scanMeasurementName(true, JobPaths::Today());
        const auto result =
            paths.WriteBothCopies(paths.backupRecordFolder(), paths.jobRecordFolder(), name,
                                  [](const QString& path) { return QFile(path).open(QIODevice::WriteOnly); });
        EXPECT_TRUE(result.backup.ok) << c.name;
        EXPECT_FALSE(result.server.ok) << c.name;
        EXPECT_EQ(result.server.path, paths.jobRecordFolder() + name) << c.name;
        EXPECT_FALSE(paths.MakeFolderForWriting(paths.serialJobsFolder())) << c.name;
        // Asking for a folder that is already there succeeds. A missing server root is refused,
        // not made, so the answer follows from whether the case created anything under "share".
        EXPECT_EQ(paths.MakeFolderForWriting(root + "share/"), !c.existing.isEmpty()) << c.name;
        EXPECT_FALSE(QFileInfo::exists(root + "share/Serial_Jobs")) << c.name;
        EXPECT_EQ(QFileInfo::exists(root + "share"), !c.existing.isEmpty()) << c.name;
    }
    // A server root inside the local data root is still never made by a writer.
    const JobPaths nested({root + "local", root + "local/server", "P", "S", "T", false});
    EXPECT_FALSE(nested.MakeFolderForWriting(root + "local/server/"));
    EXPECT_FALSE(nested.MakeFolderForWriting(nested.jobFolder()));
    EXPECT_FALSE(QFileInfo::exists(root + "local/server"));
    EXPECT_TRUE(nested.MakeFolderForWriting(nested.backupJobFolder()));

    // Once the share's fixed folder is there, the job's folders below it are made.
    ASSERT_TRUE(QDir().mkpath(root + "share/Serial_Jobs"));
    JobPaths paths({root + "local", root + "share", "P", "S", "T", false});
    EXPECT_TRUE(paths.MakeFolderForWriting(paths.jobRecordFolder()));
    EXPECT_TRUE(QFileInfo(paths.jobRecordFolder()).isDir());
}

} // namespace
