/*
 * Checks how the files on disk decide the state of a job, and runs the job entry checks on the
 * same fixture. DetermineJobState takes the part, serial and tool numbers from the context and
 * judges by the files in the part's template folder and the job folder, which the table test
 * builds afresh for each case.
 */
#include "StationFixture.h"

#include "app/JobEntry.h"
#include "app/ProcessPlans.h"
#include "data/PartNumberLookup.h"

class JobState_ : public StationFixture {
protected:
    void SetUp() override {
        StationFixture::SetUp();
        // The file names in the table are built from these three numbers, so a change here has to
        // be made there too.
        context->partNumber = "PN";
        context->serialNumber = "S1";
        context->toolNumber = "T7";
    }
    QString Template() const { return root + "Part_Templates/PN/"; }
    QString Job() const { return root + "Serial_Jobs/PN/S1/"; }
    void Touch(const QString& path) { WriteLines(path, {"x"}); }
};

TEST_F(JobState_, TypeResumeAndLaunchFromTheJobFolders) {
    const struct {
        const char* name;
        QStringList files; // relative to the job folder J, or "T:" for the part template folder
        // In these cases `canLaunch` needs the tool definition and a drive file, either the
        // template's or a POSTMEAS one in the job folder. `postComp` needs a P file and a T file
        // of the same number. `pending` needs an IML drift file for the newest P file while its T
        // file is absent: P0, T0, P1 and DRIFT1 set both flags, and adding T1 clears only
        // `pending`.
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
        // Both trees are removed first, or files of the case before would count in this one.
        QDir(root + "Part_Templates").removeRecursively();
        QDir(root + "Serial_Jobs").removeRecursively();
        // The mark is two characters long, so mid(2) turns "T:PN_VGLR_R01.csv" into a file in
        // Part_Templates/PN/, while a name without it goes below Serial_Jobs/PN/S1/.
        for (const QString& file : c.files)
            Touch(file.startsWith("T:") ? Template() + file.mid(2) : Job() + file);
        const JobState state = DetermineJobState(*context);
        EXPECT_EQ(state.postComp, c.postComp) << c.name;
        EXPECT_EQ(state.imlCompleteToolPending, c.pending) << c.name;
        EXPECT_EQ(state.canLaunch, c.canLaunch) << c.name;
    }
}

TEST_F(JobState_, JobEntryCleansLooksUpAndShowsTheState) {
    context->partLookup->Add("PN-*", "PN");
    Touch(Template() + "Tool Definition/T7_TB.csv");
    Touch(Template() + "Tool Definition/T9_TB.csv");
    Touch(Template() + "PN_VGLR_R02.csv");
    JobEntry entry;
    entry.partNumber = "PN-100";
    entry.serialNumber = "S<1>";
    entry.toolNumber = "T7 ";
    entry.userName = "Ann, \"A\"";
    // Cleaning drops the angle brackets of the serial number and the trailing space of the tool
    // number.
    entry.Update(*context);
    EXPECT_EQ(entry.serialNumber, "S1");
    EXPECT_EQ(entry.toolNumber, "T7");
    EXPECT_EQ(context->partNumber, "PN");
    EXPECT_TRUE(entry.templateVisible);
    EXPECT_EQ(entry.templateText, "  PN");
    EXPECT_EQ(context->userName, "Ann, \"A\""); // the user name is not cleaned
    EXPECT_TRUE(entry.canLaunch);
    EXPECT_EQ(entry.jobTypeText, "Pre-Comp");
    EXPECT_EQ(entry.ToolNumbers(*context), QStringList({"T7", "T9"}));

    // Cleaning leaves nothing of "..", so the template, the launch and the job type all fall back
    // to their state without a part.
    entry.partNumber = "..";
    entry.Update(*context);
    EXPECT_EQ(entry.partNumber, "");
    EXPECT_FALSE(entry.templateVisible);
    EXPECT_FALSE(entry.canLaunch);
    EXPECT_EQ(entry.jobTypeText, "Unknown");
}

TEST_F(JobState_, BlankFieldsAreReportedInOrder) {
    const struct {
        const char *user, *tool, *part, *serial, *message;
    } cases[] = {
        {" ", "", "", "", "Username cannot be blank."},
        {"Ann", "\t", "", "", "Tool Number cannot be blank."},
        {"Ann", "T7", "", "S1", "Part Number cannot be blank."},
        {"Ann", "T7", "PN", "  ", "Serial Number cannot be blank."},
        {"Ann", "T7", "PN", "S1", nullptr},
    };
    for (const auto& c : cases) {
        // The runner gathers messages, so they are cleared to compare this row's message alone.
        runner.messages.clear();
        JobEntry entry;
        entry.userName = c.user;
        entry.toolNumber = c.tool;
        entry.partNumber = c.part;
        entry.serialNumber = c.serial;
        // Validate goes by the entry's own fields: the context already holds T7, PN and S1, yet
        // blank ones are reported.
        EXPECT_EQ(entry.Validate(*context), c.message == nullptr);
        EXPECT_EQ(runner.messages, c.message ? QStringList{c.message} : QStringList{});
        if (c.message) {
            EXPECT_TRUE(LogHasEntry(MainLog(), QString("MSG BOX: ") + c.message));
        }
    }
}
