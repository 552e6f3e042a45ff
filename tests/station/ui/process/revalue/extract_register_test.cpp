// The two runs of the analysis stand-in as the revaluation starts them: the extraction hands its
// nominals to the measuring steps, the registration's results are kept and shown by the results
// step; every failure is a message and hands nothing on.
#include "ReValueFixture.h"

#include "process/MainList.h"
#include "process/ProcToolReValResults.h"

#include <QDir>
#include <functional>

using ExtractNominals = ReValueFixture;

TEST_F(ExtractNominals, HandsTheT1T2AndSurfaceNominalsToTheMeasuringSteps) {
    ASSERT_TRUE(reValue->ExtractNominals()) << runner.messages.join('|').toStdString();
    EXPECT_TRUE(runner.messages.isEmpty());

    const auto* brackets = context->StepAs<ProcLocate>(reValue->bracketStep);
    // Stops the test on a wrong count, before the loop indexes the points and Brackets() by the
    // same i.
    ASSERT_EQ(brackets->points.GetSize(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(brackets->points.GetAt(i)->name, Brackets()[i].first);
        // The tolerance is far below six decimals, so a nominal rounded on its way through the job
        // file and nominals.dat would be noticed.
        EXPECT_LT(brackets->points.GetAt(i)->nominal.Distance(Brackets()[i].second), 1e-9);
    }
    const auto* surface = context->StepAs<ProcScan>(reValue->surfaceStep);
    ASSERT_EQ(surface->points.GetSize(), 3);
    // The middle point stands for all three. It lies at X 0, Y 5 on the tool surface, and its
    // direction must be the surface normal at that same place.
    const ScanPoint& sa2 = *surface->points.GetAt(1);
    EXPECT_EQ(sa2.name, "SA2");
    EXPECT_LT(sa2.imlNominal.Distance(Surface()[1].second), 1e-9);
    EXPECT_LT(sa2.direction.Distance(scene.tool.Normal(0, 5)), 1e-9);

    // The tool's files and the plans were gathered into the work folder; the job file is the copy.
    for (const char* name :
         {"PN_Template.tyjob", "T7_TB.csv", "TY Data Extraction.mp", "TY Part Registration.mp",
          "settings.txt", "PlanarFitProfile.tyfit", "nominals.dat"})
        EXPECT_TRUE(QFile::exists(WorkFolder() + name)) << name;
    EXPECT_EQ(reValue->localTemplate, WorkFolder() + "PN_Template.tyjob");
    EXPECT_EQ(reValue->serverBallFile, ToolDefinitionFolder() + "T7_TB.csv");
    EXPECT_TRUE(
        Logged("Copying " + PartFolder() + "PN_Template.tyjob to " + WorkFolder() + "PN_Template.tyjob"));
    // %2 occurs twice, so the work folder goes in front of both the plan and the job file.
    EXPECT_TRUE(Logged(QString("Launching TY: %1 /MP \"%2TY Data Extraction.mp\" \"%2PN_Template.tyjob\"")
                           .arg(TESSALY_STANDIN_EXE, WorkFolder())));
    EXPECT_TRUE(Logged("Watching for file: " + WorkFolder() + "nominals.dat"));
}

TEST_F(ExtractNominals, StopsAtTheFirstFailureWithItsMessageAndHandsNothingOn) {
    // Each case spoils one thing in an otherwise complete setup. A folder with a child takes the
    // place of nominals.dat because it cannot be removed like a file. Dropping the first job line
    // loses T1-A, which leaves 4 - 1 = 3 T1/T2 points, the number in the message.
    const struct {
        const char* what;
        std::function<void()> spoil;
        // May hold %1 for the work folder, filled in after Restart() when the message is compared.
        QString message;
    } cases[] = {
        {"no job file", [this] { QFile::remove(PartFolder() + "PN_Template.tyjob"); },
         "Could not copy TY Part Template file."},
        {"no tool definition", [this] { QFile::remove(ToolDefinitionFolder() + "T7_TB.csv"); },
         "Could not copy Tool Ball definition file."},
        {"no extraction plan", [this] { QFile::remove(PlansFolder() + "TY Data Extraction.mp"); },
         "Could not copy TY Extraction MP file."},
        {"no registration plan", [this] { QFile::remove(PlansFolder() + "TY Part Registration.mp"); },
         "Could not copy TY Registration MP file."},
        {"no fit profile", [this] { QFile::remove(PlansFolder() + "PlanarFitProfile.tyfit"); },
         "Could not copy 'PlanarFitProfile.tyfit' from MP source directory to local folder."},
        {"an old nominals file that stays", [this] { QDir().mkpath(WorkFolder() + "nominals.dat/held"); },
         "Could not remove the old %1nominals.dat before the analysis run."},
        {"a job the analysis refuses",
         [this] { Write(PartFolder() + "PN_Template.tyjob", JobLines().mid(1)); },
         "Error loading MP Results: PN_Template.tyjob: the job needs exactly 4 T1/T2 points, it has 3."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        c.spoil();
        // False alone would not tell which check failed; the exact message list shows that the run
        // stopped at the spoiled item and reported nothing further.
        EXPECT_FALSE(reValue->ExtractNominals());
        EXPECT_EQ(runner.messages.join('|').toStdString(),
                  QString(c.message).replace("%1", WorkFolder()).toStdString());
        // value(0) gives an empty string for an empty list, so a missing message fails the check
        // instead of ending the test run.
        EXPECT_TRUE(Logged("MSG BOX: " + runner.messages.value(0)));
        // The steps keep what they loaded: the tool's balls, the drive file's point.
        EXPECT_EQ(context->StepAs<ProcLocate>(reValue->bracketStep)->points.GetAt(0)->name, "TB1");
        EXPECT_EQ(context->StepAs<ProcScan>(reValue->surfaceStep)->points.GetAt(0)->name, "P1");
    }
}

using RegisterToPart = ReValueFixture;

TEST_F(RegisterToPart, KeepsTheResultsWhichTheResultsStepListsNameFirst) {
    ASSERT_TRUE(reValue->ExtractNominals());
    // Needs the nominals from the extraction, since it computes the measured positions from them.
    MeasureEverythingAtTheModel();
    ASSERT_TRUE(reValue->RegisterToPart()) << runner.messages.join('|').toStdString();
    EXPECT_TRUE(runner.messages.isEmpty());
    // first() must not be called on an empty list, hence the ASSERT.
    ASSERT_FALSE(reValue->results.Lines().isEmpty());
    EXPECT_EQ(reValue->results.Lines().first(), "0,Status");
    EXPECT_TRUE(QFile::exists(WorkFolder() + "TB_ReValued.csv"));
    // One line for each of the three surface points, with no header.
    EXPECT_EQ(Read(WorkFolder() + "Surface_Measurements.csv").size(), 3);
    // The results are logged as a single entry with their line breaks.
    EXPECT_TRUE(Logged(reValue->results.Lines().join('\n')));

    // The list: every line of two or more items, item 2 as the name and item 1 as the value.
    reValue->results =
        TextFileContainer({"0", "0.000100,T1/T2 RMS (in),extra", "lonely", "12,Surface points"});
    // The window is needed only for its list; FillList is called directly on the step, so the
    // plan's current step plays no part.
    DMain window(*context);
    auto* step = context->StepAs<ProcToolReValResults>(context->steps.GetSize() - 1);
    ASSERT_NE(step, nullptr);
    step->FillList(*window.mainList);
    // Of the four lines, "0" and "lonely" have one item and are skipped. The third item "extra"
    // does not keep its line out and is not shown.
    ASSERT_EQ(window.mainList->GetItemCount(), 2);
    EXPECT_EQ(window.mainList->GetItemText(0, 0), "T1/T2 RMS (in)");
    EXPECT_EQ(window.mainList->GetItemText(0, 1), "0.000100");
    EXPECT_EQ(window.mainList->GetItemText(1, 0), "Surface points");
    EXPECT_EQ(window.mainList->GetItemText(1, 1), "12");
}

TEST_F(RegisterToPart, AFailedRunOrAnOldAnswerThatStaysIsReported) {
    // The first case lets the analysis run and refuse a surface point name it does not know. The
    // other two put a filled folder where an old output file would be, so the removal fails before
    // the run; an answer left from an earlier run could otherwise pass for the new one.
    const struct {
        const char* what;
        std::function<void()> spoil;
        QString message;
    } cases[] = {
        {"the analysis refuses the measurements",
         [this] { context->StepAs<ProcScan>(reValue->surfaceStep)->points.GetAt(0)->name = "XX"; },
         "Results file indicates a problem with the part registration.  Exiting."},
        {"an old results file that stays",
         [this] { QDir().mkpath(WorkFolder() + "registration results.csv/x"); },
         "Could not remove the old %1registration results.csv before the analysis run."},
        {"an old revalued file that stays", [this] { QDir().mkpath(WorkFolder() + "TB_ReValued.csv/x"); },
         "Could not remove the old %1TB_ReValued.csv before the analysis run."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        // A failure here ends the test, because the case would then prove nothing about the
        // registration.
        ASSERT_TRUE(reValue->ExtractNominals());
        MeasureEverythingAtTheModel();
        // Must follow the extraction, which replaces the surface step's points: a point renamed to
        // XX earlier would be lost.
        c.spoil();
        EXPECT_FALSE(reValue->RegisterToPart());
        // The %1 in the expected text becomes the work folder; the first message has none and
        // stays as it is.
        EXPECT_EQ(runner.messages.join('|').toStdString(),
                  QString(c.message).replace("%1", WorkFolder()).toStdString());
    }
}
