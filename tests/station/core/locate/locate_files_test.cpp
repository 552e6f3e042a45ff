/*
 * Saves an accepted locate into a temporary folder tree and checks which files appear, what they
 * hold, what is logged and what is returned as failed. The fixture supplies the job fields, a fit
 * of four balls and a recording log. Each test adjusts these and the folders, calls
 * SaveAcceptedLocate once per situation and then reads the files back from disk.
 */
#include "LocateCases.h"

#include "job/JobPaths.h"
#include "locate/LocateFiles.h"
#include "zel/ZelText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class LocateFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // QTemporaryDir gives its path without a trailing slash, and the paths here are joined by
        // plain concatenation.
        root = dir.path() + "/";
        fields.dataRoot = root;
        fields.serverPath = root + "server/";
        fields.partNumber = "P";
        fields.serialNumber = "S";
        fields.toolNumber = "T7";
        // Two of the four balls stay in use: B4 failed, and B3 is set to be ignored below. The
        // ball file must therefore hold four balls, but the override nominals only B1 and B2.
        AddBalls(fit, {{"B1", {0, 0, 0}, {}},
                       {"B2", {40, 0, 0}, {}},
                       {"B3", {0, 30, 1}, {}},
                       {"B4", {40, 30, 0}, {}, LocPoint::kFailed}});
        fit.points.GetAt(2)->ignoreInFit = true;
        // Set directly, without computing a fit: saving needs only the transform and the balls.
        fit.locateTransform = TruePose();
        ASSERT_TRUE(EnsureDirectoryExists(JobPaths(fields).toolDefinitionFolder()));
    }
    // The fixture is built anew for each test and the folder goes with it, so the tests do not see
    // each other's files.
    QTemporaryDir dir;
    QString root;
    JobFields fields;
    LocateFit fit;
    RecordedLog log;
};

} // namespace

TEST_F(LocateFiles, AnAcceptedLocateWritesItsFilesInBothRecordFolders) {
    // The 15th cannot be a month, so the expected 03-15-24 fixes the order as month, day,
    // two-digit year.
    const QDate date(2024, 3, 15);
    const struct {
        const char* name;
        bool imlPhase, postComp, reValueStep, overrideActive;
        QString ballFile; // empty: none
        // True only for the IML phase under override; the tool phase under the same override
        // writes no nominals.
        bool overrideNominals;
    } cases[] = {
        {"IML, pre-comp", true, false, false, false, "QUELT_P_S_IML_TB0_03-15-24.csv", false},
        {"tool, post-comp", false, true, false, false, "QUELT_P_S_TOOL_TB1_03-15-24.csv", false},
        {"IML under override", true, false, false, true, "QUELT_P_S_IML_TB0_03-15-24.csv", true},
        {"tool under override", false, false, false, true, "QUELT_P_S_TOOL_TB0_03-15-24.csv", false},
        {"revaluation", true, false, true, false, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // File names repeat between cases, and revaluation expects no ball file, so leftovers from
        // an earlier case would give false results.
        QDir(root + "server").removeRecursively();
        QDir(root + "QUELT_Backup").removeRecursively();
        // A server holds its fixed folders; the station never makes them.
        ASSERT_TRUE(EnsureDirectoryExists(JobPaths(fields).toolDefinitionFolder()));
        ASSERT_TRUE(EnsureDirectoryExists(JobPaths(fields).serialJobsFolder()));
        // Must be set before paths is built: SaveAcceptedLocate learns of post-comp only through
        // paths, and it turns TB0 into TB1 in the file name.
        fields.postComp = c.postComp;
        fit.overrideActive = c.overrideActive;
        const JobPaths paths(fields);
        log.entries.clear();

        EXPECT_EQ(SaveAcceptedLocate(fit, paths, c.imlPhase, c.reValueStep, date, &log), QStringList());

        for (const QString& record : paths.recordFolders()) {
            Transform saved;
            ASSERT_TRUE(saved.LoadFromCSVFile(record + "instrument to part transform guess.csv"));
            EXPECT_EQ(saved.ToCsvLines(), fit.locateTransform.ToCsvLines());
            // The filter passes over the transform file, which is saved even for a revaluation.
            // Comparing the whole list also catches a second, unexpected ball file.
            QStringList files = QDir(record).entryList({"QUELT_*"}, QDir::Files);
            EXPECT_EQ(files, c.ballFile.isEmpty() ? QStringList() : QStringList{c.ballFile})
                << record.toStdString();
            if (!c.ballFile.isEmpty()) {
                LocPointList back;
                ASSERT_TRUE(back.load(record + c.ballFile));
                EXPECT_EQ(back.GetSize(), 4);
                EXPECT_TRUE(back.GetAt(2)->ignoreInFit);
            }
        }
        QStringList expectedLog;
        // Both record folders get a ball file, but only the copy in the job record folder is
        // logged.
        if (!c.ballFile.isEmpty())
            expectedLog << "Tooling Ball Measurements saved to: " + paths.jobRecordFolder() + c.ballFile;
        const QString nominals = paths.overrideNominalsFile();
        EXPECT_EQ(QFile::exists(nominals), c.overrideNominals);
        if (c.overrideNominals) {
            expectedLog << "Tooling Ball Measurements for OVERRIDE saved to: " + nominals;
            // The balls of the fit, measured centres in the tool frame, readable as a tool definition.
            LocPointList read;
            ASSERT_TRUE(read.loadNominals(nominals));
            ASSERT_EQ(read.GetSize(), 2);
            for (int i = 0; i < 2; ++i) {
                // One index serves both lists because the balls left out, B3 and B4, come last in
                // the fit.
                EXPECT_EQ(read.GetAt(i)->name, fit.points.GetAt(i)->name);
                EXPECT_LT(
                    read.GetAt(i)->nominal.Distance(fit.locateTransform * fit.points.GetAt(i)->measured),
                    1e-6);
            }
            // The next case, the tool phase under override, expects this file to be absent.
            QFile::remove(nominals);
        }
        EXPECT_EQ(log.Firsts(), expectedLog);
    }
}

// A copy that cannot be written is named for the operator; the other copies are still written.
TEST_F(LocateFiles, FilesThatCannotBeWrittenAreNamed) {
    const JobPaths paths(fields);
    // A file where the server's record folder belongs, and no tool definition folder.
    ASSERT_TRUE(EnsureDirectoryExists(paths.jobFolder()));
    // A plain file named QUELT keeps a folder of that name from being made, so both files meant
    // for it fail.
    ASSERT_TRUE(TextFileContainer({"in the way"}).SaveToFile(paths.jobFolder() + "QUELT"));
    ASSERT_TRUE(QDir(paths.toolDefinitionFolder()).removeRecursively());
    fit.overrideActive = true;

    const QStringList failures = SaveAcceptedLocate(fit, paths, true, false, QDate(2024, 3, 15), &log);

    // The order matters as well: transform, ball measurements, then override nominals.
    EXPECT_EQ(failures,
              QStringList({"Transform could not be saved to " + paths.jobRecordFolder() +
                               "instrument to part transform guess.csv",
                           "Tooling Ball Measurements could not be saved to " + paths.jobRecordFolder() +
                               "QUELT_P_S_IML_TB0_03-15-24.csv",
                           "Override nominals could not be saved to " + paths.overrideNominalsFile()}));
    // The backup copies are neither reported as failures nor logged.
    EXPECT_TRUE(QFile::exists(paths.backupRecordFolder() + "instrument to part transform guess.csv"));
    EXPECT_TRUE(QFile::exists(paths.backupRecordFolder() + "QUELT_P_S_IML_TB0_03-15-24.csv"));
    EXPECT_EQ(log.entries.size(), 0); // nothing was saved where the log would say
}
