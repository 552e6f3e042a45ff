// A job whose IML phase is finished resumes at its tool phase: the launch loads the earlier run's
// IML data, the operational checks run and jump to "Pre-Tool Measurement Checklist".
#include "ScanFixture.h"

#include "process/JobEntry.h"
#include "process/ProcLocate.h"
#include "process/ProcScan.h"
#include "process/ProcessPlans.h"
#include "radlink/Radar.h"
#include "zel/ZelRuntime.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <map>

namespace {

class Resume : public ScanFixture {
protected:
    void SetUp() override {
        ScanFixture::SetUp();
        StartInstrument();
        PrepareJob();
        entry.partNumber = SimDemo::kPart;
        entry.serialNumber = "S1";
        entry.toolNumber = SimDemo::kTool;
        entry.userName = "Ann";
        runner.messages.clear();
    }

    QString RecordFolder() const { return context->Paths().jobRecordFolder(); }

    // The files an IML phase leaves in the job folder when its drift check passed on `date`: the
    // tooling ball measurements of the locate (each ball measured `shift` off its true centre),
    // the scan measurement and observation files (every drive point measured on its IML nominal,
    // plus `extra` points), the drift file and the transform guess.
    void WriteImlRun(const QString& date, double shift = 0.0, const QStringList& extra = {}) {
        const JobPaths paths = context->Paths();
        ASSERT_TRUE(QDir().mkpath(RecordFolder()));
        LocPointList balls;
        ASSERT_TRUE(balls.loadNominals(paths.toolingBallDefinitionFile()));
        const Transform truth = scene.instrumentToTool;
        for (int i = 0; i < balls.GetSize(); ++i) {
            LocPoint& ball = *balls.GetAt(i);
            ball.measured = CRadar::TYMeasToXYZInches(TrueReading(ball.name)) + Vector(shift, 0, 0);
            ball.status = LocPoint::kMeasured;
            ball.delta = ball.nominal - truth * ball.measured;
        }
        ASSERT_TRUE(balls.save(RecordFolder() + paths.toolingBallMeasurementName(JobPhase::Iml, date)));
        ASSERT_TRUE(balls.save(RecordFolder() + paths.driftMeasurementName(JobPhase::Iml, date)));
        imlBalls = balls.measurementRows();

        ScanPointList points;
        ASSERT_TRUE(points.loadDriveFile(paths.FindDriveFile()));
        for (const QString& name : extra) {
            auto* p = new ScanPoint;
            p->name = name;
            p->direction = Vector(0, 0, 1);
            points.Add(p);
        }
        for (int i = 0; i < points.GetSize(); ++i) {
            ScanPoint& p = *points.GetAt(i);
            p.status = true;
            p.measured = p.imlNominal;
        }
        ASSERT_TRUE(points.saveMeasurements(paths.jobFolder() + paths.scanMeasurementName(true, date)));
        ASSERT_TRUE(points.saveObservations(RecordFolder() + paths.scanObservationName(true, date)));
        ASSERT_TRUE(truth.SaveToCSVFile(RecordFolder() + JobPaths::transformGuessName()));
    }

    // The override nominals an IML locate accepted under override leaves: the fitted centres of the
    // balls in the tooling ball file of `date`, moved by `off`.
    void WriteOverrideNominals(const QString& date, const Vector& off) {
        LocPointList balls;
        ASSERT_TRUE(
            balls.load(RecordFolder() + context->Paths().toolingBallMeasurementName(JobPhase::Iml, date)));
        VectorNamedArray nominals;
        for (int i = 0; i < balls.GetSize(); ++i)
            nominals.Add(balls.GetAt(i)->name, balls.GetAt(i)->nominal - balls.GetAt(i)->delta + off);
        ASSERT_TRUE(nominals.WriteToFile(context->Paths().overrideNominalsFile(), true));
    }

    // Launches; while the process window is open `inWindow` runs with the operator, then the
    // window is left with Exit.
    bool Launch(std::function<void(OperatorRobot&)> inWindow) {
        runner.QueueDialog([this, inWindow](QDialog& dialog) {
            OperatorRobot operatorRobot(static_cast<DMain&>(dialog));
            // The plan as the window shows it when it opens, before any step has run.
            When opened([&] { return dialog.isVisible(); },
                        [&] {
                            for (int row = 0; row < 6; ++row)
                                iconsAtOpening << operatorRobot.PlanIcon(row);
                        });
            operatorRobot.Open();
            inWindow(operatorRobot);
            operatorRobot.PressExit();
            return operatorRobot.Result();
        });
        return LaunchProcess(*context, entry, nullptr);
    }

    ProcLocate& ImlLocate() const { return *context->StepAs<ProcLocate>(context->imlLocateStep); }
    ProcScan& ImlScan() const { return *context->StepAs<ProcScan>(context->imlScanStep); }
    ProcLocate& ToolLocate() const { return *context->StepAs<ProcLocate>(context->toolPhaseStart + 1); }
    QString Today() const { return JobPaths::Today(); }

    JobEntry entry;
    QStringList imlBalls;
    QList<DMain::PlanIcon> iconsAtOpening;
};

TEST_F(Resume, StartsAtThePreToolChecklistWithTheEarlierRunsImlDataAndTheDriveFilesTolerances) {
    WriteImlRun("03-10-24");
    QString caption;
    int stepInWindow = -1;
    ASSERT_TRUE(Launch([&](OperatorRobot& op) {
        caption = op.ActionCaption(1);
        stepInWindow = context->currentStep;
    }));

    using Icon = DMain::PlanIcon;
    EXPECT_EQ(iconsAtOpening,
              QList<Icon>({Icon::Current, Icon::Done, Icon::Done, Icon::Done, Icon::Done, Icon::Pending}));
    EXPECT_EQ(stepInWindow, context->toolPhaseStart);
    EXPECT_EQ(caption, "Check Off");
    EXPECT_EQ(ImlLocate().points.measurementRows(), imlBalls);
    ASSERT_EQ(ImlScan().points.GetSize(), static_cast<int>(drive.size()));
    for (int i = 0; i < ImlScan().points.GetSize(); ++i) {
        const ScanPoint& p = *ImlScan().points.GetAt(i);
        EXPECT_TRUE(p.status);
        EXPECT_TRUE(p.tolerance.IsLowerActive() && p.tolerance.IsUpperActive()) << p.name.toStdString();
        EXPECT_DOUBLE_EQ(p.tolerance.GetLower(), drive[i].lower);
        EXPECT_DOUBLE_EQ(p.tolerance.GetUpper(), drive[i].upper);
        EXPECT_LT(p.imlNominal.Distance(drive[i].iml), 1e-5);
    }
    const Vector origin(0, 0, 0);
    EXPECT_LT((context->instrumentToPart * origin).Distance(scene.instrumentToTool * origin), 1e-9);
    EXPECT_TRUE(ToolLocate().haveFit) << "the tool locate starts from the IML locate's transform";
    EXPECT_TRUE(Logged("Resuming at the tool phase with the IML data of an earlier run:\n"
                       "IML tooling ball measurements: " +
                       RecordFolder() + "QUELT_QD-100_S1_IML_TB0_03-10-24.csv\n" +
                       "IML scan observations: " + RecordFolder() + "QUELT_QD-100_S1_P0_03-10-24.csv"));
    EXPECT_FALSE(Logged("Starting Step 1: Pre-IML Measurement Checklist"));
    EXPECT_TRUE(runner.messages.isEmpty()) << runner.messages.join('|').toStdString();
}

TEST_F(Resume, WithoutTheTransformGuessTheToolLocateStartsByHand) {
    WriteImlRun("03-10-24");
    ASSERT_TRUE(QFile::remove(RecordFolder() + JobPaths::transformGuessName()));
    int stepInWindow = -1;
    ASSERT_TRUE(Launch([&](OperatorRobot&) { stepInWindow = context->currentStep; }));
    EXPECT_EQ(stepInWindow, context->toolPhaseStart);
    EXPECT_FALSE(ToolLocate().haveFit);
}

// An IML run stopped before its observation file was written is no finished phase: the job is not
// offered at its tool phase (which could never load), the IML phase is offered again, and its
// files are kept under names no search takes for a finished run.
TEST_F(Resume, AnImlRunWithoutItsObservationFileIsOfferedAgainWithItsFilesSetAside) {
    WriteImlRun("03-10-24");
    ASSERT_TRUE(QFile::remove(RecordFolder() + "QUELT_QD-100_S1_P0_03-10-24.csv"));
    const QStringList files = {context->Paths().jobFolder() + "QD-100_S1_P0_03-10-24.csv",
                               RecordFolder() + "QUELT_QD-100_S1_IML_TB0_03-10-24.csv",
                               RecordFolder() + "QUELT_QD-100_S1_IML_DRIFT0_03-10-24.csv"};

    runner.QueueAnswer(QMessageBox::No);
    EXPECT_FALSE(Launch([](OperatorRobot&) {}));
    EXPECT_TRUE(runner.dialogTitles.isEmpty());
    for (const QString& file : files)
        EXPECT_TRUE(QFile::exists(file)) << "not started again: nothing moves " << qPrintable(file);

    runner.messages.clear();
    runner.QueueAnswer(QMessageBox::Yes);
    int stepInWindow = -1;
    EXPECT_TRUE(Launch([&](OperatorRobot&) { stepInWindow = context->currentStep; }));
    EXPECT_FALSE(entry.state.imlCompleteToolPending);
    EXPECT_LT(stepInWindow, context->toolPhaseStart);
    ASSERT_FALSE(runner.messages.isEmpty());
    EXPECT_TRUE(runner.messages[0].startsWith(
        "The IML phase of this job was interrupted before all of its files were "
        "saved (3 files)."))
        << runner.messages[0].toStdString();
    for (const QString& file : files) {
        EXPECT_FALSE(QFile::exists(file)) << qPrintable(file);
        const QFileInfo info(file);
        EXPECT_EQ(QDir(info.path()).entryList({"Set aside * " + info.fileName()}).size(), 1)
            << qPrintable(file);
    }
    EXPECT_TRUE(LogEntries().join('\n').contains(
        "Starting the interrupted IML phase again; its files are set aside:"));
}

TEST_F(Resume, ADriveFileRevisedSinceTheImlPhaseThatMovedImlPointsIsRefusedNamingThemAndTheImlPhaseOffered) {
    WriteImlRun("03-10-24");
    // Revision 02 moves B21 and C12 half a tenth, and A11 by less than its six decimals can tell
    // from a copy.
    const std::map<QString, Vector> moves{
        {"B21", Vector(0.05, 0, 0)}, {"C12", Vector(0, -0.05, 0)}, {"A11", Vector(0.0004, 0, 0)}};
    QStringList revised{"Name,Tool X,Tool Y,Tool Z,IML X,IML Y,IML Z,Nominal Thickness,Tolerance Lower,"
                        "Tolerance Upper"};
    for (const SimDemo::DrivePoint& p : drive) {
        const auto move = moves.find(p.name);
        const Vector by = move == moves.end() ? Vector() : move->second;
        QStringList row{p.name};
        for (const double v : {p.tool.x + by.x, p.tool.y + by.y, p.tool.z + by.z, p.iml.x + by.x,
                               p.iml.y + by.y, p.iml.z + by.z, p.thickness, p.lower, p.upper})
            row << QString::asprintf("%.6f", v);
        revised << row.join(',');
    }
    const QString revision = root + "Part_Templates/QD-100/QD-100_VGLR_R02.csv";
    ASSERT_TRUE(TextFileContainer(revised).SaveToFile(revision));

    // Declined: nothing is launched and nothing moves.
    runner.QueueAnswer(QMessageBox::Ok);
    runner.QueueAnswer(QMessageBox::No);
    EXPECT_FALSE(LaunchProcess(*context, entry, nullptr));
    EXPECT_TRUE(runner.dialogTitles.isEmpty());
    const QStringList expected{"Error loading IML measurements - required to start process at Tool step:",
                               "The drive file was changed after the IML phase was measured; these IML "
                               "points lie elsewhere in it now:",
                               "B21 (0.0500 in), C12 (0.0500 in)", revision,
                               "The IML phase must be measured again with this drive file."};
    ASSERT_EQ(runner.messages.size(), 2);
    EXPECT_EQ(runner.messages[0], expected.join('\n'));
    EXPECT_TRUE(runner.messages[1].startsWith(
        "Measure the IML phase of this job again with the current drive file?"));
    EXPECT_TRUE(Logged(expected.join('\n')));
    const QString observations = RecordFolder() + "QUELT_QD-100_S1_P0_03-10-24.csv";
    EXPECT_TRUE(QFile::exists(observations));

    // Taken: the earlier IML run is set aside and the job starts from its beginning, never stranded.
    runner.messages.clear();
    int stepInWindow = -1;
    EXPECT_TRUE(Launch([&](OperatorRobot&) { stepInWindow = context->currentStep; }));
    EXPECT_LT(stepInWindow, context->toolPhaseStart);
    EXPECT_FALSE(QFile::exists(observations));
    EXPECT_EQ(QDir(RecordFolder()).entryList({"Set aside * QUELT_QD-100_S1_P0_03-10-24.csv"}).size(), 1);
    EXPECT_TRUE(LogEntries().join('\n').contains(
        "Measuring the IML phase again with the current drive file; its files are set aside:"));
}

TEST_F(Resume, TwoRunsFilesSideBySideGiveOneRunsData) {
    // An earlier run finished its IML phase; a later one located (its balls a little off) but
    // never got its scan saved. The tooling balls of the finished run belong with its scan.
    WriteImlRun("03-10-24");
    const QStringList finishedRun = imlBalls;
    const JobPaths paths = context->Paths();
    LocPointList later;
    ASSERT_TRUE(later.load(RecordFolder() + paths.toolingBallMeasurementName(JobPhase::Iml, "03-10-24")));
    for (int i = 0; i < later.GetSize(); ++i)
        later.GetAt(i)->measured.x += 0.01;
    ASSERT_TRUE(later.save(RecordFolder() + paths.toolingBallMeasurementName(JobPhase::Iml, "03-12-24")));

    ASSERT_TRUE(Launch([](OperatorRobot&) {}));
    EXPECT_EQ(ImlLocate().points.measurementRows(), finishedRun);
    EXPECT_TRUE(LogEntries().join('\n').contains("IML tooling ball measurements: " + RecordFolder() +
                                                 "QUELT_QD-100_S1_IML_TB0_03-10-24.csv"));
}

TEST_F(Resume, ResumedPointsTheDriveFileDoesNotNameAreLeftOut) {
    WriteImlRun("03-10-24", 0.0, {"Z99"});
    ASSERT_TRUE(Launch([](OperatorRobot&) {}));
    EXPECT_EQ(ImlScan().points.GetSize(), static_cast<int>(drive.size()));
    EXPECT_TRUE(LogEntries().join('\n').contains(
        "IML point Z99 is not in the drive file.  Left out of the thickness."));
}

TEST_F(Resume, AnImlLocateAcceptedUnderOverrideKeepsTheOverridesBannerNominalsAndEndMessage) {
    WriteImlRun("03-10-24");
    // What the accepted override left: the IML locate's fitted centres as the tool's override
    // nominals, and the tool's override count.
    WriteOverrideNominals("03-10-24", Vector());
    ASSERT_TRUE(TextFileContainer({"1"}).SaveToFile(context->Paths().overrideCountFile()));
    runner.QueueAnswer(QMessageBox::Yes);

    QString banner;
    ASSERT_TRUE(Launch([&](OperatorRobot& op) {
        banner = context->processWindow->overrideBanner->text();
        ASSERT_TRUE(op.Press("Check Off")); // the pre-tool checklist holds no items here
    }));
    EXPECT_TRUE(ImlLocate().overrideActive);
    EXPECT_EQ(banner, "TOLERANCE OVERRIDDEN.  Revalue tool soon.");
    EXPECT_TRUE(Logged("TOOL Locate step - using measured points from IML step for the nominals."));
    EXPECT_EQ(runner.messages.last(),
              "The Tooling Ball tolerances were overridden for this run of QUELT.\n"
              "You must run the Tool Re-Value process on this tool before further use.");
}

TEST_F(Resume, OverrideNominalsOfAnotherRunAreNotTakenForThisOne) {
    WriteImlRun("03-10-24");
    WriteOverrideNominals("03-10-24", Vector(0.002, 0, 0)); // another run's balls
    ASSERT_TRUE(Launch([](OperatorRobot&) {}));
    EXPECT_FALSE(ImlLocate().overrideActive);
}

} // namespace
