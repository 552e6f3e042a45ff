/*
 * Drives the process window with a scripted operator and checks what it shows, what reaches the
 * log and where the plan stands afterwards. One test goes through LaunchProcess with a script
 * queued on the modal runner; the others build the plan themselves and create the window directly
 * or through OpenWindow. Where a test needs steps that record, jump or throw, it swaps them into
 * context->steps before the window opens. The context is shared by the window, the steps and the
 * tests: steps and currentStep say what is run and drawn. Message boxes are collected in
 * runner.messages, which several tests clear first so that only their own are compared.
 */
#include "StepsFixture.h"

#include "process/JobEntry.h"
#include "process/MainList.h"
#include "process/ProcCheckList.h"
#include "process/ProcOpCheck.h"
#include "process/ProcessPlans.h"
#include "process/QueltRadar.h"
#include "settings/QueltSettings.h"
#include "widgets/DLogFileView.h"
#include "zel/ZelProcess.h"
#include "zel/ZelRuntime.h"
#include "zel/ZelText.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>

class ProcessWindow : public StepsFixture {
protected:
    // The base fixture goes first because the lines below already use the context it provides. The
    // instrument is started before the connection file is written, since that file carries its
    // port. The two Pre-IML lines and the one Pre-Tool line are the counts that SignChecklist
    // returns in the launch test, so a change here must be followed there.
    void SetUp() override {
        StepsFixture::SetUp();
        context->settings->checklistPreIml = {"Clean the tool.", "Install the part."};
        context->settings->checklistPreTool = {"Remove the part."};
        StartInstrument();
        WriteConnectionFile({"127.0.0.1," + QString::number(InstrumentPort())});
    }
    // Finds entries by their opening text, for log entries that run over several lines or end in
    // measured values. The comparison is case-sensitive and the result keeps the log's order.
    QStringList EntriesStartingWith(const QString& prefix) const {
        QStringList found;
        for (const QString& entry : LogEntries())
            if (entry.startsWith(prefix))
                found << entry;
        return found;
    }
};

// The launch an operator makes: the job entry's launch, the window run through the modal
// runner, op checks against the instrument, the signed checklists, both tooling ball locates
// (three balls by hand, the rest automatic), the scans and drift checks after them and the
// thickness results, to the end of the plan.
TEST_F(ProcessWindow, LaunchRunsTheChecksTheChecklistsAndTheLocatesToTheEndOfThePlan) {
    WriteToolDefinition();
    WriteTransformGuess(GuessOffBy(0.01, Vector(0.03, -0.02, 0.02)));
    WriteDriveFile();
    JobEntry entry = TypedJob();
    // Whatever typing the job raised is dropped here, so the empty list expected after the launch
    // speaks for the launch alone.
    runner.messages.clear();

    // The values are copied out while the window is open, because they are compared only after
    // LaunchProcess has returned and context->processWindow is null again. The result starts at
    // -1, which is neither Accepted nor Rejected, so a script that never ran cannot pass for one
    // that did.
    struct Seen {
        QStringList plan, opCheckResults, preImlRows, preToolRows;
        QStringList identity;
        QStringList locateActions, toolLocateActions, resultsActions;
        bool groupsShown = false;
        int result = -1;
        bool connectedWhileOpen = false;
        std::vector<DMain::PlanIcon> iconsAtEnd;
    } seen;
    // The script must be queued before LaunchProcess, which runs the dialog and returns only when
    // it is over. Capturing by reference is therefore sound: the locals are still alive while the
    // script runs.
    runner.QueueDialog([&](QDialog& dialog) {
        // The cast to a reference throws std::bad_cast if the runner hands over some other dialog,
        // so the script cannot go on with the wrong window.
        auto& window = dynamic_cast<DMain&>(dialog);
        OperatorRobot robot(window);
        robot.Open();
        seen.connectedWhileOpen = context->radar->IsConnected();
        seen.plan = robot.PlanCaptions();
        seen.identity = {window.partText->text(), window.serialText->text(), window.toolText->text(),
                         window.userText->text(), window.typeText->text()};
        seen.groupsShown = !window.imlGroup->isHidden() && !window.toolGroup->isHidden();
        seen.opCheckResults = {context->StepAs<ProcOpCheck>(0)->linearizationPassed ? "passed" : "failed",
                               context->StepAs<ProcOpCheck>(0)->selfTestPassed ? "passed" : "failed"};
        seen.preImlRows = robot.ListColumn(0);
        EXPECT_EQ(robot.ListHeaders(), QStringList({"Instruction", "Status"}));
        EXPECT_EQ(robot.ListColumn(1), QStringList({" ? ", " ? "}));
        EXPECT_EQ(robot.SignChecklist(runner), 2);
        seen.locateActions = robot.VisibleActions();
        // The third press does more than measure a ball: the remaining balls follow automatically,
        // then the scan and the drift check. The plan thus goes from step 2 to step 5, and the
        // next list read is the Pre-Tool checklist.
        for (int ball = 0; ball < 3; ++ball)
            EXPECT_TRUE(robot.Press("Measure")) << ball;
        seen.preToolRows = robot.ListColumn(0);
        EXPECT_EQ(robot.SignChecklist(runner), 1);
        seen.toolLocateActions = robot.VisibleActions();
        // This one press carries the plan through steps 6, 7 and 8, so the actions read next
        // belong to the thickness results at step 9.
        EXPECT_TRUE(robot.Press("Auto Mode"));
        seen.resultsActions = robot.VisibleActions();
        EXPECT_TRUE(robot.Press("Done"));
        // The icons are read after "Done" has ended the plan, which is why the last row is
        // expected to be Current and not Done.
        for (int row = 0; row < 10; ++row)
            seen.iconsAtEnd.push_back(robot.PlanIcon(row));
        seen.result = robot.Result();
        return seen.result;
    });

    ASSERT_TRUE(LaunchProcess(*context, entry, nullptr));

    EXPECT_TRUE(runner.messages.isEmpty()) << runner.messages.join("|").toStdString();
    EXPECT_TRUE(seen.connectedWhileOpen);
    EXPECT_EQ(seen.plan,
              QStringList({"Laser Radar Operational Checks", "Pre-IML Measurement Checklist",
                           "Measure Tooling Balls", "Scan IML Surface", "Check Tooling Balls for Drift",
                           "Pre-Tool Measurement Checklist", "Measure Tooling Balls", "Scan Tool Surface",
                           "Check Tooling Balls for Drift", "Analyze Measurements to Compute Thickness"}));
    EXPECT_EQ(seen.identity, QStringList({"PN", "S1", "T7", "Ann", "Pre-Comp"}));
    EXPECT_TRUE(seen.groupsShown);
    EXPECT_EQ(seen.opCheckResults, QStringList({"passed", "passed"}));
    EXPECT_EQ(seen.preImlRows, context->settings->checklistPreIml);
    EXPECT_EQ(seen.preToolRows, context->settings->checklistPreTool);
    EXPECT_EQ(seen.locateActions, QStringList({"Measure", "Point At", "Auto Mode"}));
    EXPECT_EQ(seen.toolLocateActions, QStringList{"Auto Mode"});
    EXPECT_EQ(seen.resultsActions, QStringList({"Done", "Export PDF", "Toggle Groups/Points"}));
    // The last step's arrow stays where it was when the window closed with OK.
    std::vector<DMain::PlanIcon> expectedIcons(10, DMain::PlanIcon::Done);
    expectedIcons.back() = DMain::PlanIcon::Current;
    EXPECT_EQ(seen.iconsAtEnd, expectedIcons);
    EXPECT_EQ(seen.result, QDialog::Accepted);
    EXPECT_FALSE(context->radar->IsConnected());
    EXPECT_EQ(context->processWindow, nullptr);
    EXPECT_EQ(runner.pendingDialogs(), 0);

    const QStringList entries = LogEntries();
    const QStringList expectedInOrder{"Process Beginning.  Software Version: " + GetExeVersionString(),
                                      "**** Connected to Scanner at IP: 127.0.0.1  Port: " +
                                          QString::number(InstrumentPort()),
                                      "Starting Step 0: Laser Radar Operational Checks",
                                      "Starting Step 1: Pre-IML Measurement Checklist",
                                      "Checked Off: Clean the tool.",
                                      "Checked Off: Install the part.",
                                      "**Checklist completed",
                                      "Starting Step 2: Measure Tooling Balls",
                                      "Flip-Test Passed!",
                                      "Starting Step 3: Scan IML Surface",
                                      "Scan data checked for outliers.  None found.",
                                      "Starting Step 4: Check Tooling Balls for Drift",
                                      "Drift test PASSED!",
                                      "Starting Step 5: Pre-Tool Measurement Checklist",
                                      "Checked Off: Remove the part.",
                                      "**Checklist completed",
                                      "Starting Step 6: Measure Tooling Balls",
                                      "Starting Step 7: Scan Tool Surface",
                                      "Scan data checked for outliers.  None found.",
                                      "Starting Step 8: Check Tooling Balls for Drift",
                                      "Drift test PASSED!"};
    qsizetype at = 0;
    // Checks an ordered subsequence: other entries may lie between the expected ones, but each
    // search begins after the previous hit. If the log held A, X, B, A and A, B, A were expected,
    // the hits would be 0, 2 and 3. The repeated "**Checklist completed" therefore needs two
    // separate entries. A missing text leaves the position alone, so the later ones are still
    // checked from the last hit.
    for (const QString& expected : expectedInOrder) {
        const qsizetype found = entries.indexOf(expected, at);
        EXPECT_GE(found, 0) << "missing or out of order: " << expected.toStdString();
        if (found >= 0)
            at = found + 1;
    }
    EXPECT_EQ(EntriesStartingWith("Radar Linearization Performed.\n").size(), 1);
    EXPECT_EQ(EntriesStartingWith("Radar Self-Test Performed.\n").size(), 1);
    // Two fits, one for the IML locate and one for the tool locate.
    EXPECT_EQ(EntriesStartingWith("Fit Successful.\n").size(), 2);
    // The job's record log got the process's entries too, and each locate its measurement file.
    const QString record = root + "Serial_Jobs/PN/S1/QUELT/";
    EXPECT_TRUE(QFile::exists(record + "log.csv"));
    EXPECT_EQ(GetFilesInDirectory(record + "QUELT_PN_S1_IML_TB0_*.csv").size(), 1);
    EXPECT_EQ(GetFilesInDirectory(record + "QUELT_PN_S1_TOOL_TB0_*.csv").size(), 1);
}

// Action buttons stay disabled while a step's Start runs: a "Next Step" pressed during the
// checks' pauses does nothing, so the checklist that follows is not passed unsigned.
TEST_F(ProcessWindow, NextStepPressedDuringTheChecksLeavesTheChecklistUnsigned) {
    BuildPlan();
    // The window is made here but not yet opened, so that the timer below can refer to it and is
    // already running when Open starts the plan.
    window = std::make_unique<DMain>(*context);
    context->processWindow = window.get();
    context->processRunning = true;
    robot = std::make_unique<OperatorRobot>(*window);

    int pressesDuringChecks = 0, enabledDuringChecks = 0, exitEnabledDuringChecks = 0;
    QTimer impatient;
    // A zero interval fires whenever the event loop gets a turn. During the checks that happens
    // only when they let events run, which are the moments an operator's click could get in.
    impatient.setInterval(0);
    QObject::connect(&impatient, &QTimer::timeout, [&] {
        // Presses are limited to the Start of step 0. Without this test the timer would also click
        // a live "Next Step" later on and move the plan itself.
        if (!window->StartingStep() || context->currentStep != 0)
            return;
        ++pressesDuringChecks;
        // A true adds one, so a final zero means that neither Action 1 nor Action 4 was enabled at
        // any tick.
        enabledDuringChecks += window->actionButtons[0]->isEnabled() || window->actionButtons[3]->isEnabled();
        exitEnabledDuringChecks += window->exitButton->isEnabled();
        // A click on a disabled button has no effect in Qt. The reject() that follows does not
        // pass through the Exit button, so the window itself has to turn it down while a step is
        // starting; the check that it is not closed shows that it did.
        window->actionButtons[0]->click();
        window->reject(); // Escape
    });
    impatient.start();
    robot->Open();
    impatient.stop();

    // Without at least one press, the zero counts below would prove nothing.
    EXPECT_GT(pressesDuringChecks, 0);
    EXPECT_EQ(enabledDuringChecks, 0);
    EXPECT_EQ(exitEnabledDuringChecks, 0);
    ASSERT_FALSE(robot->Closed());
    EXPECT_EQ(context->currentStep, 1);
    auto* checklist = context->StepAs<ProcCheckList>(1);
    ASSERT_NE(checklist, nullptr);
    EXPECT_EQ(checklist->status, 0);
    EXPECT_FALSE(checklist->AllChecked());
    EXPECT_EQ(robot->ListColumn(1), QStringList({" ? ", " ? "}));
    EXPECT_FALSE(Logged("**Checklist completed"));
    EXPECT_EQ(robot->PlanIcon(1), DMain::PlanIcon::Current);
    // Once the step waits for the operator, its buttons are live again.
    EXPECT_TRUE(robot->ActionEnabled(1));
    EXPECT_TRUE(window->exitButton->isEnabled());
}

namespace {
// A step that records what the window does with it.
class ProbeStep : public ProcStep {
public:
    using ProcStep::ProcStep;
    // The position in the list is the action number less one: Action 1 is hidden, and 2, 3 and 4
    // are Measure, Skip and Stop.
    QStringList captions{"", "Measure", "Skip", "Stop"}; // empty: button hidden
    // Action 2 is the one that stays enabled through a busy period; the expected button states in
    // the test follow from it.
    int keptAction = 2;
    int rows = 3;
    QColor oddRows = QColor(255, 0, 0);
    QList<int> actions;
    QList<QList<bool>> enabledDuringAction; // Action 1 to 4 and Exit, as seen inside OnAction

    // Returns whether the button is shown. With the captions above, action 1 gives an empty text
    // and false, while action 3 gives "Skip" and true. A number past the end of the list also
    // yields an empty text, so that button is hidden.
    bool Caption(int n, QString& caption) {
        caption = captions.value(n - 1);
        return !caption.isEmpty();
    }
    bool GetAction1Caption(QString& c) override { return Caption(1, c); }
    bool GetAction2Caption(QString& c) override { return Caption(2, c); }
    bool GetAction3Caption(QString& c) override { return Caption(3, c); }
    bool GetAction4Caption(QString& c) override { return Caption(4, c); }
    bool KeepActionEnabled(int action) override { return action == keptAction; }
    // Even rows return false and leave the background untouched, so the window's own white must
    // show there; row 1 gets the colour held in oddRows.
    bool GetRowColor(int row, QColor& background) override {
        if (row % 2 == 0)
            return false;
        background = oddRows;
        return true;
    }
    void FillList(MainList& list) override {
        ProcStep::FillList(list);
        for (int i = 0; i < rows; ++i)
            list.AddRow({QString("row %1").arg(i)});
    }
    // The button states are recorded before NextStep is called, because moving on sets the buttons
    // for another step. Only action 3 moves the plan; the other two just leave their record.
    void OnAction(int action) override {
        actions << action;
        QList<bool> enabled;
        for (QPushButton* b : Window()->actionButtons)
            enabled << b->isEnabled();
        enabled << Window()->exitButton->isEnabled();
        enabledDuringAction << enabled;
        if (action == 3)
            Window()->NextStep();
    }
};
} // namespace

TEST_F(ProcessWindow, ButtonsCaptionsAndRowColoursComeFromTheCurrentStep) {
    BuildPlan();
    // The built plan is emptied before the window opens, so its rows, headers and captions come
    // only from the two steps added here. Both pointers are used again after the window has
    // closed, to read the final status.
    context->steps.DeleteAll();
    auto* probe = new ProbeStep(*context);
    probe->name = "Probe";
    probe->AddColumn("Name", 0, 120);
    context->steps.Add(probe);
    auto* last = new ProcStep(*context);
    last->name = "Last";
    context->steps.Add(last);

    OpenWindow();
    ASSERT_FALSE(robot->Closed());
    EXPECT_EQ(robot->PlanCaptions(), QStringList({"Probe", "Last"}));
    EXPECT_EQ(robot->ListHeaders(), QStringList{"Name"});
    EXPECT_EQ(robot->ActionCaption(1), ""); // no way forward but the step's own actions and Exit
    EXPECT_EQ(robot->VisibleActions(), QStringList({"Measure", "Skip", "Stop"}));

    // Colours are asked of the current step when a row is painted, also after a refill.
    for (int pass = 0; pass < 2; ++pass) {
        // The first pass expects red on row 1 and the second blue. The colour is changed in the
        // step alone, so a window that kept the colours of the first pass would fail the second.
        for (int row = 0; row < 3; ++row) {
            QColor text, background;
            EXPECT_EQ(window->mainList->RowColors(row, text, background), row % 2 == 1) << row;
            EXPECT_EQ(text, QColor(Qt::black));
            EXPECT_EQ(background, row % 2 ? probe->oddRows : QColor(Qt::white));
        }
        probe->oddRows = QColor(0, 0, 255);
        probe->FillList(*window->mainList);
    }
    window->mainList->grab(); // paints every visible row

    // A busy period keeps only what the step keeps, and leaves Action 4 alone.
    window->EnableActionButtons(false);
    EXPECT_FALSE(robot->ActionEnabled(3));
    EXPECT_TRUE(robot->ActionEnabled(2));
    EXPECT_TRUE(robot->ActionEnabled(4));
    EXPECT_FALSE(window->exitButton->isEnabled());
    EXPECT_FALSE(window->mainList->isEnabled());
    window->EnableActionButtons(true);
    EXPECT_TRUE(robot->ActionEnabled(3));
    EXPECT_TRUE(window->exitButton->isEnabled());

    ASSERT_TRUE(robot->Press("Measure"));
    ASSERT_TRUE(robot->Press("Stop"));
    ASSERT_EQ(probe->enabledDuringAction.size(), 2);
    for (const QList<bool>& enabled : probe->enabledDuringAction)
        // Hidden 1 is left as it was; 4 is off while an action runs, whatever the step keeps.
        EXPECT_EQ(enabled, QList<bool>({false, true, false, false, false}));
    EXPECT_TRUE(robot->ActionEnabled(3));
    EXPECT_TRUE(robot->ActionEnabled(4)); // live again once the action is over

    // "Skip" calls NextStep from inside OnAction, so the window has to cope with a change of step
    // while an action is still being handled.
    ASSERT_TRUE(robot->Press("Skip"));
    EXPECT_EQ(probe->actions, QList<int>({2, 4, 3}));
    EXPECT_EQ(context->currentStep, 1);
    EXPECT_EQ(robot->VisibleActions(), QStringList{"Next Step"});
    EXPECT_EQ(robot->ListHeaders(), QStringList());
    EXPECT_EQ(robot->ListRowCount(), 0);
    QColor text, background;
    // Row 1 was coloured under the probe. The plain step has no rows and gives no colours, so the
    // answer has to follow the current step and not the previous one.
    EXPECT_FALSE(window->mainList->RowColors(1, text, background));

    // Going on from the last step closes the window with Accepted but leaves currentStep at 1 and
    // does not move it past the end. This is why the row is still drawn as Current although the
    // step's status is 1.
    ASSERT_TRUE(robot->Press("Next Step"));
    EXPECT_TRUE(robot->Closed());
    EXPECT_EQ(robot->Result(), QDialog::Accepted);
    EXPECT_EQ(context->currentStep, 1);
    EXPECT_EQ(probe->status, 1);
    EXPECT_EQ(last->status, 1);
    EXPECT_EQ(robot->PlanIcon(0), DMain::PlanIcon::Done);
    EXPECT_EQ(robot->PlanIcon(1), DMain::PlanIcon::Current);
    EXPECT_FALSE(context->radar->IsConnected());
}

TEST_F(ProcessWindow, PlanRowsAndPhaseGroupsFollowThePlan) {
    const struct {
        bool reValuePlan;
        QStringList captions;
        bool groupsShown;
    } cases[] = {
        {false,
         {"Laser Radar Operational Checks", "Pre-IML Measurement Checklist", "Measure Tooling Balls",
          "Scan IML Surface", "Check Tooling Balls for Drift", "Pre-Tool Measurement Checklist",
          "Measure Tooling Balls", "Scan Tool Surface", "Check Tooling Balls for Drift",
          "Analyze Measurements to Compute Thickness"},
         true},
        {true,
         {"Laser Radar Operational Checks", "Pre-Tool ReValue Measurement Checklist", "Measure Tooling Balls",
          "Measure T1 and T2 Points", "Scan Tool Surface", "Confirm Results and Update Tool File"},
         false},
    };
    for (const auto& c : cases) {
        BuildPlan(c.reValuePlan);
        // The state is set by hand and no step is started: UpdatePlanDisplay must draw the plan
        // from the steps' status and currentStep alone.
        context->currentStep = 1;
        context->steps[0]->status = 1;
        DMain dialog(*context);
        dialog.UpdatePlanDisplay();
        OperatorRobot robot(dialog);
        EXPECT_EQ(robot.PlanCaptions(), c.captions);
        EXPECT_EQ(dialog.windowTitle(), "Harlund - QUELT");
        // This dialog is never shown, so isVisible() would be false for both groups in either
        // case. isHidden() tells whether the group itself was hidden.
        EXPECT_EQ(!dialog.imlGroup->isHidden(), c.groupsShown);
        EXPECT_EQ(!dialog.toolGroup->isHidden(), c.groupsShown);
        // The loop covers the window's slots, not just the plan's rows, so those left over must be
        // blank. For the six-step plan, row 0 is Done, row 1 Current, rows 2 to 5 Pending and the
        // slots from 6 on None.
        for (int row = 0; row < DMain::planSlots; ++row) {
            const DMain::PlanIcon expected = row >= c.captions.size() ? DMain::PlanIcon::None
                                             : row == 0               ? DMain::PlanIcon::Done
                                             : row == 1               ? DMain::PlanIcon::Current
                                                                      : DMain::PlanIcon::Pending;
            EXPECT_EQ(robot.PlanIcon(row), expected) << row;
            if (row < c.captions.size()) {
                EXPECT_EQ(dialog.planLabels[row]->isEnabled(), row <= 1) << row; // pending rows greyed
            }
        }
    }
}

TEST_F(ProcessWindow, TextsSentToTheWindowAreLogged) {
    BuildPlan();
    OpenWindow();
    QMetaObject::invokeMethod(window.get(), "LogText", Qt::QueuedConnection,
                              Q_ARG(QString, "from elsewhere, \"quoted\""));
    QMetaObject::invokeMethod(window.get(), "LogText", Qt::QueuedConnection, Q_ARG(QString, ""));
    // The queued calls run only when events are let through, so the count taken here does not yet
    // include them. Growth by exactly one then shows that the first text was logged and the empty
    // one was not.
    const int before = LogEntries().size();
    ProcessWaitingMessages();
    const QStringList entries = LogEntries();
    ASSERT_EQ(entries.size(), before + 1);
    // The comma and the quotes have to survive being written to the log and read back.
    EXPECT_EQ(entries.last(), "from elsewhere, \"quoted\"");
}

TEST_F(ProcessWindow, ClicksOnTheVideoPaneArePassedOnRelativeToThePane) {
    BuildPlan();
    // Never shown, so never started: no driver picture inside the pane.
    window = std::make_unique<DMain>(*context);
    struct Seen {
        QEvent::Type type;
        QPoint pos;
        Qt::MouseButton button;
    };
    QList<Seen> seen;
    struct Filter : QObject {
        QList<Seen>* seen;
        // Returning false lets the events go on to the pane, so the filter only listens. The cast
        // is valid because the type was checked as a mouse press or release just before.
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease) {
                auto* m = static_cast<QMouseEvent*>(e);
                seen->append({e->type(), m->position().toPoint(), m->button()});
            }
            return false;
        }
    } filter;
    filter.seen = &seen;
    window->videoPane->installEventFilter(&filter);
    // pos() is relative to the parent widget, so the points below are window coordinates only as
    // long as the pane is a direct child of the window.
    const QPoint pane = window->videoPane->pos();
    // The cases include the pane's edges: its top left corner and its last column, at width - 1,
    // are inside, while one pixel to the left of it is outside.
    const struct {
        QEvent::Type type;
        Qt::MouseButton button;
        QPoint at; // in the window
        bool passedOn;
    } clicks[] = {
        {QEvent::MouseButtonPress, Qt::LeftButton, pane + QPoint(10, 20), true},
        {QEvent::MouseButtonRelease, Qt::LeftButton, pane + QPoint(10, 20), true},
        {QEvent::MouseButtonPress, Qt::RightButton, pane + QPoint(0, 0), true},
        {QEvent::MouseButtonRelease, Qt::MiddleButton, pane + QPoint(window->videoPane->width() - 1, 5),
         true},
        {QEvent::MouseButtonPress, Qt::LeftButton, pane - QPoint(1, 0), false},
        {QEvent::MouseButtonPress, Qt::LeftButton, QPoint(5, 5), false},
    };
    for (const auto& c : clicks) {
        seen.clear();
        // On a release the set of held buttons is empty, since it describes the state after the
        // event; only the button that caused it is named.
        QMouseEvent event(c.type, QPointF(c.at), window->mapToGlobal(QPointF(c.at)), c.button,
                          c.type == QEvent::MouseButtonPress ? c.button : Qt::NoButton, Qt::NoModifier);
        // sendEvent delivers at once and does not take ownership, so an event on the stack is
        // fine. The waiting messages are then processed in case the window passes the click on by
        // posting it.
        QCoreApplication::sendEvent(window.get(), &event);
        ProcessWaitingMessages();
        if (!c.passedOn) {
            EXPECT_TRUE(seen.isEmpty()) << c.at.x() << "," << c.at.y();
            continue;
        }
        ASSERT_EQ(seen.size(), 1) << c.at.x() << "," << c.at.y();
        EXPECT_EQ(seen[0].type, c.type);
        EXPECT_EQ(seen[0].button, c.button);
        // A press at pane + (10, 20) in the window must arrive in the pane as (10, 20).
        EXPECT_EQ(seen[0].pos, c.at - pane);
    }
    // The filter is a local object, while the window belongs to the fixture and outlives it.
    window->videoPane->removeEventFilter(&filter);
}

namespace {
// A step that jumps to a plan index by the window's own rule (index before the target).
class JumpStep : public ProcStep {
public:
    JumpStep(ActionWrapper& context, int target) : ProcStep(context), target(target) {}
    // NextStep adds one to the current index, so the step stores the index before its target: for
    // target 2 it stores 1 and the window goes on to 2. The call is made while this step's own
    // Start is still running.
    bool Start() override {
        context.currentStep = target - 1;
        Window()->NextStep();
        return true;
    }
    int target;
};
} // namespace

TEST_F(ProcessWindow, AJumpToAStepThatDoesNotExistEndsTheProcessWithAMessage) {
    // With three steps, indices 0 to 2, the index that is left must itself be in the plan. Target
    // 4 leaves from 3 and target 0 from -1; neither exists, and the message names that index, not
    // the target.
    const struct {
        int target;
        int expectedStep; // -1: the process ends
    } cases[] = {{2, 2}, {1, 1}, {4, -1}, {0, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        BuildPlan();
        context->steps.DeleteAll();
        context->steps.Add(new JumpStep(*context, c.target));
        for (const char* name : {"B", "C"}) {
            auto* step = new ProcStep(*context);
            step->name = name;
            context->steps.Add(step);
        }
        runner.messages.clear();
        OpenWindow();
        if (c.expectedStep >= 0) {
            EXPECT_FALSE(robot->Closed());
            EXPECT_EQ(context->currentStep, c.expectedStep);
            EXPECT_TRUE(runner.messages.isEmpty());
        } else {
            EXPECT_TRUE(robot->Closed());
            // Rejected sets this ending apart from a plan that ran to its end, which closes with
            // Accepted.
            EXPECT_EQ(robot->Result(), QDialog::Rejected);
            EXPECT_EQ(
                runner.messages,
                QStringList{QString("The process has no step %1.  Exiting process.").arg(c.target - 1)});
        }
        CloseWindow();
    }
}

TEST_F(ProcessWindow, OpeningShowsTheJobAndLogsTheBeginning) {
    const struct {
        int demoMode;
        bool postComp;
        QString title, type;
    } cases[] = {
        {0, false, "Harlund - QUELT", "Pre-Comp"},
        {1, true, "Automated Laser Radar Thickness Measurement Process", "Post-Comp"},
    };
    for (const auto& c : cases) {
        BuildPlan();
        context->settings->demoMode = c.demoMode;
        context->postComp = c.postComp;
        // The station holds its log open: emptied, not removed, it takes the next entries.
        QFile(root + "log.csv").resize(0);
        DMain dialog(*context);
        dialog.show(); // events are not let run: the start timer does not fire
        EXPECT_EQ(dialog.windowTitle(), c.title);
        EXPECT_EQ(QStringList({dialog.partText->text(), dialog.serialText->text(), dialog.toolText->text(),
                               dialog.userText->text(), dialog.typeText->text()}),
                  QStringList({"PN", "S1", "T7", "Ann", c.type}));
        // The whole log is compared, so this holds only because it was emptied after the previous
        // case.
        EXPECT_EQ(LogEntries(),
                  QStringList{"Process Beginning.  Software Version: " + GetExeVersionString()});
        EXPECT_EQ(OperatorRobot(dialog).PositionReadout(), "");
        EXPECT_FALSE(dialog.StartTimerFired());
    }
}

TEST_F(ProcessWindow, ProcessListAndLogViewerDrawGridLines) {
    BuildPlan();
    DMain dialog(*context);
    FancyList* list = dialog.mainList;
    list->DeleteAllColumns();
    list->AddColumn("A", 0, 80);
    list->AddColumn("B", 0, 80);
    list->AddRow({"a", "b"});
    list->AddRow({"c", "d"});
    list->resize(240, 120);
    // The layout is forced now because the rectangles read below would otherwise depend on one
    // that Qt may put off until events run.
    list->doItemsLayout();
    // The viewer's last row continues an entry: its Time and User cells are empty.
    context->AddLogEntries({"a", "c"});
    context->OpenLogViewer();
    auto* viewer = qobject_cast<DLogFileView*>(context->dialogTracker.Find(DLogFileView::kKind));
    ASSERT_NE(viewer, nullptr);
    // The viewer may fill its list after opening, so the test waits for the last entry's text
    // instead of reading the rows at once.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return viewer->List()->GetItemText(viewer->List()->GetItemCount() - 1, 2) == "c"; }));
    const struct {
        QAbstractItemView* view;
        int row;
    } lists[] = {{list, 0}, {viewer->List(), viewer->List()->GetItemCount() - 1}};
    for (const auto& l : lists) {
        const QImage image = l.view->viewport()->grab().toImage();
        // Item rectangles are in logical pixels and the grabbed image in device pixels. At a ratio
        // of 2, the logical x of 40 is read at image pixel 80.
        const qreal scale = image.devicePixelRatio();
        const QRect row = l.view->visualRect(l.view->model()->index(l.row, 0));
        const auto pixel = [&](int x, int y) { return image.pixelColor(QPoint(x, y) * scale); };
        // The last pixel column of the first column, taken from where the second begins.
        const int rightOfFirstColumn = l.view->visualRect(l.view->model()->index(l.row, 1)).left() - 1;
        // QRect::bottom() is top + height - 1, so this is the last pixel line belonging to the
        // row, not the first one below it.
        EXPECT_EQ(pixel(40, row.bottom()), FancyList::kGridColor) << "line below the row";
        EXPECT_EQ(pixel(rightOfFirstColumn, row.center().y()), FancyList::kGridColor)
            << "line between columns";
        EXPECT_NE(pixel(40, row.bottom() - 3), FancyList::kGridColor) << "no line inside a cell";
    }
}

namespace {
// A step that throws from one chosen entry point.
class ThrowingStep : public ProcStep {
public:
    // Names the one entry point that throws; the others behave like those of an ordinary step, so
    // a failure can be tied to a single place.
    enum class Where { Activate, FillList, Start, Action, RowColor };
    ThrowingStep(ActionWrapper& context, Where where, bool standard)
        : ProcStep(context), where(where), standard(standard) {
        name = "Thrower";
        AddColumn("Name", 0, 100);
    }
    bool Activate() override {
        Throw(Where::Activate);
        return true;
    }
    void FillList(MainList& list) override {
        Throw(Where::FillList);
        ProcStep::FillList(list);
        list.AddRow({"row"});
    }
    bool Start() override {
        Throw(Where::Start);
        return true;
    }
    // Only "Measure" can throw. The other actions go to the base class, which keeps "Next Step"
    // working after a failed action.
    void OnAction(int action) override {
        if (action == 2)
            Throw(Where::Action);
        else
            ProcStep::OnAction(action);
    }
    bool GetAction2Caption(QString& caption) override {
        caption = "Measure";
        return true;
    }
    bool GetRowColor(int, QColor&) override {
        Throw(Where::RowColor);
        return false;
    }

private:
    // Each hook calls this with its own place, and it does nothing unless that is the chosen one.
    // The thrown int is not a std::exception and carries no text, so the window has to report "an
    // unknown error" for it.
    void Throw(Where at) {
        if (at != where)
            return;
        if (standard)
            throw std::runtime_error("the instrument went away");
        throw 42;
    }
    Where where;
    bool standard;
};

// The last line, which sends the operator to Exit, belongs to failures on entering or drawing a
// step. A failed action is reported without it, because there the step goes on.
const QString kEntryError = "The step \"Thrower\" stopped with an error:\nthe instrument went away\n"
                            "Exit the process and launch it again.";
} // namespace

// An exception from a step's Activate, FillList or Start, reached from the start timer or from
// "Next Step", is shown and logged; the window stays with Exit (and Escape) as the way out and no
// action that would go on from the broken step.
TEST_F(ProcessWindow, AStepThatThrowsIsReportedAndLeavesExitAsTheWayOut) {
    using Where = ThrowingStep::Where;
    const struct {
        const char* name;
        Where where;
        bool standard;  // a std::exception, else anything else thrown
        bool afterNext; // reached by "Next Step" from a first step, else by the start timer
        QString message;
    } cases[] = {
        {"Activate", Where::Activate, true, false, kEntryError},
        {"FillList", Where::FillList, true, false, kEntryError},
        {"Start", Where::Start, true, false, kEntryError},
        {"Start, not a std::exception", Where::Start, false, false,
         "The step \"Thrower\" stopped with an error:\nan unknown error\nExit the process and launch it "
         "again."},
        {"Activate after Next Step", Where::Activate, true, true, kEntryError},
        {"row colour at paint time", Where::RowColor, true, false, kEntryError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BuildPlan();
        context->steps.DeleteAll();
        // A plain step in front makes "Next Step" the way into the failing one; otherwise that
        // step is index 0 and is entered as the window opens.
        if (c.afterNext) {
            auto* first = new ProcStep(*context);
            first->name = "First";
            context->steps.Add(first);
        }
        context->steps.Add(new ThrowingStep(*context, c.where, c.standard));
        auto* last = new ProcStep(*context);
        last->name = "Last";
        context->steps.Add(last);
        runner.messages.clear();

        OpenWindow();
        if (c.afterNext) {
            ASSERT_TRUE(robot->Press("Next Step"));
        }
        // Row colours are asked for only when rows are painted, so opening the window is not
        // relied on to cause the failure. The events are let run afterwards so that a report
        // delayed until after the paint has arrived before the checks.
        if (c.where == Where::RowColor) {
            window->mainList->grab(); // paints the rows
            ProcessWaitingMessages();
        }
        ASSERT_FALSE(robot->Closed());
        EXPECT_TRUE(window->CurrentStepFailed());
        // Exactly one message is expected, also for the row colour, which would throw again at
        // each further paint if the window kept asking.
        EXPECT_EQ(runner.messages, QStringList{c.message});
        EXPECT_TRUE(Logged("MSG BOX: " + c.message));
        for (int n = 1; n <= 4; ++n)
            EXPECT_FALSE(robot->ActionEnabled(n)) << n;
        EXPECT_TRUE(window->exitButton->isEnabled());
        // The plan must still stand on the step that failed. Comparing the name covers both
        // layouts, where that step is index 0 or 1.
        EXPECT_EQ(context->steps[context->currentStep]->name, "Thrower");

        // Escape is refused while a step is starting, but after a failure it has to work: the
        // failed step must not leave the window in its starting state.
        window->reject(); // Escape
        EXPECT_TRUE(robot->Closed());
        EXPECT_EQ(robot->Result(), QDialog::Rejected);
        EXPECT_FALSE(context->radar->IsConnected());
        CloseWindow();
    }
}

// An action that throws is reported and the step goes on: its buttons are live again.
TEST_F(ProcessWindow, AnActionThatThrowsIsReportedAndTheStepGoesOn) {
    BuildPlan();
    context->steps.DeleteAll();
    context->steps.Add(new ThrowingStep(*context, ThrowingStep::Where::Action, true));
    runner.messages.clear();
    OpenWindow();
    ASSERT_TRUE(robot->Press("Measure"));
    EXPECT_EQ(runner.messages,
              QStringList{"The step \"Thrower\" stopped with an error:\nthe instrument went away"});
    // A failed action does not mark the step as failed, in contrast to a failure in Activate,
    // FillList, Start or a row colour.
    EXPECT_FALSE(window->CurrentStepFailed());
    EXPECT_TRUE(robot->ActionEnabled(1));
    EXPECT_TRUE(robot->ActionEnabled(2));
    EXPECT_TRUE(window->exitButton->isEnabled());
    // The thrower is the only step here, so going on from it ends the plan with Accepted and shows
    // that the error did not block the way forward.
    ASSERT_TRUE(robot->Press("Next Step"));
    EXPECT_TRUE(robot->Closed());
    EXPECT_EQ(robot->Result(), QDialog::Accepted);
}
