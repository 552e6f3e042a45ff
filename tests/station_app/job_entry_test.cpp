/*
 * Checks the job entry fields: Update cleans them, looks up the part's template and passes the
 * results to the context, while Validate reports the first blank field in a message box and the
 * log.
 */
#include "StationFixture.h"

#include "app/JobEntry.h"
#include "data/PartNumberLookup.h"

class JobEntryWindow : public StationFixture {
protected:
    void SetUp() override {
        StationFixture::SetUp();
        context->partNumber = "PN";
        context->serialNumber = "S1";
        context->toolNumber = "T7";
    }
    QString Template() const { return root + "Part_Templates/PN/"; }
    // One line of dummy text is enough, as these checks go by the names of the files and not their
    // content.
    void Touch(const QString& path) { WriteLines(path, {"x"}); }
};

TEST_F(JobEntryWindow, JobEntryCleansLooksUpAndShowsTheState) {
    // PN-100 matches the pattern PN-*, so the context gets PN and the files are sought in that
    // template's folder.
    context->partLookup->Add("PN-*", "PN");
    Touch(Template() + "Tool Definition/T7_TB.csv");
    Touch(Template() + "Tool Definition/T9_TB.csv");
    Touch(Template() + "PN_VGLR_R02.csv");
    JobEntry entry;
    entry.partNumber = "PN-100";
    entry.serialNumber = "S<1>";
    entry.toolNumber = "T7 ";
    entry.userName = "Ann, \"A\"";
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

    // The same entry is used again, so the flags set by the first Update have to be taken back.
    entry.partNumber = "..";
    entry.Update(*context);
    EXPECT_EQ(entry.partNumber, "");
    EXPECT_FALSE(entry.templateVisible);
    EXPECT_FALSE(entry.canLaunch);
    EXPECT_EQ(entry.jobTypeText, "Unknown");
}

TEST_F(JobEntryWindow, BlankFieldsAreReportedInOrder) {
    // A null message means the fields are complete. The first row has all four blank and still
    // gives just the user message; a space or a tab counts as blank.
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
        runner.messages.clear();
        JobEntry entry;
        entry.userName = c.user;
        entry.toolNumber = c.tool;
        entry.partNumber = c.part;
        entry.serialNumber = c.serial;
        EXPECT_EQ(entry.Validate(*context), c.message == nullptr);
        EXPECT_EQ(runner.messages, c.message ? QStringList{c.message} : QStringList{});
        if (c.message) {
            EXPECT_TRUE(LogHasEntry(MainLog(), QString("MSG BOX: ") + c.message));
        }
    }
}
