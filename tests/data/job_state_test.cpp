/*
 * Lays out sets of placeholder files under a temporary root and checks what DetermineJobState
 * concludes from the ones that exist. The table pairs a file list with three expected flags, and
 * the loop rebuilds both folder trees before it asks for the state. The files hold the single
 * letter x, so the expected answers rest on file names and folders alone.
 */
#include "TestFiles.h"
#include "app/JobState.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(JobState, TypeResumeAndLaunchFromTheJobFolders) {
    QTemporaryDir dir;
    const QString root = dir.path() + "/";
    const QString templateFolder = root + "Part_Templates/PN/";
    const QString job = root + "Serial_Jobs/PN/S1/";
    // The rows imply these rules: launching needs the tool definition plus a drive file, either
    // the template's or the job's own POSTMEAS one. postComp goes with a T file. Pending needs an
    // IML drift file for the newest P number and no T file of that number, so P1 with IML_DRIFT1
    // is pending although T0 exists, and T1 ends it.
    const struct {
        const char* name;
        QStringList files; // relative to the job folder J, or "T:" for the part template folder
        bool postComp, pending, canLaunch;
    } cases[] = {
        {"nothing", {}, false, false, false},
        {"tool definition only", {"T:Tool Definition/T7_TB.csv"}, false, false, false},
        {"drive file only", {"T:PN_VGLR_R01.csv"}, false, false, false},
        {"empty job folder", {"T:Tool Definition/T7_TB.csv", "T:PN_VGLR_R01.csv"}, false, false, true},
        {"post-meas drive file instead", {"T:Tool Definition/T7_TB.csv", "PN_S1_POSTMEAS_R01.csv"}, false, false, true},
        {"P0 and T0", {"T:Tool Definition/T7_TB.csv", "T:PN_VGLR_R01.csv", "PN_S1_P0_01-02-26.csv",
                       "PN_S1_T0_01-03-26.csv"}, true, false, true},
        {"P0 with IML drift", {"T:Tool Definition/T7_TB.csv", "T:PN_VGLR_R01.csv", "PN_S1_P0_01-02-26.csv",
                               "QUELT/QUELT_PN_S1_IML_DRIFT0_01-02-26.csv"}, false, true, true},
        {"P0 with an IML drift file of another ending", {"T:Tool Definition/T7_TB.csv", "T:PN_VGLR_R01.csv",
                                                          "PN_S1_P0_01-02-26.csv", "QUELT/QUELT_PN_S1_IML_DRIFT0.txt"},
         false, true, true},
        {"P0 with a tool drift only", {"T:Tool Definition/T7_TB.csv", "T:PN_VGLR_R01.csv", "PN_S1_P0_01-02-26.csv",
                                       "QUELT/QUELT_PN_S1_TOOL_DRIFT0_01-02-26.csv"}, false, false, true},
        {"P0 without drift", {"T:Tool Definition/T7_TB.csv", "T:PN_VGLR_R01.csv", "PN_S1_P0_01-02-26.csv"},
         false, false, true},
        {"P1 without T1, IML drift 1", {"T:Tool Definition/T7_TB.csv", "T:PN_VGLR_R01.csv", "PN_S1_P0_01-02-26.csv",
                                        "PN_S1_T0_01-02-26.csv", "PN_S1_P1_02-02-26.csv",
                                        "QUELT/QUELT_PN_S1_IML_DRIFT1_02-02-26.csv"}, true, true, true},
        {"P1 and T1", {"T:Tool Definition/T7_TB.csv", "T:PN_VGLR_R01.csv", "PN_S1_P0_01-02-26.csv",
                       "PN_S1_T0_01-02-26.csv", "PN_S1_P1_02-02-26.csv", "PN_S1_T1_02-02-26.csv",
                       "QUELT/QUELT_PN_S1_IML_DRIFT1_02-02-26.csv"}, true, false, true},
    };
    for (const auto& c : cases) {
        // A file left from the previous row would change the answer: a leftover T7_TB.csv would
        // let "drive file only" launch. On the first row neither folder exists yet and there is
        // nothing to remove.
        QDir(root + "Part_Templates").removeRecursively();
        QDir(root + "Serial_Jobs").removeRecursively();
        for (const QString& file : c.files)
            WriteFixture(file.startsWith("T:") ? templateFolder + file.mid(2) : job + file, "x");
        const JobState state = DetermineJobState({root, root, "PN", "S1", "T7", false});
        EXPECT_EQ(state.postComp, c.postComp) << c.name;
        EXPECT_EQ(state.imlCompleteToolPending, c.pending) << c.name;
        EXPECT_EQ(state.canLaunch, c.canLaunch) << c.name;
    }
}

} // namespace
