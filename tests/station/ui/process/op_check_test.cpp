/*
 * Runs the operational checks that open a plan against the simulated instrument and verifies where
 * the process goes next. A parameterized test makes the linearization or the self-test fail in
 * each listed way and expects a closed window, the check's lines in a message and an exit entry in
 * the log. The other test lets both checks pass and expects the plan to move on. Each prepares the
 * instrument, the connection file and the plan before the window opens, because opening it runs
 * step 0. Where the linearity must be exact, the connection file names the rewriter's port, so the
 * replies pass through it.
 */
#include "StepsFixture.h"

#include "process/ProcCheckList.h"
#include "process/ProcOpCheck.h"
#include "settings/QueltSettings.h"

#include <optional>

namespace {
// The two headlines differ in capitals ("failed" and "FAILED", "process" and "Process"). The
// message is compared whole, so the spelling here has to match the shown text exactly.
const QString kLinearizationFailed = "Laser Radar Linearization failed.  Exiting process.";
const QString kSelfTestFailed = "Laser Radar Self-Test FAILED.  Exiting Process.";

// Finds the first entry whose complete first line is the given text: the added line break rules
// out a longer first line as well as an entry of that one line alone. An empty result means there
// is no such entry, which the test reads as a check that did not run.
QString EntryStartingWith(const QStringList& entries, const QString& first) {
    for (const QString& entry : entries)
        if (entry.startsWith(first + "\n"))
            return entry;
    return QString();
}
} // namespace

// One way for the checks to fail. A case uses either the simulator fault or a set linearity, or
// neither when the instrument cannot be reached.
struct OpCheckFailureCase {
    const char* name;
    const char* faultOp;             // simulator op check fault, or null
    const char* faultMode;           // "error" or "values"
    std::optional<double> linearity; // the linearity the instrument reports, when a case needs it exactly
    bool instrumentAnswers;          // false: the stored address is dead
    QString headline;
    QString exitEntry;
    // A check that failed or was never reached keeps "---" and only a passed one turns to "DONE",
    // so a failed self-test gives "DONE", "---".
    QStringList listResults; // the "Result" column afterwards
    // False for the linearization failures, after which no self-test entry is logged. It is true
    // even when the self-test call itself returns an error, as that attempt still leaves its
    // entry.
    bool selfTestRuns;
};

// GoogleTest finds this overload through the namespace of the type and prints the case name;
// without it a failure would show the raw bytes of the struct.
void PrintTo(const OpCheckFailureCase& c, std::ostream* os) {
    *os << c.name;
}

class OpCheckFailure : public StepsFixture, public ::testing::WithParamInterface<OpCheckFailureCase> {};

TEST_P(OpCheckFailure, EndsTheProcessWithTheCheckLinesInTheMessage) {
    const OpCheckFailureCase& c = GetParam();
    StartInstrument();
    quint16 port = InstrumentPort();
    std::unique_ptr<ReplyRewriter> rewriter;
    // The rewriter is declared outside this block because it has to keep relaying until the window
    // has closed.
    if (c.linearity) {
        // The value is copied into the handler, and replies without a linearity pass through
        // unchanged.
        rewriter = std::make_unique<ReplyRewriter>(port, [value = *c.linearity](QJsonObject& m) {
            if (m.contains("linearity"))
                m["linearity"] = value;
        });
        port = rewriter->Port();
    }
    // The fault has to be in place before the window opens. When there is no fault the mode is not
    // used, which is why those cases leave it blank.
    if (c.faultOp)
        InjectFault({{"kind", "opCheckFail"}, {"op", c.faultOp}, {"mode", c.faultMode}});
    WriteConnectionFile({QString("127.0.0.1,%1").arg(c.instrumentAnswers ? port : DeadPort())});
    // The case with a linearity of 10.0 tests equality with the tolerance, so it means something
    // only while the default is 10.0.
    ASSERT_EQ(context->settings->opCheckLinearityTolerance, 10.0);
    BuildPlan();
    runner.messages.clear();

    OpenWindow();

    ASSERT_TRUE(robot->Closed());
    EXPECT_EQ(robot->Result(), QDialog::Rejected);
    // A failed check neither marks its step as done nor moves the plan forward.
    EXPECT_EQ(context->currentStep, 0);
    EXPECT_EQ(context->steps[0]->status, 0);
    EXPECT_EQ(robot->ListColumn(0), QStringList({"Linearization", "Self Test"}));
    EXPECT_EQ(robot->ListColumn(1), c.listResults);

    const QStringList entries = LogEntries();
    const QString linearization = EntryStartingWith(entries, "Radar Linearization Performed.");
    const QString selfTest = EntryStartingWith(entries, "Radar Self-Test Performed.");
    // The linearization entry is expected in all the cases, even with no instrument to talk to.
    ASSERT_FALSE(linearization.isEmpty());
    EXPECT_EQ(!selfTest.isEmpty(), c.selfTestRuns);
    if (c.linearity) {
        // The value is on the second line of the entry with the six decimals of %f, so 10.0 reads
        // "linearity=10.000000 kHz".
        EXPECT_EQ(linearization.split("\n").value(1), QString::asprintf("linearity=%f kHz", *c.linearity));
    }
    if (c.selfTestRuns) {
        // The first line and twelve more, also when the self-test call returned an error.
        EXPECT_EQ(selfTest.split("\n").size(), 13);
    }

    // The message carries the lines of the check that failed. If the self-test ran, the
    // linearization had passed, so the self-test's lines are the ones shown.
    const QStringList checkLines = (c.selfTestRuns ? selfTest : linearization).split("\n");
    // Headline, instruction and a blank line come before the check's lines: a self-test entry of
    // 13 lines makes a message of 16.
    const QString expected = (QStringList{c.headline, "Re-Launch Process.", ""} + checkLines).join("\r\n");
    QStringList expectedMessages{expected};
    // The failed connection is reported first, then the linearization that could not be done
    // without it.
    if (!c.instrumentAnswers)
        expectedMessages.prepend("Unable to connect to Radar.");
    EXPECT_EQ(runner.messages, expectedMessages);
    // The log holds the same message with plain line feeds. The replacement works on a copy
    // because it changes the string in place.
    EXPECT_TRUE(entries.contains("MSG BOX: " + QString(expected).replace("\r\n", "\n")));
    ASSERT_FALSE(entries.isEmpty());
    EXPECT_EQ(entries.last(), c.exitEntry);
}

// The linearity cases mark both ends of the accepted range: 10.0 fails by being equal to the
// tolerance, and 0.0 fails although it lies below it.
INSTANTIATE_TEST_SUITE_P(Cases, OpCheckFailure,
                         ::testing::Values(OpCheckFailureCase{"LinearizationCallFails",
                                                              "OpCheckLinearization",
                                                              "error",
                                                              std::nullopt,
                                                              true,
                                                              kLinearizationFailed,
                                                              "EXITING - failed Linearization.",
                                                              {"---", "---"},
                                                              false},
                                           OpCheckFailureCase{"LinearityEqualToTolerance",
                                                              nullptr,
                                                              "",
                                                              10.0,
                                                              true,
                                                              kLinearizationFailed,
                                                              "EXITING - failed Linearization.",
                                                              {"---", "---"},
                                                              false},
                                           OpCheckFailureCase{"LinearityZero",
                                                              nullptr,
                                                              "",
                                                              0.0,
                                                              true,
                                                              kLinearizationFailed,
                                                              "EXITING - failed Linearization.",
                                                              {"---", "---"},
                                                              false},
                                           OpCheckFailureCase{"LinearityOutOfLimits",
                                                              "OpCheckLinearization",
                                                              "values",
                                                              std::nullopt,
                                                              true,
                                                              kLinearizationFailed,
                                                              "EXITING - failed Linearization.",
                                                              {"---", "---"},
                                                              false},
                                           OpCheckFailureCase{"SelfTestNotPassedOverall",
                                                              "OpCheckSelfTest",
                                                              "values",
                                                              std::nullopt,
                                                              true,
                                                              kSelfTestFailed,
                                                              "EXITING - failed Self-Test.",
                                                              {"DONE", "---"},
                                                              true},
                                           OpCheckFailureCase{"SelfTestCallFails",
                                                              "OpCheckSelfTest",
                                                              "error",
                                                              std::nullopt,
                                                              true,
                                                              kSelfTestFailed,
                                                              "EXITING - failed Self-Test.",
                                                              {"DONE", "---"},
                                                              true},
                                           OpCheckFailureCase{"NoInstrument",
                                                              nullptr,
                                                              "",
                                                              std::nullopt,
                                                              false,
                                                              kLinearizationFailed,
                                                              "EXITING - failed Linearization.",
                                                              {"---", "---"},
                                                              false}),
                         [](const ::testing::TestParamInfo<OpCheckFailureCase>& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so the case names above must stay free of spaces.
                             return std::string(info.param.name);
                         });

// A separate suite for the unparameterized test, which has no case to get from GetParam().
class OpCheck : public StepsFixture {};

// Just below the tolerance passes; the process moves on to the checklist.
TEST_F(OpCheck, PassingChecksMoveOnOrJumpToTheToolPhaseOnlyInTheThicknessPlan) {
    // The pending flag alone causes the jump to the tool phase; in the revaluation plan the same
    // flag changes nothing.
    const struct {
        const char* name;
        bool imlCompleteToolPending;
        bool reValuePlan;
        int expectedStep; // the step current after the checks; -1: the tool phase's first
    } cases[] = {
        {"fresh job", false, false, 1},
        {"IML complete, tool pending", true, false, -1},
        {"revaluation of a pending job", true, true, 1},
    };
    StartInstrument();
    ReplyRewriter rewriter(InstrumentPort(), [](QJsonObject& m) {
        if (m.contains("linearity"))
            m["linearity"] = 9.999999;
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteConnectionFile({QString("127.0.0.1,%1").arg(rewriter.Port())});
        BuildPlan(c.reValuePlan);
        context->imlCompleteToolPending = c.imlCompleteToolPending;
        runner.messages.clear();
        // The first step of the tool phase depends on the plan, so it is looked up only after
        // BuildPlan.
        const int expectedStep = c.expectedStep < 0 ? context->toolPhaseStart : c.expectedStep;
        ASSERT_GT(expectedStep, 0);
        // A resumed job comes with its IML steps marked done, as the launch marks them.
        for (int i = 1; i < expectedStep - 1; ++i)
            context->steps[i]->status = 1;

        OpenWindow();

        EXPECT_FALSE(robot->Closed());
        EXPECT_TRUE(runner.messages.isEmpty()) << runner.messages.join("|").toStdString();
        auto* opCheck = context->StepAs<ProcOpCheck>(0);
        ASSERT_NE(opCheck, nullptr);
        EXPECT_TRUE(opCheck->linearizationPassed);
        EXPECT_TRUE(opCheck->selfTestPassed);
        EXPECT_EQ(context->currentStep, expectedStep);
        // With the tool phase at step 5, the loop above marked steps 1 to 3. Step 4 must show as
        // done too, so the jump itself has to complete it.
        for (int i = 0; i < context->steps.GetSize(); ++i)
            EXPECT_EQ(robot->PlanIcon(i), i == expectedStep  ? DMain::PlanIcon::Current
                                          : i < expectedStep ? DMain::PlanIcon::Done
                                                             : DMain::PlanIcon::Pending)
                << "row " << i;
        EXPECT_EQ(robot->VisibleActions(), QStringList{"Check Off"});
        EXPECT_TRUE(Logged("Starting Step 0: Laser Radar Operational Checks"));
        EXPECT_TRUE(Logged(
            QString("Starting Step %1: %2").arg(expectedStep).arg(context->steps[expectedStep]->name)));
        // The window is closed before the next pass builds another plan.
        CloseWindow();
    }
}
