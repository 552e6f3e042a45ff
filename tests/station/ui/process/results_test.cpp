/*
 * Drives the last step of a scan plan through its window and compares what the screen, the log,
 * the report files and the PDF say with the analysis behind them. One set of tests fills the two
 * scans by hand with chosen excesses; another lets the simulator measure a whole job, so that the
 * thicknesses can be held against the simulated truth. Opening the window is what starts the
 * computation, so points, tolerances and any watcher that has to act during it must be in place
 * before OpenWindow. After that the robot presses buttons and reads rows, while runner.messages
 * collects what the operator would be told. Files are found by today's job paths, in the job
 * folder and in the backup folder.
 */
#include "PdfText.h"
#include "ProgressCancel.h"
#include "ResultsTestData.h"
#include "ScanFixture.h"

#include "QueltCtl.h"
#include "ThicknessMap.h"
#include "process/MainList.h"
#include "process/ProcLocate.h"
#include "process/ProcResults.h"
#include "process/ProcScan.h"
#include "scan/ScanPlanning.h"
#include "settings/QueltSettings.h"
#include "uncertainty/ErrorModelFile.h"
#include "widgets/ResultsPanel.h"
#include "widgets/ThicknessMapView.h"
#include "zel/ZelCsvWriter.h"
#include "zel/ZelWindows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTest>
#include <cmath>

namespace {

// A file that cannot be opened reads as empty, so two missing files compare equal. A comparison of
// two paths therefore needs another check that ties one of them to known content.
QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The results step at the end of a small plan: the IML scan, the tool scan, the analysis.
class ResultsFixture : public ScanFixture {
protected:
    // A row without a colour of its own gives an invalid QColor, which is why the expected colour
    // lists hold QColor() for such rows.
    QColor RowColour(int row) const {
        QColor text, background;
        return window->mainList->RowColors(row, text, background) ? background : QColor();
    }
    // The folder strings end with their separator, so the file name is appended directly.
    QString ReportPath(bool backup = false) const {
        const JobPaths paths = context->Paths();
        return (backup ? paths.backupRecordFolder() : paths.jobRecordFolder()) +
               paths.thicknessReportName(JobPaths::Today());
    }
    // Null when the window shows no step panel or the panel of another kind of step; Map() passes
    // that null on.
    ResultsPanel* Panel() const { return dynamic_cast<ResultsPanel*>(window->StepPanel()); }
    ThicknessMapView* Map() const { return Panel() ? Panel()->Map() : nullptr; }
    // The label below the map that says where the report and the PDF were saved.
    QStringList SavedLines() const {
        return Panel() ? Panel()->SavedText()->text().split('\n') : QStringList{"no results panel"};
    }
    // Takes the index of a point in the analysis, counted from 0 without a header row, and clicks
    // where the map itself says it drew that point. The results panel must be on screen, because
    // Map() is used without a null check.
    void ClickOnMap(int item) {
        QTest::mouseClick(Map(), Qt::LeftButton, {}, Map()->ItemPosition(item).toPoint());
    }
};

// Scan points made by hand: the job's plan is done up to its analysis.
class ResultsStep : public ResultsFixture {
protected:
    // The plan becomes step 0 for the IML scan, step 1 for the tool scan and step 2 for the
    // analysis, hence AddResults(0, 1) and currentStep 2. The points that AddScan put in are
    // cleared so that each test supplies its own, and status 1 on both scans marks them as done
    // without measuring.
    void SetUp() override {
        ResultsFixture::SetUp();
        scene = CleanScene();
        StartInstrument();
        PrepareJob();
        iml = AddScan(true);
        tool = AddScan(false, 0);
        iml->points.clear();
        tool->points.clear();
        iml->status = tool->status = 1;
        results = AddResults(0, 1);
        context->currentStep = 2;
    }
    // Set in SetUp from what the Add calls return. The fixture keeps them to reach the steps and
    // does not delete them.
    ProcScan* iml = nullptr;
    ProcScan* tool = nullptr;
    ProcResults* results = nullptr;
};

// Yellow marks a thick row and blue a thin one. Red marks a group without any data, and the group
// status line when something is wrong.
const QColor kYellow(255, 255, 108), kBlue(157, 157, 255), kRed(255, 0, 0);

// Each pair gives a name, an excess over nominal and, where needed, whether the IML side and the
// tool side were measured. The last character numbers the point and the rest names its group, so
// A11 and A12 form A1 with the average excess (0.025 + 0.031) / 2 = 0.028.
TEST_F(ResultsStep, GroupsAndPointsShowTheirValuesAndColoursAndTogglingTwiceGivesTheGroupsAgain) {
    // A1 thick; B1 in tolerance with one point lacking its tool side; C1 thin, its point exactly
    // on nominal but outside a band above zero; D1 without any data, one point lacking its IML side.
    AddPairs(iml->points, tool->points,
             {{"A11", 0.025},
              {"A12", 0.031},
              {"B11", 0.001},
              {"B12", 0, true, false},
              {"C11", 0.0},
              {"D11", 0, false, true},
              {"D12", 0, false, false}});
    // Index 4 is C11. Its excess of 0.000 lies below the new lower limit of 0.001, so it must
    // count as thin although it measures exactly its nominal 0.250. The limit is set on the IML
    // side alone and before the window computes.
    iml->points.GetAt(4)->tolerance = Tolerance(0.001, 0.020);
    OpenWindow();

    ASSERT_FALSE(robot->Closed());
    EXPECT_EQ(robot->ListHeaders(),
              QStringList({"Scan Point", "Meas. Thickness", "Nom. Thickness", "Extra Thickness"}));
    EXPECT_EQ(robot->VisibleActions(), QStringList({"Done", "Export PDF", "Toggle Groups/Points"}));
    // B1 averages the one complete point it has, so B12 does not pull it down. D1 has nothing to
    // average: it shows 0.000 and turns red, but it is counted as missing and not as out of
    // tolerance.
    const QList<QStringList> groupRows = {{"*** Groups ***", "", "", ""},
                                          {"A1", "0.278", "0.250", "0.028"},
                                          {"B1", "0.251", "0.250", "0.001"},
                                          {"C1", "0.250", "0.250", "0.000"},
                                          {"D1", "0.000", "0.250", "0.000"}};
    const QList<QColor> groupColours = {QColor(), kYellow, QColor(), kBlue, kRed};
    // Shared by the first view and the view after two toggles, so both are held to the same rows.
    // The row count is asserted first because the loop then reads each row by index.
    const auto expectGroups = [&] {
        ASSERT_EQ(robot->ListRowCount(), groupRows.size());
        for (int row = 0; row < groupRows.size(); ++row) {
            EXPECT_EQ(robot->ListRow(row), groupRows[row]) << row;
            EXPECT_EQ(RowColour(row), groupColours[row]) << row;
        }
    };
    expectGroups();
    // Groups and points are counted apart. Out of tolerance are A1 and C1 as groups, but A11, A12
    // and C11 as points; missing are D1 as a group, but B12, D11 and D12 as points.
    EXPECT_EQ(robot->StatusLine1(), "2 GROUPS out of tolerance.  Max error = 0.028.  1 missing");
    EXPECT_EQ(window->statusLine1->BkColor(), kRed);
    EXPECT_EQ(robot->StatusLine2(), "3 points out of tolerance.  Max error = 0.031.  3 missing");
    // Only the group line takes a colour; the point line stays plain even with three points out of
    // tolerance.
    EXPECT_FALSE(window->statusLine2->BkColor().isValid());

    ASSERT_TRUE(robot->Press("Toggle Groups/Points"));
    // A point lacking both sides, as D12 does, is reported by its IML side. Incomplete points keep
    // their nominal, leave the excess empty and get no colour, unlike the red row of a group
    // without data.
    const QList<QStringList> pointRows = {
        {"*** Points ***", "", "", ""},     {"A11", "0.275", "0.250", "0.025"},
        {"A12", "0.281", "0.250", "0.031"}, {"B11", "0.251", "0.250", "0.001"},
        {"B12", "No Tool", "0.250", ""},    {"C11", "0.250", "0.250", "0.000"},
        {"D11", "No IML", "0.250", ""},     {"D12", "No IML", "0.250", ""}};
    const QList<QColor> pointColours = {QColor(), kYellow, kYellow,  QColor(),
                                        QColor(), kBlue,   QColor(), QColor()};
    ASSERT_EQ(robot->ListRowCount(), pointRows.size());
    for (int row = 0; row < pointRows.size(); ++row) {
        EXPECT_EQ(robot->ListRow(row), pointRows[row]) << row;
        EXPECT_EQ(RowColour(row), pointColours[row]) << row;
    }
    ASSERT_TRUE(robot->Press("Toggle Groups/Points"));
    expectGroups();

    EXPECT_TRUE(
        Logged("Thickness Analysis Completed.\n" + robot->StatusLine1() + "\n" + robot->StatusLine2()));
    // The job copy is compared with the bytes the analysis itself gives, which also proves that it
    // exists; the backup copy can then be compared with the job copy.
    EXPECT_EQ(Bytes(ReportPath()), results->analysis.ThicknessFile().Bytes().toByteArray());
    EXPECT_EQ(Bytes(ReportPath(true)), Bytes(ReportPath()));
    EXPECT_TRUE(Logged("Thickness Data saved to: " + ReportPath()));
    EXPECT_TRUE(runner.messages.isEmpty()) << runner.messages.join('|').toStdString();

    ASSERT_TRUE(robot->Press("Done"));
    EXPECT_TRUE(robot->Closed());
    EXPECT_EQ(robot->Result(), QDialog::Accepted);
}

TEST_F(ResultsStep, ScansOfDifferentLengthAndOrderPairByNameAndTheUnpairedAreLogged) {
    AddPairs(iml->points, tool->points, {{"A11", 0.001}, {"A12", 0.002}, {"A13", 0.003}});
    // The tool scan starts as A11, A12, A13. Dropping the first leaves A12, A13; adding A14 and
    // dropping the first again leaves A13, A14; adding A12 anew gives A13, A14, A12. Against A11,
    // A12, A13 on the IML side no position holds the same name twice, so pairing by index would
    // give wrong thicknesses or hide the unpaired points.
    tool->points.RemoveAt(0);
    tool->points.Add(Measured(FlatPoint("A14", 5), 0.0));
    tool->points.RemoveAt(0); // the tool scan: A13, A14
    tool->points.Add(Measured(FlatPoint("A12", 1), 0.0));
    OpenWindow();

    ASSERT_TRUE(robot->Press("Toggle Groups/Points"));
    // Rows follow the order of the IML scan, and a point known only to the tool scan comes after
    // them.
    EXPECT_EQ(robot->ListColumn(0), QStringList({"*** Points ***", "A11", "A12", "A13", "A14"}));
    EXPECT_EQ(robot->ListColumn(1), QStringList({"", "No Tool", "0.252", "0.253", "No IML"}));
    // The maximum error covers only points out of tolerance: A12 and A13 are 0.002 and 0.003 over
    // nominal, inside the band, and the line still says 0.000.
    EXPECT_EQ(robot->StatusLine2(), "0 points out of tolerance.  Max error = 0.000.  2 missing");
    EXPECT_TRUE(Logged("Point A11 is in the IML scan but not in the tool scan.  Counted as missing.\n"
                       "Point A14 is in the tool scan but not in the IML scan.  Counted as missing."));
}

TEST_F(ResultsStep, AReportCopyThatCannotBeWrittenIsShownAndLoggedAndTheOtherCopyIsStillWritten) {
    AddPairs(iml->points, tool->points, {{"A11", 0.0}});
    // A plain file where the backup record folder belongs.
    QString blocked = context->Paths().backupRecordFolder();
    // Without its trailing separator the folder's path can name a file. With that file in place
    // the folder cannot be created, so writing the backup copy fails while the job folder is
    // untouched.
    blocked.chop(1);
    // The parent has to exist before the blocking file can be saved in it.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(blocked).path()));
    ASSERT_TRUE(TextFileContainer(QStringList{"x"}).SaveToFile(blocked));
    OpenWindow();

    EXPECT_TRUE(Logged("Error - could not save thickness to: " + ReportPath(true)));
    EXPECT_TRUE(Logged("Thickness Data saved to: " + ReportPath()));
    // The operator must not leave believing the report is saved.
    EXPECT_TRUE(runner.messages.contains("The thickness report could not be saved to:\n" + ReportPath(true)))
        << runner.messages.join('|').toStdString();
    EXPECT_FALSE(robot->Closed()) << "the results stay on screen";
    EXPECT_EQ(robot->StatusLine1(), "0 GROUPS out of tolerance.  Max error = 0.000.  0 missing");
    // The on-screen line names the copy that was written and adds the failure of the other one, so
    // the failure stays visible after the message is gone.
    EXPECT_EQ(SavedLines().value(0),
              "Report: " + QFileInfo(ReportPath()).fileName() + " (its backup copy could not be saved)");
}

TEST_F(ResultsStep, TheMapAndTheListSelectEachOther) {
    AddPairs(iml->points, tool->points,
             {{"A11", 0.025}, {"A12", 0.0}, {"B11", -0.02}, {"B12", 0.0, true, false}});
    OpenWindow();
    ThicknessMapView* map = Map();
    ASSERT_TRUE(map);
    // The results panel takes the place of the video pane: the pane is hidden and the panel has
    // exactly its geometry.
    EXPECT_FALSE(window->videoPane->isVisible());
    EXPECT_EQ(Panel()->geometry(), window->videoPane->geometry());
    ASSERT_TRUE(map->Map());
    // The band is -0.010 to +0.020, so +0.025 is thick and -0.02 thin. B12 has no tool side and
    // counts as unmeasured, not as in tolerance.
    EXPECT_EQ(map->Map()->CountsText(), "1 in tolerance, 1 thick, 1 thin, 1 unmeasured");

    // Map items count points from 0, list rows start with a header. Item 2 is B11, whose group B1
    // is row 2 after the header and A1; selecting a group highlights all its points, here items 2
    // and 3. Once points are shown, item 1 is row 2 and row 4 is item 3, one apart because of the
    // header.
    ClickOnMap(2); // B11: its group's row while groups are shown
    EXPECT_EQ(robot->SelectedRow(), 2);
    EXPECT_EQ(map->Highlighted(), (std::vector<int>{2, 3}));
    ASSERT_TRUE(robot->Press("Toggle Groups/Points"));
    ClickOnMap(1);
    EXPECT_EQ(robot->SelectedRow(), 2);
    robot->Select(4);
    EXPECT_EQ(map->Highlighted(), std::vector<int>{3});
    robot->Select(0);
    EXPECT_TRUE(map->Highlighted().empty()) << "the header row stands for no point";
}

TEST_F(ResultsStep, ExportPdfWritesTheReportBesideTheCsvInBothRecordFolders) {
    AddPairs(iml->points, tool->points, {{"A11", 0.025}, {"A12", 0.0}});
    // The settings name and the typed part number are put into the context directly, since no job
    // entry runs in this test.
    context->settings->settingsName = "Shop floor rev C";
    context->typedPartNumber = "DEMO-1001-7"; // as the job entry keeps it
    OpenWindow();
    const JobPaths paths = context->Paths();
    const QString csv = paths.thicknessReportName(JobPaths::Today());
    // Where the files went, on screen: the report at once, the PDF once exported.
    const QStringList before{"Report: " + csv, "PDF: not exported",
                             "Job folder: " + QDir::cleanPath(paths.jobRecordFolder()),
                             "Backup: " + QDir::cleanPath(paths.backupRecordFolder())};
    EXPECT_EQ(SavedLines(), before);
    ASSERT_TRUE(robot->Press("Export PDF"));
    // Only the second line may change by the export. Copying the earlier lines and replacing that
    // one checks that the report name and both folders stay as they were.
    QStringList after = before;
    after[1] = "PDF: " + paths.thicknessPdfName(JobPaths::Today());
    EXPECT_EQ(SavedLines(), after);
    for (const QString& folder : {paths.backupRecordFolder(), paths.jobRecordFolder()}) {
        const QString pdf = folder + paths.thicknessPdfName(JobPaths::Today());
        // A PDF file begins with this marker, so an empty or missing file fails here.
        EXPECT_TRUE(Bytes(pdf).startsWith("%PDF-")) << pdf.toStdString();
        EXPECT_TRUE(Logged("Thickness PDF saved to: " + pdf));
        EXPECT_TRUE(QFile::exists(folder + paths.thicknessReportName(JobPaths::Today())));
    }
    EXPECT_TRUE(runner.messages.isEmpty()) << runner.messages.join('|').toStdString();
    // The finished report is looked at only after Done has closed the step. It names the copies in
    // the job folder, not those in the backup folder.
    ASSERT_TRUE(robot->Press("Done"));
    EXPECT_EQ(context->lastFinishedReport.ReportPath(), ReportPath()) << "the job entry names it next";
    EXPECT_EQ(context->lastFinishedReport.PdfPath(),
              paths.jobRecordFolder() + paths.thicknessPdfName(JobPaths::Today()));
}

TEST_F(ResultsStep, TheExportedPdfSaysWhoseJobItIsBothStatusLinesAndEveryPointOutWithItsVerdict) {
    // Sixty sub-groups of one point: a thick and a thin one in every three, enough rows for the
    // out-of-tolerance table to run over three pages.
    for (int g = 0; g < 60; ++g) {
        // Names run from Q001 to Q591, one point to a group. Of the 60, 20 are thick at +0.025, 20
        // thin at -0.015 and 20 inside the band at +0.004, which gives the 40 groups out of
        // tolerance and the maximum error of 0.025 expected below.
        const double excess = g % 3 == 0 ? 0.025 : g % 3 == 1 ? -0.015 : 0.004;
        AddPairs(iml->points, tool->points,
                 {{QString::asprintf("Q%02d1", g).toLatin1().constData(), excess}});
    }
    context->settings->settingsName = "Shop floor rev C";
    context->typedPartNumber = "DEMO-1001-7"; // as the job entry keeps it
    OpenWindow();
    // The status lines are taken from the screen before the export, so the PDF is compared with
    // what the operator saw.
    const QString status1 = robot->StatusLine1(), status2 = robot->StatusLine2();
    ASSERT_TRUE(robot->Press("Export PDF"));
    const JobPaths paths = context->Paths();
    const QString text =
        SimplifiedLines(PdfText(paths.jobRecordFolder() + paths.thicknessPdfName(JobPaths::Today())));
    const QStringList lines = text.split('\n');

    EXPECT_TRUE(lines.contains("Part: DEMO-1001-7 Template: QD-100 Serial: S1 Tool: T100 Type: Pre-Comp"))
        << text.toStdString();
    // The time of day cannot be known beforehand, so a pattern stands in for it. Anchors at both
    // ends make the whole line count, and the size of 1 excludes a repeat on the later pages.
    EXPECT_EQ(
        lines
            .filter(QRegularExpression("^Date: " + JobPaths::Today() +
                                       " Time: \\d\\d:\\d\\d:\\d\\d Operator: Ann Instrument: not known$"))
            .size(),
        1)
        << text.toStdString();
    EXPECT_TRUE(lines.contains("Settings: Shop floor rev C Film: 0.0028 in, u 0.0000 in"))
        << text.toStdString();
    // A plan without locates and drift checks: what it cannot know it says so.
    EXPECT_TRUE(lines.contains("IML locate: not known Tool locate: not known")) << text.toStdString();
    EXPECT_TRUE(lines.contains("IML drift: not known")) << text.toStdString();
    EXPECT_TRUE(lines.contains("Tool drift: not known")) << text.toStdString();
    EXPECT_TRUE(lines.contains("Report file: " + context->Paths().thicknessReportName(JobPaths::Today())));
    // The uncertainty needs the balls of both locates, and this plan has none.
    EXPECT_TRUE(lines.contains("Uncertainty: not known")) << text.toStdString();
    EXPECT_TRUE(
        lines.contains("Point Thickness (in) Nominal (in) Band (in) Excess (in) U (in) Verdict Decision"))
        << text.toStdString();
    EXPECT_EQ(status1, "40 GROUPS out of tolerance.  Max error = 0.025.  0 missing");
    // The status texts have two spaces between sentences while the PDF's lines are compared with
    // single spaces, so the status text has to be simplified in the same way.
    EXPECT_TRUE(lines.contains(status1.simplified())) << text.toStdString();
    EXPECT_TRUE(lines.contains(status2.simplified())) << text.toStdString();
    // A thick row reads 0.275, that is 0.250 + 0.025, and a thin one 0.235, that is 0.250 - 0.015.
    // The two "not known" in a row are the U column and the decision. For points within tolerance
    // the name followed by a space must not occur; the space and the final digit keep group names
    // such as Q02 from matching Q021.
    for (int g = 0; g < 60; ++g) {
        const QString name = QString::asprintf("Q%02d1", g);
        const QString row =
            g % 3 == 0   ? name + " 0.275 0.250 -0.010 to +0.020 0.0250 not known OUT> Thick not known"
            : g % 3 == 1 ? name + " 0.235 0.250 -0.010 to +0.020 -0.0150 not known OUT> Thin not known"
                         : QString();
        if (!row.isEmpty())
            EXPECT_EQ(lines.count(row), 1) << row.toStdString();
        else
            EXPECT_FALSE(text.contains(name + " ")) << name.toStdString() << " is in tolerance";
    }
    // The signature line belongs to the report as a whole and appears once, however many pages the
    // table takes.
    EXPECT_EQ(
        lines.filter(QRegularExpression("^Reviewed and accepted by \\(signature\\) _+ Name _+ Date _+$"))
            .size(),
        1)
        << text.toStdString();
}

// The demo job on the simulator with its noise on: the IML scan, the part taken off, the tool scan,
// the analysis. The operator re-measures what the scans flag.
class DemoJob : public ResultsFixture {
protected:
    // With `locates`, both phases' locates come first, done (the uncertainty needs their balls).
    void Run(bool locates = false) {
        // Locates, when asked for, take steps 0 and 1 and shift the rest by two: the scans are
        // then steps 2 and 3 and the analysis step 4. Without them these are steps 0, 1 and 2.
        // Everything below is counted from `first`, so both layouts share one path.
        StartInstrument();
        PrepareJob();
        const int first = locates ? 2 : 0;
        if (locates) {
            imlLocate = AddLocatedBalls(true);
            toolLocate = AddLocatedBalls(false);
            context->currentStep = first;
        }
        imlScan = AddScan(true);
        toolScan = AddScan(false, first);
        results = AddResults(first, first + 1);
        if (locates) {
            // These are positions in the plan, through which the analysis finds the balls of each
            // phase. Without locates they are left as AddResults set them.
            results->imlLocateIndex = 0;
            results->toolLocateIndex = 1;
        }
        // The part is removed at the moment the tool scan becomes the current step, so that this
        // scan sees the bare tool. The watcher must exist before OpenWindow, and Done() below
        // confirms that it fired; had it not, both scans would have measured the part.
        When partOff([this, first] { return context->currentStep == first + 1; },
                     [this] {
                         sim->Instrument().Execute("sim.SetPartPresent", {{"present", false}});
                     });
        OpenWindow();
        // Presses the second button until the analysis is reached. The limit of 40 turns a scan
        // that never finishes into a failed assertion on currentStep instead of an endless loop.
        for (int presses = 0; presses < 40 && context->currentStep < first + 2 && !robot->Closed(); ++presses)
            ASSERT_TRUE(robot->Press(1)) << robot->ActionCaption(1).toStdString();
        ASSERT_TRUE(partOff.Done());
        ASSERT_EQ(context->currentStep, first + 2);
        ASSERT_FALSE(robot->Closed());
    }
    // The scan files as the drift checks write them; the files keep six decimals, so the step
    // takes its measurements as they were written back, and reports again.
    void WriteScanFilesAndReportAgain(QString& imlFile, QString& toolFile) {
        // Both scans are saved before either is read back. Points are matched by index, which the
        // size assertion covers, and only the measured values are replaced; nominals and
        // tolerances stay. Start() then computes anew and writes the report again, so files read
        // before this call are out of date.
        ASSERT_TRUE(imlScan->saveScanData());
        ASSERT_TRUE(toolScan->saveScanData());
        const JobPaths paths = context->Paths();
        imlFile = paths.jobRecordFolder() + paths.scanObservationName(true, JobPaths::Today());
        toolFile = paths.jobRecordFolder() + paths.scanObservationName(false, JobPaths::Today());
        for (const auto& [scan, file] : {std::pair{imlScan, imlFile}, std::pair{toolScan, toolFile}}) {
            ScanPointList written;
            ASSERT_TRUE(written.loadObservations(file));
            ASSERT_EQ(written.GetSize(), scan->points.GetSize());
            for (int i = 0; i < written.GetSize(); ++i)
                scan->points.GetAt(i)->measured = written.GetAt(i)->measured;
        }
        ASSERT_TRUE(results->Start());
    }
    // Both stay null unless Run is called with locates.
    ProcLocate* imlLocate = nullptr;
    ProcLocate* toolLocate = nullptr;
    // The true thickness along the point's normal, as the station measures it: the IML scan sees
    // the film, of which the station takes off its Film Thickness setting.
    double TrueThickness(const ThicknessItem& item) {
        const QJsonArray point{item.nominal.x, item.nominal.y, item.nominal.z};
        const QJsonArray normal{item.direction.x, item.direction.y, item.direction.z};
        // Asks the simulator for its own geometry at the nominal point along the point's
        // direction, which involves no measurement and so no noise.
        const SimOutcome truth = sim->Instrument().Execute(
            "sim.Truth", {{"points", QJsonArray{QJsonObject{{"point", point}, {"normal", normal}}}}});
        const QJsonObject t = truth.fields.value("points").toArray().at(0).toObject();
        // With a true film of 0.0030 on a thickness of 0.2500 and a setting of 0.0028, the station
        // should find 0.2500 + 0.0030 - 0.0028 = 0.2502. If the answer lacked its fields they
        // would read as zero and the result would be minus the film setting, which the comparison
        // cannot accept.
        return t["thickness"].toDouble() + t["film"].toDouble() - context->settings->filmThickness;
    }
    // Filled by Run. WriteScanFilesAndReportAgain and TrueThickness rely on it having been called
    // first.
    ProcScan* imlScan = nullptr;
    ProcScan* toolScan = nullptr;
    ProcResults* results = nullptr;
};

TEST_F(DemoJob, ThePlantedSpotsAreOutOfToleranceWhereTheyAreAndEveryThicknessIsTheTruth) {
    Run();
    // The sizes must agree before the loop, which takes the drive point of the same index for each
    // item.
    ASSERT_EQ(results->analysis.items.GetSize(), static_cast<int>(drive.size()));
    QStringList thick, thin;
    for (int i = 0; i < results->analysis.items.GetSize(); ++i) {
        const ThicknessItem& item = *results->analysis.items.GetAt(i);
        ASSERT_TRUE(item.BothValid()) << item.name.toStdString();
        EXPECT_EQ(item.name, drive[size_t(i)].name);
        // A thickness is a difference of two measurements, so their sigmas combine as the root of
        // the sum of squares. Sigmas of 0.0003 and 0.0004 would give 0.0005, and five times that
        // plus 0.00025 allows a deviation of 0.00275.
        const double bound = 5 * std::hypot(PointSigma(*imlScan, i), PointSigma(*toolScan, i)) + 0.00025;
        EXPECT_NEAR(item.measuredThickness, TrueThickness(item), bound) << item.name.toStdString();
        if (item.outOfTolerance)
            (item.excessRounded > 0 ? thick : thin) << item.name;
    }
    // Exactly these three may be out of tolerance: a spot that is missed and a false alarm from
    // the noise both break the comparison.
    EXPECT_EQ(thick, QStringList({"B22", "E32"}));
    EXPECT_EQ(thin, QStringList{"D12"});

    ASSERT_TRUE(robot->Press("Toggle Groups/Points"));
    const ThicknessMap& map = *Map()->Map();
    for (const QString& name : thick + thin) {
        // Row(name) counts points without the header, so the list row is one more and the map and
        // analysis index is the row less one.
        const int row = Row(name) + 1;
        EXPECT_EQ(robot->ListRow(row)[0], name);
        EXPECT_EQ(RowColour(row), thick.contains(name) ? kYellow : kBlue) << name.toStdString();
        // Beyond a limit the map shows the end of its scale.
        EXPECT_EQ(map.PointColor(*results->analysis.items.GetAt(row - 1)),
                  ThicknessMap::ScaleColor(thick.contains(name) ? 1 : -1));
        ClickOnMap(row - 1);
        EXPECT_EQ(robot->SelectedRow(), row);
    }
    // The maximum is adjusted to three decimals before it is printed, since plain printf rounding
    // can differ from the status line where the value lies near a half.
    EXPECT_EQ(robot->StatusLine2(),
              QString::asprintf("3 points out of tolerance.  Max error = %.3f.  0 missing",
                                AdjustDoubleForRounding(results->analysis.maxPointError, 3)));
    EXPECT_EQ(Bytes(ReportPath()), results->analysis.ThicknessFile().Bytes().toByteArray());
}

TEST_F(DemoJob, QueltctlGivesTheStepsReportFromTheJobsFiles) {
    Run();
    QString imlFile, toolFile;
    // The reread has to come first: the step's report would otherwise rest on more digits than the
    // files hold, and a last digit could differ from what is computed from the files.
    WriteScanFilesAndReportAgain(imlFile, toolFile);
    const JobPaths paths = context->Paths();

    const QString recomputed = dir.filePath("recomputed.csv");
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    // The command runs inside the test process and writes to the two strings. The IML file comes
    // before the tool file, then the drive file with the nominals; the report goes to a path of
    // its own so that the step's report stays for the comparison.
    ASSERT_EQ(QueltCtl::Run({"thickness", imlFile, toolFile, paths.FindDriveFile(), "--out", recomputed},
                            outStream, errStream),
              QueltCtl::kOk)
        << err.toStdString();
    EXPECT_EQ(Bytes(recomputed), Bytes(ReportPath()));
    // Only the beginning of the output is fixed: the film thickness used and the two status lines
    // as the window shows them. Further lines may follow.
    EXPECT_TRUE(
        out.startsWith("Film Thickness: 0.002800 in.\n" + robot->StatusLine1() + "\n" + robot->StatusLine2()))
        << out.toStdString();
}

// The uncertainty beside the report: the step writes it into both record folders, and queltctl
// gives the same file byte for byte from the job's files (observations, drive file, both locates'
// ball files), the same settings and the error model file the station read.
TEST_F(DemoJob, TheUncertaintyBesideTheReportIsWhatQueltctlGivesFromTheJobsFiles) {
    Run(true);
    QString imlFile, toolFile;
    WriteScanFilesAndReportAgain(imlFile, toolFile);
    const JobPaths paths = context->Paths();
    const QString name = paths.uncertaintyReportName(JobPaths::Today());
    // Read after the second report, so these bytes rest on the values as the scan files hold them.
    const QByteArray written = Bytes(paths.jobRecordFolder() + name);
    ASSERT_TRUE(results->uncertaintyKnown) << results->uncertaintyNote.toStdString();
    EXPECT_EQ(written, Bytes(paths.backupRecordFolder() + name));
    // Ties the file to the uncertainty held in memory; without this, two empty reads would satisfy
    // the comparison of the two folders.
    EXPECT_EQ(written, results->uncertainty.CompanionFile(results->analysis).Bytes().toByteArray());
    EXPECT_TRUE(LogEntries().contains("Thickness uncertainty saved to: " + paths.jobRecordFolder() + name));
    EXPECT_EQ(Panel()->DecisionText()->text(), results->uncertainty.NotDecidableLine());
    for (int i = 0; i < results->analysis.items.GetSize(); ++i)
        EXPECT_EQ(Map()->Map()->NotDecidable(i),
                  results->uncertainty.points[size_t(i)].decision == Decision::NotDecidable)
            << "the map hatches exactly the points not decidable: " << i;
    EXPECT_EQ(robot->StatusLine2(), results->analysis.StatusLine2()) << "the status lines keep their texts";
    // Every measured point and group has a U of the size the instrument's model gives (a few
    // ten-thousandths, a group's less than its points') and a decision.
    const QStringList rows = QString::fromUtf8(written).split("\r\n");
    // The file mixes comment lines with data, so rows are told apart by shape. A ten-cell row
    // starting with // is a header and tells where the U column is; the other ten-cell rows are
    // data, with the decision in the last cell. Rows of any other width are passed over.
    int decided = 0, columnU = -1;
    for (const QString& row : rows) {
        const QStringList cells = row.split(',');
        if (cells.size() == 10 && cells[0].startsWith("//"))
            columnU = int(cells.indexOf("U"));
        else if (cells.size() == 10) {
            // A header must have come before the first data row, or the column would still be -1.
            ASSERT_GT(columnU, 0);
            EXPECT_TRUE(QStringList({"conforms", "does not conform", "not decidable"}).contains(cells[9]))
                << row.toStdString();
            EXPECT_GT(cells[columnU].toDouble(), 0.0003) << row.toStdString();
            EXPECT_LT(cells[columnU].toDouble(), 0.003) << row.toStdString();
            ++decided;
        }
    }
    // Points and groups share the ten-cell layout, so the count must equal both together. A row
    // that was skipped or written twice shows up here.
    EXPECT_EQ(decided, results->analysis.items.GetSize() + results->analysis.groups.GetSize());

    // The located balls are saved to files of their own because the command takes them only as
    // files, the IML ones first.
    const QString imlBalls = dir.filePath("iml balls.csv"), toolBalls = dir.filePath("tool balls.csv");
    ASSERT_TRUE(imlLocate->points.save(imlBalls));
    ASSERT_TRUE(toolLocate->points.save(toolBalls));
    const QString model = dir.filePath("model.ini");
    ASSERT_TRUE(QFile::copy(paths.configFolder() + ErrorModelFileName(), model))
        << "the station wrote its error model file at start-up";
    const QString recomputed = dir.filePath("recomputed uncertainty.csv");
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    // The same command as for the report, with the inputs of the uncertainty added: both ball
    // files, the error model and a separate output path. The thickness report goes to r.csv and is
    // not examined here.
    ASSERT_EQ(
        QueltCtl::Run({"thickness", imlFile, toolFile, paths.FindDriveFile(), "--out", dir.filePath("r.csv"),
                       "--balls", imlBalls, toolBalls, "--error-model", model, "--uncertainty", recomputed},
                      outStream, errStream),
        QueltCtl::kOk)
        << err.toStdString();
    EXPECT_EQ(Bytes(recomputed), written);
    EXPECT_TRUE(out.contains(results->uncertainty.NotDecidableLine() + "\n")) << out.toStdString();
}

// The printed report of a job with its locates: the header names both locates' figures and the
// instrument, the tables give U and the decision of every group and of every point out of
// tolerance or not decidable, in inches, as the companion file has them.
TEST_F(DemoJob, ThePdfGivesEachGroupAndPointItsUAndDecisionBesideTheVerdict) {
    Run(true);
    ASSERT_TRUE(results->uncertaintyKnown) << results->uncertaintyNote.toStdString();
    context->typedPartNumber = "DEMO-1001-7";
    ASSERT_TRUE(robot->Press("Export PDF"));
    const JobPaths paths = context->Paths();
    const QString text =
        SimplifiedLines(PdfText(paths.jobRecordFolder() + paths.thicknessPdfName(JobPaths::Today())));
    const QStringList lines = text.split('\n');
    EXPECT_TRUE(
        lines.contains("IML locate: " + ThicknessPdf::FitText(imlLocate->fitRms, imlLocate->fitMax) +
                       " Tool locate: " + ThicknessPdf::FitText(toolLocate->fitRms, toolLocate->fitMax)))
        << text.toStdString();
    // The instrument is named by the serial number of the simulated scene, where a job without an
    // instrument figure says "not known".
    EXPECT_EQ(lines.filter(" Instrument: " + scene.serial).size(), 1) << text.toStdString();
    EXPECT_TRUE(lines.contains(results->uncertainty.NotDecidableLine())) << text.toStdString();
    EXPECT_TRUE(lines.contains(
        "Group Average (in) Points Nominal (in) Band (in) Excess (in) U (in) Verdict Decision"))
        << text.toStdString();
    const ThicknessAnalysis& a = results->analysis;
    int pointRows = 0;
    for (int i = 0; i < a.items.GetSize(); ++i) {
        const ThicknessItem& item = *a.items.GetAt(i);
        const ThicknessUncertaintyParts& p = results->uncertainty.points[size_t(i)];
        // The verdict brings its own trailing space, so a row without one does not get two spaces
        // before the decision. A thick point ends in "OUT> Thick " and its decision; a point in
        // tolerance goes from U straight to the decision.
        const QString verdict =
            item.outOfTolerance ? ThicknessAnalysis::Verdict(item.excessRounded) + " " : QString();
        const QString row = QString("%1 %2 %3 %4 %5 %6 %7%8")
                                .arg(item.name, QString::asprintf("%.3f", item.measuredThickness),
                                     QString::asprintf("%.3f", item.nominalThickness),
                                     QString::asprintf("%+.3f to %+.3f", item.tolerance.GetLower(),
                                                       item.tolerance.GetUpper()),
                                     QString::asprintf("%.4f", item.excessThickness),
                                     QString::asprintf("%.4f", p.U), verdict, DecisionText(p.decision));
        // A point that is in tolerance but not decidable has to be listed too, since the
        // measurement cannot settle it. The others must not appear, which the expected count of 0
        // checks.
        const bool listed = item.outOfTolerance || p.decision == Decision::NotDecidable;
        EXPECT_EQ(lines.count(row), listed ? 1 : 0) << row.toStdString() << "\n" << text.toStdString();
        pointRows += listed ? 1 : 0;
    }
    EXPECT_GE(pointRows, 3) << "the three planted spots";
    for (int g = 0; g < a.groups.GetSize(); ++g) {
        const ThicknessGroupItem& group = *a.groups.GetAt(g);
        const ThicknessUncertaintyParts& p = results->uncertainty.groups[size_t(g)];
        // Every group is listed here, in tolerance or not, each with its average and its count of
        // 3 points. The pattern leaves the middle columns open but pins U, escaped because of its
        // decimal point, and the decision at the end of the line.
        EXPECT_EQ(lines
                      .filter(QRegularExpression("^" + group.name + " [0-9.]+ 3 .* " +
                                                 QRegularExpression::escape(QString::asprintf("%.4f", p.U)) +
                                                 " .*" + DecisionText(p.decision) + "$"))
                      .size(),
                  1)
            << group.name.toStdString() << "\n"
            << text.toStdString();
    }
}

// A part of more points than the PDF lists one by one, with both locates done: the analysis, its
// uncertainty, list and files take long enough at a real part's size to show their progress window,
// which these tests bring forward (ProgressWindowsAtOnce) and cancel as the operator does.
class LargeResults : public ResultsFixture {
protected:
    // Thirty points beyond the limit, so the size follows the limit if that is changed.
    static constexpr int kPoints = ThicknessPdf::kPointTableLimit + 30;
    // The two locates take steps 0 and 1.
    static constexpr int kIml = 2, kTool = 3, kResults = 4;
    void SetUp() override {
        ResultsFixture::SetUp();
        scene = CleanScene();
        StartInstrument();
        PrepareJob();
        AddLocatedBalls(true);
        AddLocatedBalls(false);
        iml = AddScan(true);
        tool = AddScan(false, kIml);
        iml->points.clear();
        tool->points.clear();
        // Groups of three on a grid over the part: one point in 37 thick, one in 41 thin, one in
        // 53 just inside the upper limit (not decidable), the rest well inside the band.
        for (int i = 0; i < kPoints; ++i) {
            // Three consecutive indices share a group: 99, 100 and 101 become G0330, G0331 and
            // G0332.
            const QString name = QString("G%1%2").arg(i / 3, 3, 10, QChar('0')).arg(i % 3);
            // The first matching case wins: i = 5 is thick, 7 thin and 11 close under the upper
            // limit of 0.020, while an index such as 745, which fits both of the first two, would
            // be thick. The remaining points spread from -0.002 to +0.002.
            const double excess = i % 37 == 5    ? 0.03
                                  : i % 41 == 7  ? -0.02
                                  : i % 53 == 11 ? 0.0198
                                                 : 0.001 * (i % 5) - 0.002;
            // Each scan gets a point object of its own, so the two lists share none. The remainder
            // and the whole-number division are taken before the factor of 0.4 and lay out 30
            // points to a row: i = 64 lies at 1.6 and 0.8.
            ScanPoint* a = FlatPoint(name, i % 30 * 0.4, i / 30 * 0.4);
            ScanPoint* b = FlatPoint(name, i % 30 * 0.4, i / 30 * 0.4);
            // The film is added to the IML side because the station takes it off again. For i = 5
            // and a tool side of 0.0, what remains is the nominal thickness plus 0.03.
            iml->points.Add(Measured(a, a->nominalThickness + kFilm + excess));
            tool->points.Add(Measured(b, 0.0));
        }
        iml->status = tool->status = 1;
        results = AddResults(kIml, kTool);
        results->imlLocateIndex = 0;
        results->toolLocateIndex = 1;
        context->currentStep = kResults;
    }
    QString CompanionPath(bool backup = false) const {
        const JobPaths paths = context->Paths();
        return (backup ? paths.backupRecordFolder() : paths.jobRecordFolder()) +
               paths.uncertaintyReportName(JobPaths::Today());
    }
    QString PdfPath(bool backup = false) const {
        const JobPaths paths = context->Paths();
        return (backup ? paths.backupRecordFolder() : paths.jobRecordFolder()) +
               paths.thicknessPdfName(JobPaths::Today());
    }
    // A member, so it is in force from before SetUp until the test ends and covers both the
    // analysis and the export.
    const ProgressWindowsAtOnce atOnce;
    ProcScan* iml = nullptr;
    ProcScan* tool = nullptr;
    ProcResults* results = nullptr;
};

// The window's message while the analysis is in one of its stages; empty: not cancelled at all.
class ResultsCancel : public LargeResults, public ::testing::WithParamInterface<const char*> {};

TEST_P(ResultsCancel, LeavesTheStepOnScreenWithNoReportWrittenAndSaysSo) {
    const QString stage = GetParam();
    // Declared before the watcher, whose lambdas refer to both, so that they outlive it.
    bool shown = false, clicked = false;
    When cancel(
        [&] {
            // The condition is evaluated repeatedly while the step computes. `shown` keeps a true
            // value once set, because the window is gone by the time it is checked. The label must
            // equal the stage exactly, so the click falls into that stage and no other.
            const QProgressDialog* window = VisibleProgressWindow("Computing Thickness...");
            shown = shown || window;
            return window && !stage.isEmpty() && window->labelText() == stage;
        },
        [&] { clicked = ClickProgressCancel("Computing Thickness..."); });
    // The computation and the click on Cancel both happen inside this call; everything after it
    // looks at the outcome.
    OpenWindow();
    ASSERT_FALSE(robot->Closed());
    ASSERT_TRUE(shown) << "the progress window shows past the notice time";
    if (stage.isEmpty()) {
        // The window alone cancels nothing: the step reports as it always has.
        EXPECT_FALSE(results->Cancelled());
        EXPECT_TRUE(QFile::exists(ReportPath()) && QFile::exists(ReportPath(true)));
        EXPECT_TRUE(QFile::exists(CompanionPath()));
        EXPECT_EQ(robot->StatusLine1(), results->analysis.StatusLine1());
        // One header row and one row for each group.
        EXPECT_EQ(robot->ListRowCount(), 1 + results->analysis.groups.GetSize());
        EXPECT_FALSE(Logged(ProcResults::CancelledText()));
        return;
    }
    ASSERT_TRUE(clicked) << stage.toStdString();
    EXPECT_EQ(context->currentStep, kResults) << "the step stays";
    EXPECT_TRUE(results->Cancelled());
    // Report and uncertainty must be absent from both folders, also when the cancel comes during
    // the writing of the report: a cancelled analysis leaves no partial set of files.
    for (const QString& path : {ReportPath(), ReportPath(true), CompanionPath(), CompanionPath(true)})
        EXPECT_FALSE(QFile::exists(path)) << path.toStdString();
    EXPECT_EQ(robot->StatusLine1(), "Thickness analysis cancelled: no report written.");
    EXPECT_EQ(robot->StatusLine2(), "");
    EXPECT_TRUE(Logged("Thickness analysis cancelled: no report written."));
    EXPECT_EQ(CountEntries("Thickness Analysis Completed."), 0);
    EXPECT_EQ(CountEntries("Thickness Data saved to: "), 0);
    // Splitting an empty label gives one empty string, not an empty list.
    EXPECT_EQ(SavedLines(), QStringList{""}) << "nothing saved to name";
    EXPECT_EQ(robot->ListRowCount(), 1) << "nothing of the cancelled analysis is listed";
    EXPECT_TRUE(runner.messages.isEmpty()) << runner.messages.join('|').toStdString();

    // Nothing to export: said so, and no PDF either.
    ASSERT_TRUE(robot->Press("Export PDF"));
    // The cancel itself brought no message, so this one comes from the export.
    EXPECT_EQ(runner.messages.size(), 1);
    EXPECT_EQ(runner.messages.value(0),
              "The thickness analysis was cancelled: there is no report to export.");
    EXPECT_FALSE(QFile::exists(PdfPath()));
    EXPECT_FALSE(robot->Closed());
}

// The texts have to match the labels of the progress window letter for letter. If a stage is
// renamed in the step, its case never clicks and fails at the assertion on `clicked`.
INSTANTIATE_TEST_SUITE_P(Stages, ResultsCancel,
                         ::testing::Values("", "Uncertainty of every thickness", "Filling the list",
                                           "Writing the thickness report"));

struct PdfCancelCase {
    // Becomes the last part of the test's name, for which GoogleTest accepts only letters, digits
    // and underscores.
    const char* name;
    // Whether both folders already hold a PDF when the export is cancelled.
    bool earlierPdf;
};

// Cancels the export and not the analysis: the analysis must have run to its end before the
// watcher is set up.
class PdfCancel : public LargeResults, public ::testing::WithParamInterface<PdfCancelCase> {};

TEST_P(PdfCancel, WritesNoFileAndLeavesAnEarlierPdfWhole) {
    OpenWindow();
    ASSERT_FALSE(results->Cancelled());
    // Begins like a PDF but is too short to be a real export, so the old content can be told from
    // a new one at the end of the test.
    const QByteArray earlier = "%PDF-1.4 an earlier export of this job\n";
    if (GetParam().earlierPdf) {
        for (const QString& path : {PdfPath(), PdfPath(true)})
            ASSERT_TRUE(SaveFileAtomically(path, earlier)) << path.toStdString();
    }
    bool clicked = false;
    // Clicks as soon as the export's window is visible, whatever its stage. The watcher is still
    // in scope when the test exports a second time, and that export has to complete, so the click
    // must come only once.
    When cancel([] { return VisibleProgressWindow("Exporting the Thickness PDF...") != nullptr; },
                [&] { clicked = ClickProgressCancel("Exporting the Thickness PDF..."); });
    ASSERT_TRUE(robot->Press("Export PDF"));
    ASSERT_TRUE(clicked);
    // Either the earlier bytes are intact or there is no file at all; a cut-off PDF would fail in
    // both cases.
    for (const QString& path : {PdfPath(), PdfPath(true)}) {
        if (GetParam().earlierPdf)
            EXPECT_EQ(Bytes(path), earlier) << path.toStdString();
        else
            EXPECT_FALSE(QFile::exists(path)) << path.toStdString();
    }
    EXPECT_TRUE(Logged("Thickness PDF cancelled: no PDF written."));
    EXPECT_EQ(CountEntries("Thickness PDF saved to: "), 0);
    EXPECT_EQ(CountEntries("Error - could not save thickness PDF"), 0) << "a Cancel is no failure";
    // The second of the saved lines stays at "not exported" even where an earlier PDF lies in the
    // folder, as it speaks of this step's own export.
    EXPECT_EQ(SavedLines().value(1), "PDF: not exported");
    EXPECT_TRUE(runner.messages.isEmpty()) << runner.messages.join('|').toStdString();
    // An interrupted write must not leave its temporary file in the job folder.
    EXPECT_TRUE(QDir(context->Paths().jobRecordFolder()).entryList({"*.tmp*", "*~"}, QDir::Files).isEmpty());

    // Exported again without a Cancel, the PDF replaces the earlier one.
    ASSERT_TRUE(robot->Press("Export PDF"));
    EXPECT_TRUE(Bytes(PdfPath()).startsWith("%PDF-"));
    // Without this, the earlier content would pass the check for the PDF marker above.
    EXPECT_NE(Bytes(PdfPath()), earlier);
    EXPECT_EQ(Bytes(PdfPath(true)), Bytes(PdfPath()));
    EXPECT_TRUE(Logged("Thickness PDF saved to: " + PdfPath()));
}

INSTANTIATE_TEST_SUITE_P(Cases, PdfCancel,
                         ::testing::Values(PdfCancelCase{"NoEarlierPdf", false},
                                           PdfCancelCase{"EarlierPdf", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Past the point table's limit the PDF still gives every group and every point out of tolerance or
// not decidable in full, leaves out the groups and points within tolerance and names the report
// that lists them all.
TEST_F(LargeResults, APdfPastThePointLimitListsWhatIsJudgedAndNamesTheReportWithEveryPoint) {
    OpenWindow();
    // Without a known uncertainty no point could be undecided, and the cases below would lose
    // their meaning.
    ASSERT_TRUE(results->uncertaintyKnown) << results->uncertaintyNote.toStdString();
    ASSERT_TRUE(robot->Press("Export PDF"));
    const JobPaths paths = context->Paths();
    const QString csv = paths.thicknessReportName(JobPaths::Today());
    const QString text = SimplifiedLines(PdfText(PdfPath()));
    const QStringList lines = text.split('\n');
    const ThicknessAnalysis& a = results->analysis;
    ASSERT_EQ(a.items.GetSize(), kPoints);

    // The sentence is broken over two lines in the PDF, so each half is looked for as a line of
    // its own.
    EXPECT_TRUE(lines.contains(QString("The points within tolerance are not listed here: all %1 points, each "
                                       "with its thickness, are in")
                                   .arg(kPoints)))
        << text.toStdString();
    EXPECT_TRUE(lines.contains("the thickness report " + csv + " beside this PDF.")) << text.toStdString();
    // Every point falls into one count only. Out of tolerance comes first, so a point that is out
    // and also not decidable is not counted as undecided.
    int out = 0, undecided = 0, inside = 0;
    for (int i = 0; i < a.items.GetSize(); ++i) {
        const ThicknessItem& item = *a.items.GetAt(i);
        const ThicknessUncertaintyParts& p = results->uncertainty.points[size_t(i)];
        const bool listed = item.outOfTolerance || p.decision == Decision::NotDecidable;
        (item.outOfTolerance ? out : listed ? undecided : inside) += 1;
        // Built as the PDF prints it: measured and nominal thickness with three decimals, the band
        // with signs, excess and U with four decimals.
        const QString row =
            QString("%1 %2 %3 %4 %5 %6 %7%8")
                .arg(
                    item.name, QString::asprintf("%.3f", item.measuredThickness),
                    QString::asprintf("%.3f", item.nominalThickness),
                    QString::asprintf("%+.3f to %+.3f", item.tolerance.GetLower(), item.tolerance.GetUpper()),
                    QString::asprintf("%.4f", item.excessThickness), QString::asprintf("%.4f", p.U),
                    item.outOfTolerance ? ThicknessAnalysis::Verdict(item.excessRounded) + " " : QString(),
                    DecisionText(p.decision));
        if (listed)
            EXPECT_EQ(lines.count(row), 1) << row.toStdString();
        else
            EXPECT_FALSE(text.contains(item.name + " ")) << item.name.toStdString() << " is within tolerance";
    }
    // Lower bounds and not exact counts, because the number of points follows the table limit.
    // Thick and thin together are about one point in 19, so 15 of them take roughly 300 points.
    EXPECT_GE(out, 15);
    EXPECT_GE(undecided, 5) << "the points just inside the upper limit";
    EXPECT_GT(inside, kPoints / 2);
    // The groups likewise: those judged in full, the rest in the report alone.
    EXPECT_TRUE(lines.contains(QString("The groups within tolerance are not listed here: all %1 groups, each "
                                       "with its average thickness, are in")
                                   .arg(a.groups.GetSize())))
        << text.toStdString();
    int groupsListed = 0;
    for (int g = 0; g < a.groups.GetSize(); ++g) {
        const ThicknessGroupItem& group = *a.groups.GetAt(g);
        // A group is judged by its average, so a thick point does not make its group thick: G001
        // holds 0.001, 0.002 and 0.03, which average 0.011 and stay inside the band. That is why
        // fewer than half of the groups are expected in the PDF.
        const bool listed = group.outOfTolerance || !group.HasData() ||
                            results->uncertainty.groups[size_t(g)].decision == Decision::NotDecidable;
        groupsListed += listed;
        EXPECT_EQ(lines.filter(QRegularExpression("^" + group.name + " [0-9.]+ 3 ")).size(), listed ? 1 : 0)
            << group.name.toStdString();
    }
    EXPECT_LT(groupsListed, a.groups.GetSize() / 2);
    // The report beside it lists every point.
    const QString report = QString::fromUtf8(Bytes(ReportPath()));
    for (int i = 0; i < a.items.GetSize(); ++i)
        EXPECT_TRUE(report.contains("\r\n" + a.items.GetAt(i)->name + ","))
            << a.items.GetAt(i)->name.toStdString();
}

} // namespace
