// The thickness process end to end, as the walkthrough program runs it: the station's windows
// driven against the simulator (noise on, no instrument delays), with a spoiled reading flagged and
// re-measured, a dirty ball at the IML drift check, the part taken off, and the instrument moved
// before the tool drift check (relocation and rescan). Then every file of the job folder and its
// backup is checked: the expected names and nothing else, the backup the same bytes, and the
// measurements and the thickness report against the simulator's truth within its stated
// repeatability. A revaluation of the demo tool runs the same way with the analysis stand-in.
#include "ReValuedBalls.h"
#include "SimDemo.h"
#include "SimDemoLarge.h"
#include "SimErrorModel.h"
#include "SimFault.h"
#include "SimServer.h"
#include "StandinOnPath.h"
#include "Walkthrough.h"
#include "points/LocPointList.h"
#include "points/PartNumberLookup.h"
#include "points/ScanPointList.h"
#include "scan/ScanPlanning.h"
#include "settings/QueltSettings.h"
#include "settings/SettingsFile.h"
#include "zel/ZelRuntime.h"
#include "zel/ZelText.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace {

constexpr double kSigmas = 6.0; // bounds are this many of the simulator's stated standard deviations

const QStringList kPreImlChecklist{"Clean the tool and its tooling balls.", "Check that the part is seated."};
const QStringList kPreToolChecklist{"Remove the part and the release film."};

Vector VectorOf(const QJsonValue& value) {
    const QJsonArray a = value.toArray();
    return Vector(a.at(0).toDouble(), a.at(1).toDouble(), a.at(2).toDouble());
}

QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QList<QStringList> Rows(const QString& path) {
    TextFileContainer file;
    QList<QStringList> rows;
    if (!file.LoadFromFile(path, TextFileContainer::LineMode::CsvRecords))
        return rows;
    for (const QString& line : file.Lines()) {
        QStringList items;
        StringHelper::GetCSVItems(line, items);
        rows << items;
    }
    return rows;
}

class WalkthroughJob : public ::testing::Test {
protected:
    void SetUp() override {
        TimeScale::Set(0);
        ASSERT_TRUE(dir.isValid());
        root = dir.filePath("QUELT Data") + "/";
        scene = DemoScene();
        scene.timeScale = 0;
        sim = std::make_unique<SimServer>(scene);
        sim->SetFrameSize(32, 24);
        QString error;
        ASSERT_TRUE(sim->Listen(QHostAddress::LocalHost, 0, error)) << error.toStdString();
        ASSERT_TRUE(SimDemo::Write(dir.filePath("demo"), error, root, sim->Port(), LargePoints()))
            << error.toStdString();
        settings.checklistPreIml = kPreImlChecklist;
        settings.checklistPreTool = kPreToolChecklist;
        ASSERT_TRUE(
            SettingsFile::Save(root + "QUELT_Config/" + SettingsFile::kFileName, settings, nullptr).ok);
    }

    virtual SimScene DemoScene() const { return SimDemo::BuildScene(); }
    // The part the job is for: what is typed, its template and tool, and the points the scene plants
    // out of tolerance with the report's verdict for each.
    struct DemoPart {
        QString typed, templateName, tool;
        std::map<QString, QString> planted;
    };
    virtual DemoPart Part() const {
        return {"DEMO-1001",
                SimDemo::kPart,
                SimDemo::kTool,
                {{"B22", "OUT> Thick"}, {"E32", "OUT> Thick"}, {"D12", "OUT> Thin"}}};
    }
    virtual std::vector<SimDemo::DrivePoint> DrivePoints() const { return SimDemo::DrivePoints(scene); }
    virtual int LargePoints() const { return SimDemo::kLargePoints; }

    // Runs the walkthrough on the demo job "SN-0001" (or a revaluation of its tool); `onLine` sees
    // every line as it is printed.
    Walkthrough::Result RunWalkthrough(bool resume, const std::function<void(const QString&)>& onLine = {},
                                       bool revalue = false) {
        WalkthroughOptions options;
        options.dataRoot = root;
        options.port = sim->Port();
        options.serial = "SN-0001";
        options.part = Part().typed;
        options.tool = Part().tool;
        options.resumeAtToolPhase = resume;
        options.revalue = revalue;
        options.dropConnections = dropConnections;
        if (revalue)
            options.tool = SimDemo::kReValueTool;
        options.lockName = "quelt-walkthrough-test-" + QString::number(QCoreApplication::applicationPid());
        Walkthrough walkthrough(options, [&](const QString& line) {
            lines << line;
            if (onLine)
                onLine(line);
        });
        const Walkthrough::Result result = walkthrough.Run();
        jobFolder = walkthrough.JobFolder();
        backupFolder = walkthrough.BackupJobFolder();
        biasedPoint = walkthrough.BiasedPoint();
        toolBallFile = walkthrough.ToolBallFile();
        reValueBackups = walkthrough.ReValueBackups();
        return result;
    }

    QJsonObject Truth(const QJsonArray& points = {}) {
        const SimOutcome outcome = sim->Instrument().Execute(
            "sim.Truth", points.isEmpty() ? QJsonObject{} : QJsonObject{{"points", points}});
        EXPECT_TRUE(outcome.ok) << outcome.reason.toStdString();
        return outcome.fields;
    }
    Transform TrueInstrumentToTool() {
        Transform t;
        QString error;
        EXPECT_TRUE(SimTransformJson::Read(Truth().value("instrumentToTool"), t, error))
            << error.toStdString();
        return t;
    }

    // The file names the job must hold (relative to its folder), for a pre-comp job dated today.
    QStringList ExpectedJobFiles() const {
        const QString d = QDate::currentDate().toString("MM-dd-yy");
        const QString t = Part().templateName;
        QStringList files{t + "_SN-0001_P0_" + d + ".csv",
                          t + "_SN-0001_T0_" + d + ".csv",
                          "QUELT/instrument to part transform guess.csv",
                          "QUELT/log.csv",
                          "QUELT/QUELT_" + t + "_SN-0001_IML_TB0_" + d + ".csv",
                          "QUELT/QUELT_" + t + "_SN-0001_TOOL_TB0_" + d + ".csv",
                          "QUELT/QUELT_" + t + "_SN-0001_IML_DRIFT0_" + d + ".csv",
                          "QUELT/QUELT_" + t + "_SN-0001_TOOL_DRIFT0_" + d + ".csv",
                          "QUELT/QUELT_" + t + "_SN-0001_IML_COMPLETE0_" + d + ".csv",
                          "QUELT/QUELT_" + t + "_SN-0001_TOOL_COMPLETE0_" + d + ".csv",
                          "QUELT/QUELT_" + t + "_SN-0001_P0_" + d + ".csv",
                          "QUELT/QUELT_" + t + "_SN-0001_T0_" + d + ".csv",
                          "QUELT/QUELT_" + t + "_SN-0001_THICKNESS0_" + d + ".csv",
                          "QUELT/QUELT_" + t + "_SN-0001_THICKNESS0_" + d + ".pdf",
                          "QUELT/QUELT_" + t + "_SN-0001_UNCERTAINTY0_" + d + ".csv"};
        files.sort();
        return files;
    }
    // Scans: every drive point measured, each scan and the report's thickness within the truth and
    // the simulator's stated error model; `survey` is how far the nominals' survey lets a scan be off.
    void ExpectScansAndReportHoldTheTruth(double survey) {
        // Scans: every drive point measured, the IML on the release film over the inner surface, the
        // tool on the bare tool, and the pair's thickness the part's true thickness.
        ScanPointList iml, tool;
        ASSERT_TRUE(iml.loadObservations(JobFile("QUELT/QUELT_%T_SN-0001_P0_%1.csv")));
        ASSERT_TRUE(tool.loadObservations(JobFile("QUELT/QUELT_%T_SN-0001_T0_%1.csv")));
        const std::vector<SimDemo::DrivePoint> drive = DrivePoints();
        ASSERT_EQ(iml.GetSize(), static_cast<int>(drive.size()));
        ASSERT_EQ(tool.GetSize(), static_cast<int>(drive.size()));
        QJsonArray along;
        for (int i = 0; i < tool.GetSize(); ++i) {
            const ScanPoint& p = *tool.GetAt(i);
            along.append(QJsonObject{{"point", QJsonArray{p.nominal.x, p.nominal.y, p.nominal.z}},
                                     {"normal", QJsonArray{p.direction.x, p.direction.y, p.direction.z}}});
        }
        const QJsonArray truth = Truth(along).value("points").toArray();
        const std::map<QString, double> sigmas = SurfaceSigmas();
        const double located = WorstBallSigma(); // what the located transform's noise adds at a scan point
        const QList<QStringList> imlRows = Rows(JobFile("%T_SN-0001_P0_%1.csv"));
        const QList<QStringList> toolRows = Rows(JobFile("%T_SN-0001_T0_%1.csv"));
        ASSERT_EQ(imlRows.size(), iml.GetSize());
        ASSERT_EQ(toolRows.size(), tool.GetSize());
        // The thickness report's point section, by name (the group section comes first).
        std::map<QString, QStringList> reported;
        bool pointSection = false;
        for (const QStringList& row : Rows(JobFile("QUELT/QUELT_%T_SN-0001_THICKNESS0_%1.csv"))) {
            if (row.value(0) == "// Name")
                pointSection = true;
            else if (pointSection)
                reported[row.value(0)] = row;
        }
        ASSERT_EQ(reported.size(), drive.size());
        // The planted spots, and no other point, come out of tolerance.
        const std::map<QString, QString> planted = Part().planted;
        for (int i = 0; i < iml.GetSize(); ++i) {
            const ScanPoint& a = *iml.GetAt(i);
            const ScanPoint& b = *tool.GetAt(i);
            const std::string name = drive[i].name.toStdString();
            ASSERT_EQ(a.name, drive[i].name);
            ASSERT_EQ(b.name, drive[i].name);
            ASSERT_TRUE(a.status && b.status) << name;
            const QJsonObject t = truth.at(i).toObject();
            const Vector n = b.direction;
            const double sigma = std::sqrt(std::pow(sigmas.at(drive[i].name), 2) + located * located);
            const Vector seen = VectorOf(t.value("inner")) + n * t.value("film").toDouble();
            // Each scan is as far off the truth as its located transform (the survey) and the noise
            // allow; in the thickness, the two scans' transforms fitted to the same nominals cancel.
            EXPECT_LT(std::fabs((a.measured - seen).Dot(n)), survey + kSigmas * sigma) << name << " IML";
            EXPECT_LT(std::fabs((b.measured - VectorOf(t.value("tool"))).Dot(n)), survey + kSigmas * sigma)
                << name << " tool";
            const double thickness = (a.measured - b.measured).Dot(n) - t.value("film").toDouble();
            EXPECT_LT(std::fabs(thickness - t.value("thickness").toDouble()),
                      kSigmas * std::sqrt(2.0) * sigma)
                << name << " thickness";
            // The report takes the Film Thickness setting off where the truth has the film itself.
            const QStringList report = reported[drive[i].name];
            const double filmSetting = QueltSettings().filmThickness;
            EXPECT_LT(std::fabs(report.value(1).toDouble() -
                                (t.value("thickness").toDouble() + t.value("film").toDouble() - filmSetting)),
                      kSigmas * std::sqrt(2.0) * sigma)
                << name << " report";
            const auto spot = planted.find(drive[i].name);
            EXPECT_EQ(report.value(4), spot == planted.end() ? QString() : spot->second) << name << " report";
            // The scan measurement files: the same points, name and measured position per line.
            for (const auto& [rows, point] : {std::pair{&imlRows, &a}, std::pair{&toolRows, &b}}) {
                const QStringList row = rows->at(i);
                ASSERT_EQ(row.size(), 4) << name;
                EXPECT_EQ(row[0], point->name);
                EXPECT_NEAR(row[1].toDouble(), point->measured.x, 1e-6) << name;
                EXPECT_NEAR(row[2].toDouble(), point->measured.y, 1e-6) << name;
                EXPECT_NEAR(row[3].toDouble(), point->measured.z, 1e-6) << name;
            }
        }
    }
    // The local copy holds the job's files and each phase's scan journal, set aside once the
    // phase was complete; the journals are taken out of the list returned.
    QStringList BackupFilesWithoutJournals() const {
        QStringList files = FilesBelow(backupFolder);
        const QStringList journals =
            files.filter(QRegularExpression(R"(^QUELT/Finished [0-9_-]+ Scan journal )" +
                                            Part().templateName + R"(_SN-0001_(IML|TOOL)0\.txt$)"));
        EXPECT_EQ(journals.size(), 2) << files.join(", ").toStdString();
        for (const QString& journal : journals)
            files.removeAll(journal);
        return files;
    }
    bool dropConnections = false; // the walkthrough pulls the cable once in each measuring step

    // `kind` names the file with %1 for its date and %T for the job's template.
    QString JobFile(const QString& kind) const {
        const QString d = QDate::currentDate().toString("MM-dd-yy");
        return jobFolder + QString(kind).replace("%T", Part().templateName).arg(d);
    }

    // One standard deviation of a ball centre across the beam (the larger of the two), by ball.
    std::map<QString, double> BallSigmas() const {
        const SimErrorModel model(scene, 0);
        const Vector instrument = scene.instrumentToTool * Vector();
        std::map<QString, double> sigmas;
        for (const SimBall& ball : scene.balls)
            sigmas[ball.name] =
                model.BallCentreSigma((ball.centre - instrument).Length(), ball.noiseFactor).across;
        return sigmas;
    }
    // How far the tool definition's nominals lie off the true ball centres at most (the demo's
    // survey is a few thousandths off): what a located transform carries into the part frame.
    double SurveyError() const {
        LocPointList nominals;
        EXPECT_TRUE(nominals.loadNominals(root + "Part_Templates/" + Part().templateName +
                                          "/Tool Definition/" + Part().tool + "_TB.csv"));
        double worst = 0;
        for (int i = 0; i < nominals.GetSize(); ++i)
            for (const SimBall& ball : scene.balls)
                if (ball.name == nominals.GetAt(i)->name)
                    worst = std::max(worst, nominals.GetAt(i)->nominal.Distance(ball.centre));
        return worst;
    }
    double WorstBallSigma() const {
        double worst = 0;
        for (const auto& [name, sigma] : BallSigmas())
            worst = std::max(worst, sigma);
        return worst;
    }
    // One standard deviation of a scanned point along its normal, by drive point, with the stacking
    // and number of spots of the region its planned incidence chooses.
    std::map<QString, double> SurfaceSigmas() const {
        const SimErrorModel model(scene, 0);
        const Vector instrument = scene.instrumentToTool * Vector();
        std::map<QString, double> sigmas;
        for (const SimDemo::DrivePoint& p : DrivePoints()) {
            const double incidence = SimDemo::PlannedIncidence(scene, p);
            const ScanRegionChoice region = ChooseScanRegion(incidence, settings);
            sigmas[p.name] = model.SurfacePointSigma((p.iml - instrument).Length(), incidence,
                                                     region.stacking, region.numPoints);
        }
        return sigmas;
    }

    // Every measured ball of a tooling ball measurement file, carried into the tool frame by
    // `instrumentToTool`, lies on the ball's true centre; returns the names of the unmeasured ones.
    QStringList CheckBalls(const QString& path, const Transform& instrumentToTool) {
        LocPointList balls;
        EXPECT_TRUE(balls.load(path)) << path.toStdString();
        EXPECT_EQ(balls.GetSize(), static_cast<int>(scene.balls.size())) << path.toStdString();
        const std::map<QString, double> sigmas = BallSigmas();
        QStringList unmeasured;
        for (int i = 0; i < balls.GetSize(); ++i) {
            const LocPoint& ball = *balls.GetAt(i);
            if (ball.status != LocPoint::kMeasured) {
                unmeasured << ball.name;
                continue;
            }
            const auto truth = std::find_if(scene.balls.begin(), scene.balls.end(),
                                            [&](const SimBall& b) { return b.name == ball.name; });
            if (truth == scene.balls.end()) {
                ADD_FAILURE() << "no ball " << ball.name.toStdString();
                continue;
            }
            EXPECT_LT((instrumentToTool * ball.measured).Distance(truth->centre),
                      kSigmas * std::sqrt(3.0) * sigmas.at(ball.name))
                << path.toStdString() << " " << ball.name.toStdString();
        }
        return unmeasured;
    }

    QTemporaryDir dir;
    QString root;
    QueltSettings settings; // the station's, with the checklists
    SimScene scene;
    std::unique_ptr<SimServer> sim;
    QStringList lines;
    QString jobFolder, backupFolder, biasedPoint;
    QString toolBallFile;
    QStringList reValueBackups;
};

// The lines the walkthrough prints, in order, for the job run in one launch.
const QStringList kOneLaunchLines{
    "Instrument: the simulator at",
    "Job entry: part DEMO-1001 (template QD-100), serial SN-0001, tool T100, user walkthrough: Pre-Comp; "
    "Launch Process enabled",
    "simulator: the next reading at ",
    "Launch Process: the process window opens",
    "Laser Radar Operational Checks: Linearization DONE, Self Test DONE",
    "Pre-IML Measurement Checklist: 2 instructions signed, the last \"Completed by 'walkthrough' and signed "
    "at",
    "Measure Tooling Balls (IML phase): TB1, TB2, TB3 steered onto with the video pane and measured by hand, "
    "the other 5 measured automatically",
    "simulator: TB",
    "Scan IML Surface: ",
    "Check Tooling Balls for Drift: 7 of 8 balls measured, TB",
    "simulator: the part is taken off the tool",
    "Pre-Tool Measurement Checklist: 1 instruction signed",
    "Measure Tooling Balls (tool phase): 8 balls measured automatically",
    "simulator: the instrument moves 0.0040 in on its stand",
    "Scan Tool Surface: ",
    "Check Tooling Balls for Drift: largest drift 0.004",
    "Scan Tool Surface (second attempt): ",
    "Check Tooling Balls for Drift: 8 of 8 balls measured; largest drift",
    "Analyze Measurements to Compute Thickness: ",
    "Process finished",
    "Job folder: ",
    "Backup: ",
    "Thickness report: ",
    "Walkthrough finished.",
};

// Each of `expected` starts a line of `lines`, in this order.
void ExpectLinesInOrder(const QStringList& lines, const QStringList& expected) {
    int at = 0;
    for (const QString& start : expected) {
        while (at < lines.size() && !lines[at].startsWith(start))
            ++at;
        ASSERT_LT(at, lines.size()) << "no line, in order, starting with: " << start.toStdString() << "\n"
                                    << lines.join('\n').toStdString();
        ++at;
    }
}

TEST_F(WalkthroughJob, TheThicknessProcessRunsEndToEndAndItsFilesHoldTheTruth) {
    ASSERT_EQ(RunWalkthrough(false), Walkthrough::Done) << lines.join('\n').toStdString();
    ExpectLinesInOrder(lines, kOneLaunchLines);
    // The spoiled reading was flagged with the bias in its error and re-measured true.
    const QString imlScanLine = *std::find_if(
        lines.begin(), lines.end(), [](const QString& l) { return l.startsWith("Scan IML Surface: "); });
    const QRegularExpressionMatch flagged =
        QRegularExpression(biasedPoint + R"( \(error (-?[0-9.]+) in -> (-?[0-9.]+) in\))").match(imlScanLine);
    ASSERT_TRUE(flagged.hasMatch()) << imlScanLine.toStdString();
    EXPECT_GT(std::fabs(flagged.captured(1).toDouble()), 0.025) << imlScanLine.toStdString();
    EXPECT_LT(std::fabs(flagged.captured(2).toDouble()), 0.005) << imlScanLine.toStdString();

    // The job folder and its backup hold exactly the job's files, the backup the same bytes.
    const QString backupLine =
        *std::find_if(lines.begin(), lines.end(), [](const QString& l) { return l.startsWith("Backup: "); });
    EXPECT_TRUE(backupLine.endsWith(" files, the same names, and 2 scan journals kept only here)"))
        << backupLine.toStdString();
    ASSERT_EQ(FilesBelow(jobFolder), ExpectedJobFiles());
    ASSERT_EQ(BackupFilesWithoutJournals(), ExpectedJobFiles());
    for (const QString& file : ExpectedJobFiles())
        EXPECT_EQ(Bytes(jobFolder + file), Bytes(backupFolder + file)) << file.toStdString();

    // Tooling balls: both locates and the IML drift check saw the instrument where it stood first,
    // the tool drift check (after the relocation) where it was moved to; the dirty ball is the
    // one ball the IML drift check missed.
    const Transform moved = TrueInstrumentToTool();
    const Transform first = scene.instrumentToTool;
    EXPECT_TRUE(CheckBalls(JobFile("QUELT/QUELT_QD-100_SN-0001_IML_TB0_%1.csv"), first).isEmpty());
    EXPECT_TRUE(CheckBalls(JobFile("QUELT/QUELT_QD-100_SN-0001_TOOL_TB0_%1.csv"), first).isEmpty());
    EXPECT_EQ(CheckBalls(JobFile("QUELT/QUELT_QD-100_SN-0001_IML_DRIFT0_%1.csv"), first).size(), 1);
    EXPECT_TRUE(CheckBalls(JobFile("QUELT/QUELT_QD-100_SN-0001_TOOL_DRIFT0_%1.csv"), moved).isEmpty());
    EXPECT_GT(moved.GetTranslation().Distance(first.GetTranslation()), 0.0039);

    // The transform guess for the next run is the located pose, as far as the survey of the
    // nominals it was fitted to allows.
    Transform guess;
    ASSERT_TRUE(guess.LoadFromCSVFile(jobFolder + "QUELT/instrument to part transform guess.csv"));
    const double survey = SurveyError();
    ASSERT_GT(survey, 0.0);
    for (const SimBall& ball : scene.balls)
        EXPECT_LT((guess * (!first * ball.centre)).Distance(ball.centre), survey + kSigmas * WorstBallSigma())
            << ball.name.toStdString();

    ExpectScansAndReportHoldTheTruth(survey);

    // The report's path and its summary lines follow the job folder.
    const QString reportLine =
        "Thickness report: " + QDir::cleanPath(JobFile("QUELT/QUELT_QD-100_SN-0001_THICKNESS0_%1.csv"));
    const qsizetype at = lines.indexOf(reportLine);
    ASSERT_GE(at, 0) << lines.join('\n').toStdString();
    EXPECT_TRUE(QRegularExpression(R"(^\d+ GROUPS out of tolerance\.  Max error = \d\.\d{3}\.  0 missing$)")
                    .match(lines.value(at + 1))
                    .hasMatch())
        << lines.value(at + 1).toStdString();
    EXPECT_TRUE(QRegularExpression(R"(^3 points out of tolerance\.  Max error = \d\.\d{3}\.  0 missing$)")
                    .match(lines.value(at + 2))
                    .hasMatch())
        << lines.value(at + 2).toStdString();
    EXPECT_TRUE(Bytes(JobFile("QUELT/QUELT_QD-100_SN-0001_THICKNESS0_%1.pdf")).startsWith("%PDF-"));

    // The job's log: every entry by the walkthrough's user, the signed instructions, the two drift
    // verdicts of the tool phase.
    const QList<QStringList> log = Rows(jobFolder + "QUELT/log.csv");
    QStringList entries;
    for (const QStringList& row : log) {
        if (!row.value(0).isEmpty()) {
            EXPECT_EQ(row.value(1), "walkthrough") << row.join(',').toStdString();
        }
        entries << row.value(2);
    }
    for (const QString& instruction : kPreImlChecklist + kPreToolChecklist)
        EXPECT_TRUE(entries.contains("Checked Off: " + instruction)) << instruction.toStdString();
    EXPECT_EQ(entries.count("Drift test PASSED!"), 2);
    EXPECT_TRUE(entries.contains("Max Drift Tolerance EXCEEDED!"));
    EXPECT_TRUE(entries.contains(
        "Successfully relocated the instrument using the drift measurements.  REPEATING SCANS."));
}

// The connection dropped once in every locate, scan and drift check of both phases: each loss is
// shown at once, the operator reconnects, and the job ends with its complete report, every scan and
// thickness within the simulator's stated error model of the truth.
TEST_F(WalkthroughJob, AConnectionDroppedInEveryMeasuringStepIsReconnectedAndTheReportHoldsTheTruth) {
    dropConnections = true;
    ASSERT_EQ(RunWalkthrough(false), Walkthrough::Done) << lines.join('\n').toStdString();
    EXPECT_EQ(lines.filter(QRegularExpression("^simulator: the connection drops in ")).size(), 6)
        << lines.join('\n').toStdString();
    EXPECT_EQ(
        lines.filter(QRegularExpression("^  message: The connection to the instrument was lost: ")).size(),
        6);
    EXPECT_EQ(lines.filter(QRegularExpression("^  connection dialog: Connect to 127.0.0.1:")).size(), 6);
    ASSERT_EQ(FilesBelow(jobFolder), ExpectedJobFiles());
    ExpectScansAndReportHoldTheTruth(SurveyError());
}

TEST_F(WalkthroughJob, AJobLeftAfterItsImlPhaseIsResumedAtItsToolPhase) {
    // The IML files as the first launch left them.
    std::map<QString, QByteArray> imlFiles;
    const QString d = QDate::currentDate().toString("MM-dd-yy");
    const QStringList imlNames{"QD-100_SN-0001_P0_" + d + ".csv",
                               "QUELT/QUELT_QD-100_SN-0001_P0_" + d + ".csv",
                               "QUELT/QUELT_QD-100_SN-0001_IML_TB0_" + d + ".csv",
                               "QUELT/QUELT_QD-100_SN-0001_IML_DRIFT0_" + d + ".csv"};
    QStringList filesAtExit;
    const auto onLine = [&](const QString& line) {
        if (!line.startsWith("Job entry after Exit"))
            return;
        filesAtExit = FilesBelow(jobFolder.isEmpty() ? root + "Serial_Jobs/QD-100/SN-0001/" : jobFolder);
        for (const QString& name : imlNames)
            imlFiles[name] = Bytes(root + "Serial_Jobs/QD-100/SN-0001/" + name);
    };
    ASSERT_EQ(RunWalkthrough(true, onLine), Walkthrough::Done) << lines.join('\n').toStdString();

    ExpectLinesInOrder(
        lines,
        {"Check Tooling Balls for Drift: 7 of 8 balls measured", "Exit at \"Pre-Tool Measurement Checklist\"",
         "Job entry after Exit: part DEMO-1001 (template QD-100), serial SN-0001, tool T100, "
         "user walkthrough: Pre-Comp, IML Complete.  Tool Pending.; Launch Process enabled",
         "Launch Process: the process window opens",
         "Laser Radar Operational Checks: Linearization DONE, Self Test DONE; the process goes "
         "on at \"Pre-Tool Measurement Checklist\"",
         "simulator: the part is taken off the tool", "Measure Tooling Balls (tool phase)",
         "Check Tooling Balls for Drift: largest drift", "Scan Tool Surface (second attempt)",
         "Process finished", "Walkthrough finished."});
    // The first launch wrote the IML phase and nothing of the tool phase; the second added the tool
    // phase's files and left the IML files as they were.
    for (const QString& name : imlNames) {
        EXPECT_TRUE(filesAtExit.contains(name)) << name.toStdString();
        EXPECT_FALSE(imlFiles[name].isEmpty()) << name.toStdString();
        EXPECT_EQ(Bytes(jobFolder + name), imlFiles[name]) << name.toStdString();
    }
    for (const QString& name : filesAtExit)
        EXPECT_FALSE(name.contains("TOOL_") || name.contains("_T0_")) << name.toStdString();
    EXPECT_EQ(FilesBelow(jobFolder), ExpectedJobFiles());
    EXPECT_EQ(BackupFilesWithoutJournals(), ExpectedJobFiles());
}

// The demo's large part at a small size: a doubly curved skin whose thickness steps at ply drops,
// seen at incidences from about 10 to 50 degrees, with region limits of 60, 45 and 20 degrees so
// that its points are planned in all three regions.
class WalkthroughLargeJob : public WalkthroughJob {
protected:
    static constexpr int kPoints = 200;
    WalkthroughLargeJob() {
        settings.scanIncidenceAngle = {60.0, 45.0, 20.0};
        settings.scanStacking = {8.0, 4.0, 4.0};
        settings.scanNumPoints = {50.0, 50.0, 25.0};
    }
    SimScene DemoScene() const override { return SimDemo::BuildLargeScene(kPoints); }
    DemoPart Part() const override {
        DemoPart part{SimDemo::kLargeTypedPart, SimDemo::kLargePart, SimDemo::kLargeTool, {}};
        for (const SimDemo::PlantedSpot& spot : SimDemo::LargePlantedSpots(scene, kPoints))
            part.planted[spot.name] = spot.delta > 0 ? "OUT> Thick" : "OUT> Thin";
        return part;
    }
    std::vector<SimDemo::DrivePoint> DrivePoints() const override {
        return SimDemo::LargeDrivePoints(scene, kPoints);
    }
    int LargePoints() const override { return kPoints; }
};

TEST_F(WalkthroughLargeJob, TheLargePartsJobRunsEndToEndInEveryRegionAndItsFilesHoldTheTruth) {
    ASSERT_EQ(RunWalkthrough(false), Walkthrough::Done) << lines.join('\n').toStdString();
    QStringList thick, thin;
    for (const SimDemo::DrivePoint& p : DrivePoints())
        if (Part().planted.count(p.name))
            (Part().planted.at(p.name) == "OUT> Thick" ? thick : thin) << p.name;
    ASSERT_EQ(thick.size() + thin.size(), 3);
    ExpectLinesInOrder(
        lines,
        {"Job entry: part DEMO-2001 (template QD-200), serial SN-0001, tool T200, user walkthrough: "
         "Pre-Comp; Launch Process enabled",
         "Measure Tooling Balls (IML phase): TB1, TB2, TB3 steered onto with the video pane and measured "
         "by hand, the other 7 measured automatically",
         "Scan IML Surface: 200 points scanned; flagged and re-measured: ",
         "Check Tooling Balls for Drift: 9 of 10 balls measured",
         "Measure Tooling Balls (tool phase): 10 balls measured automatically",
         "Check Tooling Balls for Drift: largest drift", "Scan Tool Surface (second attempt): 200 points",
         "Check Tooling Balls for Drift: 10 of 10 balls measured",
         QString("Analyze Measurements to Compute Thickness: 200 points paired; out of tolerance thick "
                 "%1, thin %2;")
             .arg(thick.join(", "), thin.join(", ")),
         "Process finished", "Walkthrough finished."});
    ASSERT_EQ(FilesBelow(jobFolder), ExpectedJobFiles());
    ASSERT_EQ(BackupFilesWithoutJournals(), ExpectedJobFiles());
    ExpectScansAndReportHoldTheTruth(SurveyError());

    // Each scan planned its points in all three regions: the log's plan lines name each region's
    // stacking and number of spots.
    std::set<QString> regions;
    const QRegularExpression plan(R"(^Pt: .*, so BoxDim = [0-9.]+, Stacking = (\d+), numPts = (\d+)$)");
    for (const QStringList& row : Rows(jobFolder + "QUELT/log.csv"))
        if (const QRegularExpressionMatch m = plan.match(row.value(2)); m.hasMatch())
            regions.insert(m.captured(1) + "/" + m.captured(2));
    EXPECT_EQ(regions, (std::set<QString>{"8/50", "4/50", "4/25"}));
}

// The data root the demo writes holds the large part beside the small one, and the station reads
// both: every drive file row a point (no row skipped, no name twice), the tool definitions and
// the transform guesses, the typed part numbers looked up to their templates.
TEST(DemoDataRoot, HoldsBothPartsAsTheStationReadsThem) {
    QTemporaryDir dir;
    const QString root = dir.filePath("QUELT Data") + "/";
    QString error;
    ASSERT_TRUE(SimDemo::Write(dir.filePath("demo"), error, root)) << error.toStdString();
    PartNumberLookup lookup;
    ASSERT_TRUE(lookup.Load(root + "QUELT_Config/part number lookup.csv"));
    const struct {
        QString typed, part, tool;
        size_t points, balls;
    } parts[] = {
        {"DEMO-1001", SimDemo::kPart, SimDemo::kTool, SimDemo::DrivePoints(SimDemo::BuildScene()).size(), 8},
        {"DEMO-2001-07", SimDemo::kLargePart, SimDemo::kLargeTool, size_t(SimDemo::kLargePoints), 10},
    };
    for (const auto& part : parts) {
        SCOPED_TRACE(part.part.toStdString());
        QString planning;
        EXPECT_TRUE(lookup.LookupPartNumber(part.typed, planning));
        EXPECT_EQ(planning, part.part);
        const QString folder = root + "Part_Templates/" + part.part + "/";
        ScanPointList points;
        std::vector<RowProblem> skipped;
        ASSERT_TRUE(points.loadDriveFile(folder + part.part + "_VGLR_R01.csv", nullptr, &skipped));
        EXPECT_EQ(size_t(points.GetSize()), part.points);
        EXPECT_TRUE(skipped.empty());
        EXPECT_TRUE(points.duplicatedNames().isEmpty()) << points.duplicatedNames().join(", ").toStdString();
        LocPointList balls;
        ASSERT_TRUE(balls.loadNominals(folder + "Tool Definition/" + part.tool + "_TB.csv"));
        EXPECT_EQ(size_t(balls.GetSize()), part.balls);
        Transform guess;
        EXPECT_TRUE(guess.LoadFromCSVFile(folder + "Tool Definition/instrument to part transform guess.csv"));
    }
}

#ifdef TESSALY_STANDIN_EXE
// The demo's scene as its scene file has it: with the T1/T2 brackets a revaluation measures.
class WalkthroughReValuation : public WalkthroughJob {
protected:
    SimScene DemoScene() const override { return SimDemo::BuildSceneWithBrackets(); }
};

TEST_F(WalkthroughReValuation, TheDemoToolIsRevaluedWithEveryBallInstalledAndTheOldFileKept) {
    const StandinOnPath analysis(TESSALY_STANDIN_EXE);
    const QString toolFolder = root + "Part_Templates/QD-100/Tool Definition/";
    const QString ballFile = toolFolder + "T101_TB.csv";
    // Overridden once: a revalued tool starts its count again.
    ASSERT_TRUE(TextFileContainer(QStringList{"1"}).SaveToFile(toolFolder + "T101_OC.csv"));
    const QByteArray original = Bytes(ballFile);
    LocPointList defined;
    ASSERT_TRUE(defined.loadNominals(ballFile));

    ASSERT_EQ(RunWalkthrough(false, {}, true), Walkthrough::Done) << lines.join('\n').toStdString();
    ExpectLinesInOrder(
        lines, {"Instrument: the simulator at", "simulator: the part is taken off the tool",
                "Job entry: part DEMO-1001 (template QD-100), serial SN-0001, tool T101",
                "Revalue Tool: the process window opens",
                "Laser Radar Operational Checks: Linearization DONE, Self Test DONE",
                "Pre-Tool ReValue Measurement Checklist: ", "Measure Tooling Balls (revaluation): ",
                "Measure T1 and T2 Points: T1-A, T1-B, T2-A, T2-B measured automatically",
                "Scan Tool Surface: ", "Confirm Results and Update Tool File: Status 0", "Process finished",
                "Tooling ball file: " + QDir::cleanPath(ballFile), "Backups (3):", "Walkthrough finished."});
    EXPECT_FALSE(sim->Instrument().Execute("sim.Truth", {}).fields.value("partPresent").toBool(true));

    // Installed: the analysis' file as it is, since it names the tool's balls: every ball at its
    // true centre within the measuring noise and far closer than its old nominal, in the tool
    // file's layout.
    EXPECT_EQ(toolBallFile, ballFile);
    LocPointList installed;
    ASSERT_TRUE(installed.loadNominals(ballFile));
    ExpectRevaluedToTheTruth(scene, defined, installed);
    EXPECT_EQ(Bytes(ballFile), Bytes(root + "QUELT_TY_MP/TB_ReValued.csv"));
    EXPECT_EQ(Bytes(ballFile).left(original.indexOf('\n') + 1), original.left(original.indexOf('\n') + 1));
    // The backups: the replaced file beside it, the installed one and the analysis job in the
    // backup tree; the override tracking file is gone.
    ASSERT_EQ(reValueBackups.size(), 3) << reValueBackups.join('\n').toStdString();
    EXPECT_EQ(QFileInfo(reValueBackups[0]).path() + "/", toolFolder);
    EXPECT_TRUE(QFileInfo(reValueBackups[0]).fileName().startsWith("T101_TB_pre "));
    EXPECT_EQ(Bytes(reValueBackups[0]), original);
    const QRegularExpression inBackupTree("^" + QRegularExpression::escape(root) +
                                          "QUELT_Backup/Part_Templates/QD-100/T101 - Reval [^/]+/");
    for (const QString& backup : reValueBackups.mid(1))
        EXPECT_TRUE(inBackupTree.match(backup).hasMatch()) << backup.toStdString();
    EXPECT_TRUE(reValueBackups[1].endsWith(".tyjob")) << reValueBackups[1].toStdString();
    EXPECT_TRUE(reValueBackups[2].endsWith("/T101_TB.csv")) << reValueBackups[2].toStdString();
    EXPECT_EQ(Bytes(reValueBackups[2]), Bytes(ballFile));
    EXPECT_FALSE(QFile::exists(toolFolder + "T101_OC.csv"));
}
#endif

TEST_F(WalkthroughJob, AnInstrumentWithoutTheSimulatorsControlIsRefused) {
    // A server that greets like the instrument but knows no sim.* operation.
    QTcpServer plain;
    ASSERT_TRUE(plain.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&plain, &QTcpServer::newConnection, [&plain] {
        QTcpSocket* client = plain.nextPendingConnection();
        client->write("{\"event\":\"hello\",\"protocol\":1,\"serial\":\"RV9-0001\",\"model\":\"RV9\"}\n");
        QObject::connect(client, &QTcpSocket::readyRead, client, [client] {
            while (client->canReadLine()) {
                const QJsonObject request = QJsonDocument::fromJson(client->readLine()).object();
                client->write(QJsonDocument(QJsonObject{{"id", request.value("id")},
                                                        {"ok", false},
                                                        {"reason", "unknown operation"}})
                                  .toJson(QJsonDocument::Compact) +
                              '\n');
            }
        });
    });
    WalkthroughOptions options;
    options.dataRoot = root;
    options.port = plain.serverPort();
    options.lockName = "quelt-walkthrough-test-" + QString::number(QCoreApplication::applicationPid());
    QStringList said;
    Walkthrough walkthrough(options, [&](const QString& line) { said << line; });
    EXPECT_EQ(walkthrough.Run(), Walkthrough::Refused);
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].startsWith("The walkthrough runs only against the instrument simulator (radar-sim): "
                                   "sim.Truth refused: unknown operation"))
        << said[0].toStdString();
    EXPECT_FALSE(QFile::exists(root + "log.csv")) << "the station did not start";
}

} // namespace
