/*
 * Tests how the job entry fields become the identifiers a job runs under. The tests fill a
 * JobEntry or type into the real window, let Update or the window's refresh run, then compare what
 * stays in the fields with what the context received. Field and context may differ on purpose:
 * illegal characters leave both, while trimming and the part lookup show only in the context.
 * Validate is tested apart, for its messages and their order.
 */
#include "StationFixture.h"

#include "CHarlundQueltDlg.h"
#include "ToolCombo.h"
#include "points/PartNumberLookup.h"
#include "process/JobEntry.h"

#include <QLineEdit>
#include <QTest>

class JobEntryWindow : public StationFixture {
protected:
    void SetUp() override {
        StationFixture::SetUp();
        context->partNumber = "PN";
        context->serialNumber = "S1";
        context->toolNumber = "T7";
    }
    QString Template() const { return root + "Part_Templates/PN/"; }
    // Only the existence and name of these files matter to the tests here; the content "x" is
    // neither a ball row nor a drive point.
    void Touch(const QString& path) { WriteLines(path, {"x"}); }
};

TEST_F(JobEntryWindow, JobEntryCleansLooksUpAndShowsTheState) {
    // The wildcard turns the typed PN-100 into PN, so the template folder and the context's part
    // number are both PN.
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
    EXPECT_EQ(entry.serialNumber, "S1"); // illegal characters go at once
    EXPECT_EQ(entry.toolNumber, "T7 ");  // the rest of the cleaning is for the names, not the field
    EXPECT_EQ(context->serialNumber, "S1");
    EXPECT_EQ(context->toolNumber, "T7");
    EXPECT_EQ(context->partNumber, "PN");
    EXPECT_TRUE(entry.templateVisible);
    EXPECT_EQ(entry.templateText, "  PN");
    EXPECT_EQ(context->userName, "Ann, \"A\""); // the user name is not cleaned
    EXPECT_TRUE(entry.canLaunch);
    EXPECT_EQ(entry.jobTypeText, "Pre-Comp");
    EXPECT_EQ(entry.ToolNumbers(*context), QStringList({"T7", "T9"}));

    // Dots are legal while typing, so the field keeps them, but cleaning leaves no name at all.
    // With an empty part number there is no template, no job type and no launch.
    entry.partNumber = "..";
    entry.Update(*context);
    EXPECT_EQ(entry.partNumber, "..");
    EXPECT_EQ(context->partNumber, "");
    EXPECT_FALSE(entry.templateVisible);
    EXPECT_FALSE(entry.canLaunch);
    EXPECT_EQ(entry.jobTypeText, "Unknown");
}

TEST_F(JobEntryWindow, BlankFieldsAreReportedInOrder) {
    // Except for the first, each failing row has the fields before its fault filled in, which pins
    // the order user, tool, part, serial. A null message marks the row that must validate.
    const struct {
        const char *user, *tool, *part, *serial, *message;
    } cases[] = {
        {" ", "", "", "", "Username cannot be blank."},
        {"Ann", "\t", "", "", "Tool Number cannot be blank."},
        {"Ann", "T7", "", "S1", "Part Number cannot be blank."},
        {"Ann", "T7", "PN", "  ", "Serial Number cannot be blank."},
        {"Ann", "T7", "PN", " . ", "Serial Number cannot be blank."}, // nothing left once cleaned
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
        // Exactly one message is expected even when all four fields are blank: validation stops at
        // the first fault.
        EXPECT_EQ(runner.messages, c.message ? QStringList{c.message} : QStringList{});
        if (c.message) {
            EXPECT_TRUE(LogHasEntry(MainLog(), QString("MSG BOX: ") + c.message));
        }
    }
}

// The operator types while the half-second refresh runs: the refresh drops illegal characters at
// once but never trims what is being typed, nor moves the cursor.
TEST_F(JobEntryWindow, TypingWithARefreshInBetweenKeepsTheText) {
    CHarlundQueltDlg window(*context, "1.0");
    window.show();
    // Raises the flag and runs the event loop until the window itself has cleared it, for at most
    // 5 seconds. A failed ASSERT leaves only this lambda, not the test.
    const auto refresh = [&] {
        window.fieldsChanged = true;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window.fieldsChanged; }, 5000));
    };
    const struct {
        const char* name;
        QLineEdit* field;
        const char *before, *after; // typed before and after a refresh
        const char* shown;          // in the field at the end
        // Must stay a reference: the table is built before anything is typed, and a copy would
        // hold the old identifier.
        const QString& used;        // the identifier the context uses
        const char* cleaned;
    } cases[] = {
        {"blank inside the serial", window.serialEdit, "SN ", "001", "SN 001", context->serialNumber,
         "SN 001"},
        {"dot inside the part", window.partEdit, "12.", "5", "12.5", context->partNumber, "12.5"},
        {"blank inside the tool", window.toolCombo->lineEdit(), "T7 ", "A", "T7 A", context->toolNumber,
         "T7 A"},
        {"illegal character", window.serialEdit, "S<", "1", "S1", context->serialNumber, "S1"},
        {"trailing blank being typed", window.serialEdit, "SN1", " ", "SN1 ", context->serialNumber, "SN1"},
    };
    // The first refresh falls where trimming would do harm: with "SN " cut to "SN", typing 001
    // would give SN001 and not SN 001.
    for (const auto& c : cases) {
        c.field->clear();
        QTest::keyClicks(c.field, c.before);
        refresh();
        QTest::keyClicks(c.field, c.after);
        refresh();
        EXPECT_EQ(c.field->text().toStdString(), c.shown) << c.name;
        EXPECT_EQ(c.used.toStdString(), c.cleaned) << c.name;
    }

    // The cursor stays where the operator put it.
    window.serialEdit->clear();
    // Home and Right put the cursor at 1, after the S. Typing "*X" there gives S*XN1 with the
    // cursor at 3; dropping the star must give SXN1 and move the cursor back to 2, still behind
    // the X. A cursor sent to the end by the first refresh would give SN1X.
    QTest::keyClicks(window.serialEdit, "SN1");
    QTest::keyClick(window.serialEdit, Qt::Key_Home);
    QTest::keyClick(window.serialEdit, Qt::Key_Right);
    refresh();
    QTest::keyClicks(window.serialEdit, "*X");
    refresh();
    EXPECT_EQ(window.serialEdit->text().toStdString(), "SXN1");
    EXPECT_EQ(window.serialEdit->cursorPosition(), 2);
}
