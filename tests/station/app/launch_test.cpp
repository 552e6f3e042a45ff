/*
 * Checks the way from the job entry fields to the process window: the plan of steps, the questions
 * and refusals that come before the window, and the log rows and files a launch leaves. SetUp
 * writes a small tool file and drive file under root; most tests change one of these or add job
 * files, then call LaunchProcess with the shared entry. The runner plays the operator: answers and
 * dialogs are queued before the call, messages and dialogTitles are read after it. A queued dialog
 * that returns Rejected closes the process window at once, so no measuring takes place.
 */
#include "StationFixture.h"

#include "points/LocPointList.h"
#include "points/ScanPointList.h"
#include "process/DMain.h"
#include "process/JobEntry.h"
#include "process/ProcCheckList.h"
#include "process/ProcDrift.h"
#include "process/ProcLocate.h"
#include "process/ProcOpCheck.h"
#include "process/ProcResults.h"
#include "process/ProcScan.h"
#include "process/ProcessPlans.h"
#include "process/ToolReValue.h"

#include <QFileInfo>

// Supplies one small job that can be launched as it stands. gtest builds a new fixture object for
// each test, so a change to entry does not reach the next test, but it does last until the end of
// its own.
class Launch : public StationFixture {
protected:
    void SetUp() override {
        StationFixture::SetUp();
        // Name and X, Y, Z of each ball. The three are not on one line, the least that fixes a
        // rigid transform.
        WriteLines(root + "Part_Templates/PN/Tool Definition/T7_TB.csv",
                   {"B1,0,0,0", "B2,10,0,0", "B3,0,10,0"});
        // One drive row without a header line: P1 at the origin, nominal thickness 0.25, limits
        // -0.01 and 0.01.
        WriteLines(root + "Part_Templates/PN/PN_VGLR_R01.csv", {"P1,0,0,0,0,0,1,0.25,-0.01,0.01"});
        ASSERT_TRUE(QDir().mkpath(root + "Serial_Jobs")); // the server's fixed folder, as at start-up
        entry.partNumber = "PN";
        entry.serialNumber = "S1";
        entry.toolNumber = "T7";
        entry.userName = "Ann";
    }
    // Counts the rows whose third cell is exactly the start header. QStringList::value gives an
    // empty string past the end, so a row with fewer cells adds 0 and needs no length check.
    int HeaderCount(const QString& path) const {
        int count = 0;
        for (const QStringList& row : ReadRows(path))
            count += row.value(2) == "---------- Starting QUELT process: ----------";
        return count;
    }
    JobEntry entry;
};

// The order expected is operational checks 0, IML checklist 1, locate 2, scan 3, drift 4, tool
// checklist 5, locate 6, scan 7, drift 8, analysis 9. Steps refer to each other by index, so a
// step inserted or moved in the plan also shifts the stored indices checked here.
TEST_F(Launch, ThicknessPlanHoldsTheStepsThatExistWithTheirCaptionsAndFlags) {
    context->BuildPlan(false);
    ASSERT_EQ(context->steps.GetSize(), 10);
    auto* opCheck = context->StepAs<ProcOpCheck>(0);
    // StepAs returns nullptr when the step at the index is of another kind, so this also proves
    // the kind, and it must stop the test before the pointer is used.
    ASSERT_NE(opCheck, nullptr);
    EXPECT_EQ(opCheck->name, "Laser Radar Operational Checks");
    ASSERT_EQ(opCheck->columns.GetSize(), 2);
    EXPECT_EQ(opCheck->columns[0]->caption, "Instrument Check");
    EXPECT_EQ(opCheck->columns[0]->width, 200);
    EXPECT_EQ(opCheck->columns[1]->caption, "Result");
    EXPECT_EQ(opCheck->columns[1]->width, 50);
    auto* preIml = context->StepAs<ProcCheckList>(1);
    ASSERT_NE(preIml, nullptr);
    EXPECT_EQ(preIml->name, "Pre-IML Measurement Checklist");
    EXPECT_TRUE(preIml->imlPhase);
    EXPECT_EQ(context->imlLocateStep, 2);
    EXPECT_EQ(context->imlScanStep, 3);
    EXPECT_EQ(context->toolPhaseStart, 5);
    auto* preTool = context->StepAs<ProcCheckList>(context->toolPhaseStart);
    ASSERT_NE(preTool, nullptr);
    EXPECT_EQ(preTool->name, "Pre-Tool Measurement Checklist");
    EXPECT_FALSE(preTool->imlPhase);

    // The two locates: the IML one measures from scratch, the tool one starts from its transform.
    const struct {
        int index;
        bool imlPhase, haveFit;
    } locates[] = {{context->imlLocateStep, true, false}, {context->toolPhaseStart + 1, false, true}};
    // The second entry is step 6, right after the tool checklist at toolPhaseStart 5.
    for (const auto& l : locates) {
        auto* locate = context->StepAs<ProcLocate>(l.index);
        ASSERT_NE(locate, nullptr) << l.index;
        EXPECT_EQ(locate->name, "Measure Tooling Balls");
        EXPECT_EQ(locate->imlPhase, l.imlPhase);
        EXPECT_FALSE(locate->reValueStep);
        EXPECT_FALSE(locate->measureOnly);
        EXPECT_EQ(locate->haveFit, l.haveFit);
        QStringList columns;
        // Each column becomes one string, such as "Status/2/140" for caption, format and width. A
        // single list comparison then covers the number of columns, their order and these three
        // properties.
        for (const ProcStep::ListColumn* column : locate->columns)
            columns << QString("%1/%2/%3").arg(column->caption).arg(column->format).arg(column->width);
        EXPECT_EQ(columns, QStringList({"Tooling Ball/0/180", "Status/2/140", "Error/1/80"}));
    }
    // Each scan follows its locate and is checked for drift right after it.
    const struct {
        int index;
        const char* scan;
        bool imlPhase;
        // The tool scan holds 3, the index of the IML scan it belongs with; the IML scan has no
        // such partner and holds -1.
        int imlScanIndex;
    } scans[] = {{3, "Scan IML Surface", true, -1}, {7, "Scan Tool Surface", false, 3}};
    for (const auto& sc : scans) {
        auto* scan = context->StepAs<ProcScan>(sc.index);
        ASSERT_NE(scan, nullptr) << sc.index;
        EXPECT_EQ(scan->name, sc.scan);
        EXPECT_EQ(scan->imlPhase, sc.imlPhase);
        EXPECT_EQ(scan->imlScanIndex, sc.imlScanIndex);
        // Joined with ||, so the check fails if either flag is set.
        EXPECT_FALSE(scan->repeatScan || scan->remeasureMode);
        QStringList columns;
        for (const ProcStep::ListColumn* column : scan->columns)
            columns << QString("%1/%2/%3").arg(column->caption).arg(column->format).arg(column->width);
        EXPECT_EQ(columns, QStringList({"Scan Point/0/180", "Status/0/140", "Error/1/80"}));
        // Worked for the tool scan at 7: its drift step is 8, which must point back to the locate
        // at 6 and the scan at 7.
        auto* drift = context->StepAs<ProcDrift>(sc.index + 1);
        ASSERT_NE(drift, nullptr) << sc.index + 1;
        EXPECT_EQ(drift->name, "Check Tooling Balls for Drift");
        EXPECT_EQ(drift->imlPhase, sc.imlPhase);
        EXPECT_EQ(drift->locateIndex, sc.index - 1);
        EXPECT_EQ(drift->scanIndex, sc.index);
        columns.clear();
        for (const ProcStep::ListColumn* column : drift->columns)
            columns << QString("%1/%2/%3").arg(column->caption).arg(column->format).arg(column->width);
        EXPECT_EQ(columns, QStringList({"Tooling Ball/0/180", "Result/0/140", "Drift/1/80"}));
    }
    // The analysis closes the plan and pairs the two scans.
    auto* results = context->StepAs<ProcResults>(9);
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(results->name, "Analyze Measurements to Compute Thickness");
    EXPECT_FALSE(results->imlPhase || results->reValueStep);
    EXPECT_EQ(results->imlScanIndex, 3);
    EXPECT_EQ(results->toolScanIndex, 7);
    QStringList columns;
    for (const ProcStep::ListColumn* column : results->columns)
        columns << QString("%1/%2/%3").arg(column->caption).arg(column->format).arg(column->width);
    EXPECT_EQ(columns, QStringList({"Scan Point/0/180", "Meas. Thickness/0/80", "Nom. Thickness/1/80",
                                    "Extra Thickness/1/80"}));
    // Lookups by index check range and kind.
    EXPECT_EQ(context->StepAs<ProcOpCheck>(1), nullptr);
    // 10 is one past the last step. The -1 below is also what a scan without a partner stores in
    // imlScanIndex, so looking that up gives nullptr and no stray step.
    EXPECT_EQ(context->StepAs<ProcStep>(10), nullptr);
    EXPECT_EQ(context->StepAs<ProcStep>(-1), nullptr);

    // Switches the same context to the revaluation. Its checklist is found through
    // toolReValue->checklistStep, because toolPhaseStart and imlLocateStep keep their thickness
    // plan values and say nothing about the revaluation's steps.
    context->ResetProcess(true);
    EXPECT_TRUE(context->toolReValueMode);
    auto* reValueList = context->StepAs<ProcCheckList>(context->toolReValue->checklistStep);
    ASSERT_NE(reValueList, nullptr);
    EXPECT_EQ(reValueList->name, "Pre-Tool ReValue Measurement Checklist");
    EXPECT_TRUE(reValueList->reValueStep);
    EXPECT_EQ(context->toolPhaseStart, 5); // left as the thickness plan set it
    EXPECT_EQ(context->imlLocateStep, 2);
}

TEST_F(Launch, HeaderIsWrittenTwiceAndOnlyTheSecondReachesTheRecordLogs) {
    bool runningInWindow = false;
    runner.QueueDialog([&](QDialog& window) {
        // Read from inside the dialog, since processRunning is false again once LaunchProcess has
        // returned. The cast brings both pointers to QDialog before they are compared.
        runningInWindow =
            context->processRunning && static_cast<QDialog*>(context->processWindow.data()) == &window;
        return int(QDialog::Rejected);
    });
    // True although the window was closed with Rejected: the result tells that the process window
    // was run, not that the operator finished the job.
    ASSERT_TRUE(LaunchProcess(*context, entry, nullptr));
    EXPECT_TRUE(runningInWindow);
    EXPECT_FALSE(context->processRunning);
    EXPECT_EQ(runner.dialogTitles, QStringList{"Harlund - QUELT"});
    EXPECT_EQ(HeaderCount(MainLog()), 2);
    EXPECT_EQ(HeaderCount(root + "Serial_Jobs/PN/S1/QUELT/log.csv"), 1);
    EXPECT_EQ(HeaderCount(root + "QUELT_Backup/Serial_Jobs/PN/S1/QUELT/log.csv"), 1);
    // The job has no measurement files yet, which makes it pre-comp; the last test here launches
    // with a finished run on disk and gets post-comp.
    EXPECT_TRUE(LogHasEntry(MainLog(), "Type: Pre-Comp"));
}

// The cases share one fixture, so each must undo its change before the next: the user name is
// restored, the override file removed, and the recorded messages and titles cleared.
TEST_F(Launch, StopsBeforeTheWindowOnBlankFieldsOverrideAnswerAndPendingResume) {
    // Blank user.
    entry.userName = "";
    EXPECT_FALSE(LaunchProcess(*context, entry, nullptr));
    EXPECT_EQ(runner.messages.value(0), "Username cannot be blank.");
    // The blank user is refused before even the first start header is logged.
    EXPECT_EQ(HeaderCount(MainLog()), 0);
    entry.userName = "Ann";

    // A tool used with an override: "No" stops, "Yes" goes on; a count too large for an int is
    // still a large count.
    const struct {
        // Contents of the override file. " 2,x" has a blank before the number and a second cell
        // after it, and must still raise the question; 99999999999 is beyond 2147483647, the
        // largest 32-bit int.
        const char* count;
        QMessageBox::StandardButton answer;
        bool launched;
    } overrides[] = {{" 2,x", QMessageBox::No, false},
                     {" 2,x", QMessageBox::Yes, true},
                     {"99999999999", QMessageBox::No, false}};
    for (const auto& o : overrides) {
        WriteLines(root + "Part_Templates/PN/Tool Definition/T7_OC.csv", {o.count});
        // Cleared each round, so the sizes checked below count this launch alone.
        runner.messages.clear();
        runner.dialogTitles.clear();
        runner.QueueAnswer(o.answer);
        // A dialog is queued just for the case that should get as far as the window.
        if (o.launched)
            runner.QueueDialog([](QDialog&) { return int(QDialog::Rejected); });
        EXPECT_EQ(LaunchProcess(*context, entry, nullptr), o.launched) << o.count;
        ASSERT_EQ(runner.messages.size(), 1) << o.count;
        EXPECT_TRUE(runner.messages[0].startsWith("This tool has been used with a Tolerance Override."))
            << o.count;
        EXPECT_EQ(runner.dialogTitles.size(), o.launched ? 1 : 0) << o.count;
    }
    // Left in place, it would raise the override question first in the next launch, and the No
    // queued there would answer that instead of the resume question.
    QFile::remove(root + "Part_Templates/PN/Tool Definition/T7_OC.csv");

    // IML files without the data a resume reads are an interrupted run: offered again, and left
    // as they are when the operator declines.
    WriteLines(root + "Serial_Jobs/PN/S1/PN_S1_P0_01-02-26.csv", {"x"});
    // Together with the P0 file this gives the job an IML scan and its drift check, with nothing
    // from the tool phase.
    WriteLines(root + "Serial_Jobs/PN/S1/QUELT/QUELT_PN_S1_IML_DRIFT0_01-02-26.csv", {"x"});
    runner.messages.clear();
    runner.dialogTitles.clear();
    runner.QueueAnswer(QMessageBox::No);
    EXPECT_FALSE(LaunchProcess(*context, entry, nullptr));
    EXPECT_TRUE(runner.dialogTitles.isEmpty());
    ASSERT_EQ(runner.messages.size(), 1);
    EXPECT_TRUE(runner.messages[0].startsWith("The IML phase of this job was interrupted"));
    EXPECT_TRUE(QFile::exists(root + "Serial_Jobs/PN/S1/PN_S1_P0_01-02-26.csv"));
}

// A drive file's skipped rows and duplicated names are told once, before the window opens, and
// logged; the process still runs on the rows that were read.
TEST_F(Launch, DriveFileProblemsAreShownOnceBeforeTheWindowAndLogged) {
    WriteLines(root + "Part_Templates/PN/PN_VGLR_R01.csv",
               {"Name,X,Y,Z,IX,IY,IZ,T,Lo,Hi", "P1,0,0,0,0,0,1,0.25,-0.01,0.01",
                "P2,1,0,0,1,0,1,-5,-0.01,0.01", "", "p1 ,2,0,0,2,0,1,0.25,-0.01,0.01"});
    runner.QueueDialog([](QDialog&) { return int(QDialog::Rejected); });
    ASSERT_TRUE(LaunchProcess(*context, entry, nullptr));
    // Both problems come in one message box, under the path of the drive file, not in a box each.
    ASSERT_EQ(runner.messages.size(), 1) << runner.messages.join('|').toStdString();
    EXPECT_EQ(runner.messages[0], "Drive file " + root +
                                      "Part_Templates/PN/PN_VGLR_R01.csv:\n"
                                      "Line 3 skipped: negative nominal thickness\n"
                                      "Point name used more than once: p1 ");
    // In the log the problem is an entry of its own, without the path line above it.
    EXPECT_TRUE(LogHasEntry(MainLog(), "Line 3 skipped: negative nominal thickness"));
    EXPECT_EQ(runner.dialogTitles.size(), 1);
}

// A drive file beyond the station's own limits (lowered in its "QUELT Station.ini" here) is refused
// at "Launch Process" with its size and the limit, before any window, and the job gets no file.
TEST_F(Launch, ADriveFileBeyondTheStationsLimitsIsRefusedWithItsSize) {
    WriteLines(root + "QUELT_Config/QUELT Station.ini", {"[driveFile]", "rowLimit=3"});
    // The limits are taken up by Initialize, so the ini file has to be written first.
    ASSERT_TRUE(context->Initialize());
    // Without the lowered limit in force, the four rows below would not be one too many and the
    // refusal could not be provoked.
    ASSERT_EQ(context->driveFileLimits.rows, 3.0);
    const QString drive = root + "Part_Templates/PN/PN_VGLR_R01.csv";
    WriteLines(drive, {"P1,0,0,0,0,0,1,0.25,-0.01,0.01", "P2,1,0,0,1,0,1,0.25,-0.01,0.01",
                       "P3,2,0,0,2,0,1,0.25,-0.01,0.01", "P4,3,0,0,3,0,1,0.25,-0.01,0.01"});
    // Drops whatever Initialize reported, so that the single message expected below is the
    // launch's own.
    runner.messages.clear();
    EXPECT_FALSE(LaunchProcess(*context, entry, nullptr));
    ASSERT_EQ(runner.messages.size(), 1) << runner.messages.join('|').toStdString();
    // The path appears twice because the general load error and the size refusal each name the
    // file.
    const QString refusal =
        "Unable to load drive file from: " + drive + "\nThe drive file " + drive +
        " is too large: 4 rows, beyond the limit of 3 rows (\"driveFile/rowLimit\" in QUELT "
        "Station.ini).";
    EXPECT_TRUE(runner.messages[0].startsWith("Error loading data files needed for the process:\n" + refusal))
        << runner.messages[0].toStdString();
    EXPECT_TRUE(runner.dialogTitles.isEmpty());
    // The refusal comes before the job's folder is created, so a refused launch leaves no trace
    // that a later one could take for a run.
    EXPECT_FALSE(QFileInfo::exists(root + "Serial_Jobs/PN/S1/QUELT"));
}

// The station stopped after the pre-comp run's last tool file and before its report: the job is
// post-comp now, and its next launch computes the missing report from the run's files.
TEST_F(Launch, AFinishedPreCompRunWithoutItsReportGetsItAtTheNextLaunch) {
    const QString job = root + "Serial_Jobs/PN/S1/";
    LocPointList balls;
    ASSERT_TRUE(balls.loadNominals(root + "Part_Templates/PN/Tool Definition/T7_TB.csv"));
    // Measured positions equal to the nominals give both locates a perfect fit, so the transform
    // moves nothing and the scan values below can be read as they stand.
    for (int i = 0; i < balls.GetSize(); ++i) {
        balls.GetAt(i)->status = LocPoint::kMeasured;
        balls.GetAt(i)->measured = balls.GetAt(i)->nominal;
    }
    ScanPointList iml, tool;
    ASSERT_TRUE(iml.loadDriveFile(root + "Part_Templates/PN/PN_VGLR_R01.csv"));
    ASSERT_TRUE(tool.loadDriveFile(root + "Part_Templates/PN/PN_VGLR_R01.csv"));
    iml.GetAt(0)->status = tool.GetAt(0)->status = true;
    // The two surfaces lie 0.26 apart along Z at P1, 0.01 above its nominal thickness of 0.25.
    iml.GetAt(0)->measured = Vector(0, 0, 0.26);
    tool.GetAt(0)->measured = Vector(0, 0, 0);
    // Has to exist before the saves, since most of the run's files go into this subfolder.
    ASSERT_TRUE(QDir().mkpath(job + "QUELT"));
    for (const char* phase : {"IML", "TOOL"})
        ASSERT_TRUE(balls.save(job + QString("QUELT/QUELT_PN_S1_%1_TB0_01-02-26.csv").arg(phase)));
    // The IML phase gets a drift file and the tool phase none; the launch must still take the run
    // as finished.
    ASSERT_TRUE(balls.save(job + "QUELT/QUELT_PN_S1_IML_DRIFT0_01-02-26.csv"));
    // Each scan leaves two files: the measurements in the job folder and the observations under
    // QUELT with a QUELT_ prefix. P0 names the IML scan, T0 the tool scan.
    ASSERT_TRUE(iml.saveMeasurements(job + "PN_S1_P0_01-02-26.csv"));
    ASSERT_TRUE(iml.saveObservations(job + "QUELT/QUELT_PN_S1_P0_01-02-26.csv"));
    ASSERT_TRUE(tool.saveMeasurements(job + "PN_S1_T0_01-02-26.csv"));
    ASSERT_TRUE(tool.saveObservations(job + "QUELT/QUELT_PN_S1_T0_01-02-26.csv"));

    runner.QueueDialog([](QDialog&) { return int(QDialog::Rejected); });
    ASSERT_TRUE(LaunchProcess(*context, entry, nullptr));
    EXPECT_TRUE(context->postComp);
    // Stops the test before messages[0] is read from an empty list.
    ASSERT_FALSE(runner.messages.isEmpty());
    EXPECT_TRUE(runner.messages[0].startsWith(
        "The pre-comp run of this job has no thickness report.  Computing it from its files:"))
        << runner.messages[0].toStdString();
    // The report takes the run's number 0 but the date of this launch, not the 01-02-26 of the
    // files it is computed from.
    const QString report = "QUELT/QUELT_PN_S1_THICKNESS0_" + JobPaths::Today() + ".csv";
    ASSERT_TRUE(QFile::exists(job + report));
    EXPECT_TRUE(QFile::exists(root + "QUELT_Backup/Serial_Jobs/PN/S1/" + report));
    const QList<QStringList> rows = ReadRows(job + report);
    // At least one row comes before the points; P1, the drive file's single point, is the last
    // row.
    ASSERT_GE(rows.size(), 2);
    EXPECT_EQ(rows.back().value(0), "P1");
    EXPECT_TRUE(LogHasEntry(
        MainLog(), "The pre-comp run of this job has no thickness report.  Computing it from its files:"));
    // Its uncertainty beside it, from the run's two locates' ball files.
    const QString companion = "QUELT/QUELT_PN_S1_UNCERTAINTY0_" + JobPaths::Today() + ".csv";
    // The uncertainty file is announced in the same message as the missing report, not in a box of
    // its own.
    EXPECT_TRUE(runner.messages[0].contains("Thickness uncertainty saved to: " + job + companion))
        << runner.messages[0].toStdString();
    const QList<QStringList> uncertainty = ReadRows(job + companion);
    ASSERT_GE(uncertainty.size(), 2);
    EXPECT_EQ(uncertainty.back().value(0), "P1");
    // Compares the contents, so a backup that exists but is empty or cut short fails too.
    EXPECT_EQ(ReadRows(root + "QUELT_Backup/Serial_Jobs/PN/S1/" + companion), uncertainty);
}
