// The tolerance override of a rejected locate, and the tool-phase locate that follows the IML one.
#include "LocateFixture.h"

#include "job/OverrideCount.h"
#include "process/JobEntry.h"
#include "process/ProcessPlans.h"
#include "settings/QueltSettings.h"
#include "widgets/DOverride.h"
#include "zel/ZelText.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Three of eight balls knocked out of place: 15 % allows two rejections, the third keeps the fit
// out of tolerance.
const std::map<QString, Vector> kThreeDisplaced{
    {"TB2", {0.05, 0, 0}}, {"TB5", {0, 0.05, 0}}, {"TB7", {0, 0, 0.05}}};

// The operator fills the override dialog as typed (the fields take capitals) and confirms it;
// a blank badge is first refused, then typed.
ScriptedModalRunner::DialogScript FillOverride(const QString& name, const QString& badge) {
    return [name, badge](QDialog& dialog) {
        auto& d = dynamic_cast<DOverride&>(dialog);
        QTest::keyClicks(d.nameEdit, name);
        d.overrideButton->click(); // the badge is still blank
        if (d.result() == QDialog::Accepted)
            return int(QDialog::Rejected);
        QTest::keyClicks(d.badgeEdit, badge);
        d.overrideButton->click();
        return d.result();
    };
}

QStringList Statuses(const ProcLocate& locate) {
    QStringList statuses;
    for (int i = 0; i < locate.points.GetSize(); ++i)
        statuses << QString::number(locate.points.GetAt(i)->status);
    return statuses;
}

} // namespace

class LocateOverride : public LocateFixture {
protected:
    // The locate rejected, the displaced balls (and any the skewed fit took with them) sent back
    // to be measured again.
    ProcLocate& OpenRejected() {
        UseBalls(8);
        ProcLocate& locate = OpenAtLocate(true, kThreeDisplaced);
        EXPECT_TRUE(robot->Press("Auto Mode"));
        EXPECT_EQ(robot->ActionCaption(4), "Override Tolerances");
        for (int row : {1, 4, 6})
            EXPECT_EQ(robot->ListRow(row).value(1), "- Re-Measure -") << row;
        runner.messages.clear();
        return locate;
    }
    QString CountFile() const { return ToolDefinitionFolder() + "T7_OC.csv"; }
    QString AuthorizationList() const { return root + "QUELT_Config/override authorizations.csv"; }
};

TEST_F(LocateOverride, TheOverrideIsCountedLimitedAndNamesAnAuthorizedBadge) {
    const QString blank = "Blank input not allowed.";
    const struct {
        const char* name;
        QStringList count;          // the tool's override count file; empty: none
        QStringList authorizations; // empty: no list
        QString badge;              // empty: the dialog is cancelled
        bool dialog;                // the dialog opens
        bool overridden;
        QStringList messages;
        QStringList logged; // entries that must be there
        QString countAfter; // the count file's line afterwards; empty: no file
    } cases[] = {
        {"limit reached",
         {"1"},
         {},
         "B-100",
         false,
         false,
         {"This tool has already been overridden.  It must be re-valued."},
         {"Tool override request denied.  This tool has already been overridden."},
         "1"},
        {"cancelled", {}, {}, "", true, false, {}, {"Tolerance override process CANCELLED!"}, ""},
        {"accepted without a list",
         {},
         {},
         "b-100",
         true,
         true,
         {blank},
         {"Tolerance OVERRIDDEN! User: ANN, Badge B-100", "User OVERRODE the tolerance restrictions"},
         "1"},
        {"a badge not on the list",
         {},
         {"B-100", "C-200"},
         "B-999",
         true,
         false,
         {blank, "Badge B-999 is not authorized to override tolerances."},
         {"MSG BOX: Badge B-999 is not authorized to override tolerances."},
         ""},
        {"a badge on the list",
         {" 0"},
         {"b-100 "},
         "B-100",
         true,
         true,
         {blank},
         {"Badge B-100 is on the override authorization list.",
          "Tolerance OVERRIDDEN! User: ANN, Badge B-100"},
         "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        if (!c.count.isEmpty()) {
            ASSERT_TRUE(EnsureDirectoryExists(ToolDefinitionFolder()));
            ASSERT_TRUE(TextFileContainer(c.count).SaveToFile(CountFile()));
        }
        if (!c.authorizations.isEmpty()) {
            ASSERT_TRUE(TextFileContainer(c.authorizations).SaveToFile(AuthorizationList()));
        }
        ProcLocate& locate = OpenRejected();
        const QStringList statusesBefore = Statuses(locate);
        std::vector<Vector> measuredBefore;
        for (int i = 0; i < locate.points.GetSize(); ++i)
            measuredBefore.push_back(locate.points.GetAt(i)->measured);
        if (c.dialog && c.badge.isEmpty())
            runner.QueueDialog([](QDialog&) { return int(QDialog::Rejected); });
        else if (c.dialog)
            runner.QueueDialog(FillOverride("ann", c.badge));

        ASSERT_TRUE(robot->Press("Override Tolerances"));

        EXPECT_EQ(runner.dialogTitles.filter("Tolerance Override").size(), c.dialog ? 1 : 0);
        EXPECT_EQ(runner.pendingDialogs(), 0);
        EXPECT_EQ(runner.messages, c.messages);
        for (const QString& entry : c.logged)
            EXPECT_TRUE(Logged(entry)) << entry.toStdString();
        EXPECT_EQ(locate.overrideActive, c.overridden);
        TextFileContainer count;
        EXPECT_EQ(count.LoadFromFile(CountFile()) ? count.Lines().value(0) : QString(), c.countAfter);
        if (c.overridden) {
            // The balls sent back came back with their last measurement; the locate went on.
            EXPECT_EQ(Statuses(locate), QStringList(8, "1"));
            for (int i = 0; i < locate.points.GetSize(); ++i)
                EXPECT_EQ(locate.points.GetAt(i)->measured, measuredBefore[i]) << i;
            EXPECT_TRUE(EntriesStartingWith("Fit Successful.\n")
                            .value(0)
                            .contains("\n**** USING TOLERANCE OVERRIDES ****\n"));
            EXPECT_EQ(context->currentStep, context->toolPhaseStart);
            EXPECT_EQ(window->overrideBanner->text(), "TOLERANCE OVERRIDDEN.  Revalue tool soon.");
            EXPECT_EQ(Files("QUELT_*_TB0_*").size(), 2);
            EXPECT_TRUE(Logged("Tooling Ball Measurements for OVERRIDE saved to: " + ToolDefinitionFolder() +
                               "T7_OB.csv"));
            EXPECT_EQ(Logged("No override authorization list is configured (" + AuthorizationList() +
                             "); badge B-100 is not checked."),
                      c.authorizations.isEmpty());
        } else {
            EXPECT_EQ(Statuses(locate), statusesBefore);
            EXPECT_EQ(context->currentStep, context->imlLocateStep);
            EXPECT_EQ(window->overrideBanner->text(), "");
            EXPECT_FALSE(QFile::exists(ToolDefinitionFolder() + "T7_OB.csv"));
            EXPECT_TRUE(Files("QUELT_*").isEmpty());
            EXPECT_FALSE(Logged("MSG BOX: This tool has already been overridden.  It must be re-valued."));
            // Refused for good only when the limit is reached.
            EXPECT_EQ(robot->ActionCaption(4), c.dialog ? "Override Tolerances" : "");
        }
    }
}

// The tool-phase locate measures the balls the IML locate used, at their nominals, or after an
// override there at the places the IML locate measured them; the override is told at the end.
TEST_F(LocateOverride, TheToolPhaseLocatesOnTheImlBallsOrTheOverrideNominals) {
    for (const bool overridden : {false, true}) {
        SCOPED_TRACE(overridden ? "override" : "no override");
        Restart();
        UseBalls(8);
        StartInstrument();
        WriteConnectionFile({"127.0.0.1," + QString::number(InstrumentPort())});
        WriteToolDefinition(overridden ? kThreeDisplaced : std::map<QString, Vector>{{"TB3", {0.03, 0, 0}}});
        WriteTransformGuess(GuessOffBy(0.01, Vector(0.03, -0.02, 0.02)));
        WriteDriveFile();
        context->settings->checklistPreTool = {"Remove the part."};
        JobEntry entry = TypedJob();
        runner.messages.clear();

        QStringList toolBalls, imlUsed, toolActions, banners;
        std::vector<Vector> toolNominals, imlMeasuredInTool;
        int result = -1;
        runner.QueueDialog([&](QDialog& dialog) {
            auto& w = dynamic_cast<DMain&>(dialog);
            OperatorRobot robot(w);
            robot.Open();
            EXPECT_EQ(robot.SignChecklist(runner), 0); // no Pre-IML lines: the first press completes it
            robot.Press("Check Off");
            EXPECT_TRUE(robot.Press("Auto Mode"));
            if (overridden) {
                runner.QueueDialog(FillOverride("ann", "B-100"));
                EXPECT_TRUE(robot.Press("Override Tolerances"));
            }
            const ProcLocate& iml = *context->StepAs<ProcLocate>(context->imlLocateStep);
            for (int i = 0; i < iml.points.GetSize(); ++i) {
                const LocPoint& p = *iml.points.GetAt(i);
                if (p.status == LocPoint::kMeasured && !p.ignoreInFit) {
                    imlUsed << p.name;
                    imlMeasuredInTool.push_back(overridden ? iml.locateTransform * p.measured : p.nominal);
                }
            }
            banners << w.overrideBanner->text();
            EXPECT_EQ(robot.SignChecklist(runner), 1);
            banners << w.overrideBanner->text();
            const ProcLocate& tool = *context->StepAs<ProcLocate>(context->toolPhaseStart + 1);
            for (int i = 0; i < tool.points.GetSize(); ++i) {
                toolBalls << tool.points.GetAt(i)->name;
                toolNominals.push_back(tool.points.GetAt(i)->nominal);
            }
            toolActions = robot.VisibleActions();
            EXPECT_EQ(robot.StatusLine1(), "Press Auto Measure when ready.");
            EXPECT_TRUE(robot.Press("Auto Mode"));
            EXPECT_TRUE(robot.Press("Done")); // the thickness results close the plan
            result = robot.Result();
            return result;
        });
        ASSERT_TRUE(LaunchProcess(*context, entry, nullptr));

        EXPECT_EQ(result, QDialog::Accepted);
        EXPECT_EQ(imlUsed.size(), overridden ? 8 : 7);
        EXPECT_EQ(toolBalls, imlUsed);
        ASSERT_EQ(toolNominals.size(), imlMeasuredInTool.size());
        for (size_t i = 0; i < toolNominals.size(); ++i)
            EXPECT_LT(toolNominals[i].Distance(imlMeasuredInTool[i]), 1e-5) << i; // six decimals in the file
        EXPECT_EQ(toolActions, QStringList{"Auto Mode"});
        const QString banner = overridden ? "TOLERANCE OVERRIDDEN.  Revalue tool soon." : "";
        EXPECT_EQ(banners, QStringList({banner, banner}));
        EXPECT_EQ(Logged("TOOL Locate step - using measured points from IML step for the nominals."),
                  overridden);
        const QString told = "The Tooling Ball tolerances were overridden for this run of QUELT.\n"
                             "You must run the Tool Re-Value process on this tool before further use.";
        EXPECT_EQ(runner.messages,
                  overridden ? QStringList({"Blank input not allowed.", told}) : QStringList());
        EXPECT_EQ(Logged(told), overridden);
        EXPECT_EQ(Files("QUELT_PN_S1_TOOL_TB0_*").size(), 2);
        EXPECT_EQ(ReadOverrideCount(ToolDefinitionFolder() + "T7_OC.csv"), overridden ? 1 : 0);
    }
}

// The override count is the safety counter that limits overrides per tool: a count that cannot be
// written is shown with the other files of the locate, not only logged.
TEST_F(LocateOverride, AnOverrideCountThatCannotBeWrittenIsShown) {
    ProcLocate& locate = OpenRejected();
    ASSERT_TRUE(QDir().mkpath(CountFile())); // a folder where the count file belongs
    runner.QueueDialog(FillOverride("ann", "B-100"));
    ASSERT_TRUE(robot->Press("Override Tolerances"));
    EXPECT_TRUE(locate.overrideActive);
    EXPECT_TRUE(Logged("Could not write Override file " + CountFile() + " !!!"));
    const QString shown = "Override count could not be saved to " + CountFile();
    EXPECT_TRUE(runner.messages.join('\n').contains(shown)) << runner.messages.join('|').toStdString();
}

// The tool phase is located on the override nominals only when they are this job's IML locate's: a
// file left by an earlier job of the tool (this job's write failed, or another station wrote one
// since) ends the process with what to do, instead of a locate on other balls.
TEST_F(LocateOverride, OverrideNominalsThatAreNotThisJobsEndTheToolPhaseWithWhatToDo) {
    UseBalls(8);
    StartInstrument();
    WriteConnectionFile({"127.0.0.1," + QString::number(InstrumentPort())});
    WriteToolDefinition(kThreeDisplaced);
    WriteTransformGuess(GuessOffBy(0.01, Vector(0.03, -0.02, 0.02)));
    WriteDriveFile();
    context->settings->checklistPreTool = {"Remove the part."};
    JobEntry entry = TypedJob();
    runner.messages.clear();
    const QString nominals = ToolDefinitionFolder() + "T7_OB.csv";
    bool closed = false;
    runner.QueueDialog([&](QDialog& dialog) {
        auto& w = dynamic_cast<DMain&>(dialog);
        OperatorRobot robot(w);
        robot.Open();
        robot.Press("Check Off");
        EXPECT_TRUE(robot.Press("Auto Mode"));
        runner.QueueDialog(FillOverride("ann", "B-100"));
        EXPECT_TRUE(robot.Press("Override Tolerances"));
        // An earlier job's file in its place.
        EXPECT_TRUE(
            TextFileContainer(QStringList{"TB1,1,2,3", "TB2,4,5,6", "TB3,7,8,10"}).SaveToFile(nominals));
        robot.SignChecklist(runner);
        closed = robot.Closed();
        return robot.Result();
    });
    ASSERT_TRUE(LaunchProcess(*context, entry, nullptr));
    EXPECT_TRUE(closed) << "the process ends at the tool locate";
    const QString text =
        "The override nominals " + nominals +
        " do not hold the tooling balls this job's IML locate was accepted on, so the tool phase "
        "cannot be located on them.\nThe process ends.  Revalue the tool, then measure this job "
        "again from its IML phase.";
    EXPECT_TRUE(runner.messages.contains(text)) << runner.messages.join('|').toStdString();
    EXPECT_TRUE(Logged(text));
    EXPECT_FALSE(Logged("TOOL Locate step - using measured points from IML step for the nominals."));
}
