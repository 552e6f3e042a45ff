/*
 * Drives ProcCheckList through a step window and checks what signing does to the rows, the
 * selection, the log and the order of steps. Two tests open a plan made of a checklist and a plain
 * step, press "Check Off" through the robot and read back what the window shows. Answers for the
 * signature dialog are queued on the runner before the press that opens it, because the dialog is
 * answered while the press is still running. The last test loads steps directly, without a window,
 * to see which instructions they pick.
 */
#include "StepsFixture.h"

#include "process/ProcCheckList.h"
#include "settings/QueltSettings.h"
#include "widgets/DSignoff.h"

#include <QLabel>
#include <QRegularExpression>

class Checklist : public StepsFixture {
protected:
    void SetUp() override {
        StepsFixture::SetUp();
        StartInstrument();
        // The file carries the port of the instrument started just above, so the start has to come
        // first.
        WriteConnectionFile({"127.0.0.1," + QString::number(InstrumentPort())});
    }
    // A plan of one checklist with `lines` and a plain step after it, started in a window.
    ProcCheckList& OpenChecklist(const QStringList& lines) {
        // BuildPlan's own steps are removed again so that the checklist is step 0 and "After" is
        // step 1, the indexes that the tests compare with currentStep.
        BuildPlan();
        context->steps.DeleteAll();
        // LoadData makes the rows from this list when imlPhase is true and postComp is false, so
        // it must be filled before the load.
        context->settings->checklistPreIml = lines;
        auto* checklist = new ProcCheckList(*context);
        checklist->name = "Pre-IML Measurement Checklist";
        checklist->imlPhase = true;
        QStringList errors;
        EXPECT_TRUE(checklist->LoadData(errors));
        EXPECT_TRUE(errors.isEmpty());
        context->steps.Add(checklist);
        auto* after = new ProcStep(*context);
        after->name = "After";
        context->steps.Add(after);
        OpenWindow();
        return *checklist;
    }
    // Compares whole entries, so an entry that merely contains the text is not counted.
    int Count(const QString& entry) const { return static_cast<int>(LogEntries().count(entry)); }
};

TEST_F(Checklist, SigningMovesTheSelectionAndTheLastSignatureFinishesTheStep) {
    const QStringList lines{"one", "two", "three", "four", "five"};
    ProcCheckList& checklist = OpenChecklist(lines);
    EXPECT_EQ(robot->VisibleActions(), QStringList{"Check Off"});
    EXPECT_EQ(robot->ListColumn(0), lines);
    EXPECT_EQ(robot->SelectedRow(), 0);

    // The signature dialog names the instruction, the operator and the time.
    QString instruction, signOff;
    runner.QueueDialog([&](QDialog& dialog) {
        // The cast to a reference throws if another kind of dialog opens, so a wrong dialog cannot
        // pass unnoticed. The texts are copied out here, while the dialog exists.
        auto& signature = dynamic_cast<DSignoff&>(dialog);
        instruction = signature.instructionText->text();
        signOff = signature.signOffText->text();
        return int(QDialog::Accepted);
    });
    robot->Select(2);
    ASSERT_TRUE(robot->Press("Check Off"));
    EXPECT_EQ(runner.dialogTitles.last(), "Signature");
    EXPECT_EQ(instruction, "three");
    EXPECT_TRUE(
        QRegularExpression("^Completed by 'Ann' and signed at \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$")
            .match(signOff)
            .hasMatch())
        << signOff.toStdString();
    EXPECT_EQ(robot->SelectedRow(), 3);
    EXPECT_EQ(robot->ListColumn(1), QStringList({" ? ", " ? ", "DONE", " ? ", " ? "}));
    EXPECT_EQ(Count("Checked Off: three"), 1);

    // The presses share one window and build on each other, so a status row also holds the
    // signatures made before it. Row 3, "four", stays unsigned throughout, which keeps the step
    // from finishing inside the loop.
    const struct {
        const char* name;
        int select; // -1: no selection
        bool sign;  // the dialog's answer
        int selectedAfter;
        QStringList status;
    } presses[] = {
        {"cancelled: nothing signed", 0, false, 0, {" ? ", " ? ", "DONE", " ? ", " ? "}},
        {"no row selected: nothing signed", -1, true, -1, {" ? ", " ? ", "DONE", " ? ", " ? "}},
        {"the last row keeps the selection", 4, true, 4, {" ? ", " ? ", "DONE", " ? ", "DONE"}},
        {"signed again", 2, true, 3, {" ? ", " ? ", "DONE", " ? ", "DONE"}},
        {"first", 0, true, 1, {"DONE", " ? ", "DONE", " ? ", "DONE"}},
        {"second", 1, true, 2, {"DONE", "DONE", "DONE", " ? ", "DONE"}},
    };
    for (const auto& p : presses) {
        SCOPED_TRACE(p.name);
        const int dialogsBefore = runner.dialogTitles.size();
        // Without a selection no dialog is expected, so no answer is queued that a later press
        // could pick up.
        if (p.select >= 0)
            runner.QueueDialog(
                [answer = p.sign](QDialog&) { return int(answer ? QDialog::Accepted : QDialog::Rejected); });
        robot->Select(p.select);
        ASSERT_TRUE(robot->Press("Check Off"));
        EXPECT_EQ(runner.dialogTitles.size(), dialogsBefore + (p.select >= 0 ? 1 : 0));
        EXPECT_EQ(robot->ListColumn(1), p.status);
        EXPECT_EQ(robot->SelectedRow(), p.selectedAfter);
        EXPECT_EQ(context->currentStep, 0);
    }
    // "three" was signed once before the table and once more by "signed again", which makes two
    // entries although its status did not change. "one" was pressed twice but cancelled the first
    // time, which leaves one.
    EXPECT_EQ(Count("Checked Off: three"), 2);
    EXPECT_EQ(Count("Checked Off: one"), 1);
    EXPECT_EQ(Count("**Checklist completed"), 0);

    // The last signature finishes the step and starts the next within the same click.
    runner.QueueDialog([](QDialog&) { return int(QDialog::Accepted); });
    robot->Select(3);
    ASSERT_TRUE(robot->Press("Check Off"));
    EXPECT_EQ(context->currentStep, 1);
    EXPECT_EQ(checklist.status, 1);
    EXPECT_EQ(robot->VisibleActions(), QStringList{"Next Step"});
    const QStringList entries = LogEntries();
    ASSERT_GE(entries.size(), 3);
    // The order matters here: the signature is logged first, then the completion, and only then
    // the start of the next step.
    EXPECT_EQ(entries.mid(entries.size() - 3),
              QStringList({"Checked Off: four", "**Checklist completed", "Starting Step 1: After"}));
}

// With no rows nothing can be selected, yet the press completes the step, while in a list with
// open rows a press without a selection does nothing.
TEST_F(Checklist, AnEmptyChecklistIsCompletedByTheFirstPress) {
    ProcCheckList& checklist = OpenChecklist({});
    EXPECT_EQ(robot->ListRowCount(), 0);
    EXPECT_EQ(robot->ListHeaders(), QStringList({"Instruction", "Status"}));
    ASSERT_TRUE(robot->Press("Check Off"));
    EXPECT_TRUE(runner.dialogTitles.filter("Signature").isEmpty());
    EXPECT_EQ(Count("**Checklist completed"), 1);
    EXPECT_EQ(checklist.status, 1);
    EXPECT_EQ(context->currentStep, 1);
}

TEST_F(Checklist, InstructionsFollowJobTypeAndPhaseAndTheRevaluationListIsFixed) {
    QueltSettings& s = *context->settings;
    s.checklistPreIml = {"pre iml"};
    s.checklistPreTool = {"pre tool 1", "pre tool 2"};
    s.checklistPostIml = {"post iml"};
    s.checklistPostTool = {"post tool"};
    const QStringList reValue{"Verify part is removed.", "Install T1 bracket and tooling balls.",
                              "Install T2 bracket and tooling balls.", "Install reference tooling balls."};
    // reValueStep overrides the other two flags: its rows expect the fixed texts although all four
    // settings lists are filled.
    const struct {
        bool postComp, imlPhase, reValueStep;
        QStringList expected;
    } cases[] = {
        {false, true, false, {"pre iml"}}, {false, false, false, {"pre tool 1", "pre tool 2"}},
        {true, true, false, {"post iml"}}, {true, false, false, {"post tool"}},
        {false, true, true, reValue},      {true, false, true, reValue},
    };
    for (const auto& c : cases) {
        // postComp is read from the shared context while the other two flags belong to the step;
        // all three are set before LoadData chooses the list.
        context->postComp = c.postComp;
        ProcCheckList step(*context);
        step.imlPhase = c.imlPhase;
        step.reValueStep = c.reValueStep;
        QStringList errors;
        ASSERT_TRUE(step.LoadData(errors));
        ASSERT_TRUE(step.LoadData(errors)); // loading again replaces, never appends
        EXPECT_TRUE(errors.isEmpty());
        QStringList texts;
        for (const ProcCheckList::CheckItem* item : step.items) {
            texts << item->text;
            EXPECT_FALSE(item->checked);
        }
        EXPECT_EQ(texts, c.expected) << c.postComp << c.imlPhase << c.reValueStep;
    }
}
