// Installing the revalued tooling balls: the analysis' file as it is, or the tool's own file with
// only the revalued numbers changed; replaced only with a backup beside it; the registration file
// and the local backups are kept whatever happens.
#include "ReValueFixture.h"

#include "process/ProcToolReValResults.h"
#include "zel/ZelNumbers.h"

#include <QDir>
#include <functional>

namespace {
// A file that cannot be opened reads as an empty array, so a missing file shows up as a failed
// comparison with the expected bytes. Unlike Read(), this compares line ends and blanks too, which
// is what shows a file was copied and not rewritten.
QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// kStamp is kNow spelled as the file names carry it. The two must name the same second, since the
// tests hand kNow to ApplyReValuedBalls and then look for files with kStamp in their names.
const QDateTime kNow(QDate(2025, 3, 14), QTime(9, 26, 53));
const QString kStamp = "2025-03-14_09-26-53";
} // namespace

// Sets up by hand what the extraction and the registration would have left in reValue and the work
// folder, so the install can be tested without running the analysis.
class ApplyReValuedBalls : public ReValueFixture {
protected:
    void SetUp() override {
        ReValueFixture::SetUp();
        // The override file lies beside the ball file. An install removes it, a refused or
        // cancelled one leaves it with this "1".
        Write(OverrideFile(), {"1"});
        // One T1-A line at zero, where the job file on the server has T1-A at -30,-10,3, so a
        // registration file with this line can only come from the local copy.
        Write(WorkFolder() + "PN_Template.tyjob", {"T,T1-A,0,0,0"});
        reValue->localTemplate = WorkFolder() + "PN_Template.tyjob";
        reValue->serverBallFile = ToolDefinitionFolder() + "T7_TB.csv";
        reValue->serverBallFolder = ToolDefinitionFolder();
        reValue->localReValuedPath = WorkFolder() + "TB_ReValued.csv";
        // Taken before any install, as the reference for "unchanged" and for the header line.
        original = Read(reValue->serverBallFile);
    }
    QString OverrideFile() const { return ToolDefinitionFolder() + "T7_OC.csv"; }
    QString BackupFolder() const {
        return root + "QUELT_Backup/Part_Templates/PN/T7 - Reval " + kStamp + "/";
    }
    QString RegistrationFile() const { return PartFolder() + "PN_T7_Registration_" + kStamp + ".tyjob"; }
    // TB_ReValued.csv with the named balls of the scene moved by `shift`.
    void WriteReValued(const QStringList& names, const Vector& shift) {
        // Lines follow the order of scene.balls, not of `names`, and no header is written. A name
        // the scene lacks yields no line, so a foreign ball such as TB9 has to be appended by the
        // test.
        QStringList lines;
        for (const SimBall& ball : scene.balls)
            if (names.contains(ball.name))
                lines << Row("", ball.name, ball.centre + shift);
        Write(WorkFolder() + "TB_ReValued.csv", lines);
    }
    QStringList original;
};

TEST_F(ApplyReValuedBalls, InstallsTheAnalysisFileAsItIsWhenItNamesTheToolsBalls) {
    // Its own layout (no header, shortest numbers), its own spelling of the names: installed as it is.
    QStringList lines;
    for (const SimBall& ball : scene.balls) {
        const Vector at = ball.centre + Vector(0.01, 0, 0);
        // TB1 becomes " tb1" here, so the names match the tool's only if case and leading blanks
        // are ignored.
        lines << QString("%1,%2,%3,%4").arg(" " + ball.name.toLower()).arg(at.x).arg(at.y).arg(at.z);
    }
    Write(WorkFolder() + "TB_ReValued.csv", lines);
    const QByteArray analysis = Bytes(WorkFolder() + "TB_ReValued.csv");
    // Read before the call, because afterwards this content exists only in the backup.
    const QByteArray before = Bytes(reValue->serverBallFile);
    ASSERT_TRUE(reValue->ApplyReValuedBalls(kNow)) << runner.messages.join('|').toStdString();
    EXPECT_TRUE(runner.messages.isEmpty());

    // Byte for byte: a file put together from the tool's own names would lose the blank and the
    // lower case.
    EXPECT_EQ(Bytes(reValue->serverBallFile), analysis);
    EXPECT_EQ(Bytes(ToolDefinitionFolder() + "T7_TB_pre " + kStamp + ".csv"), before);
    EXPECT_FALSE(QFile::exists(OverrideFile()));
    EXPECT_EQ(Read(RegistrationFile()), QStringList{"T,T1-A,0,0,0"});
    // The local backup folder receives the newly installed file; the previous one is kept beside
    // the ball file under the "_pre" name.
    EXPECT_EQ(Bytes(BackupFolder() + "T7_TB.csv"), analysis);
    EXPECT_EQ(Read(BackupFolder() + "PN_T7_Registration_" + kStamp + ".tyjob"), QStringList{"T,T1-A,0,0,0"});
}

TEST_F(ApplyReValuedBalls, OtherwiseChangesOnlyTheRevaluedBallsNumbersOfTheToolsFile) {
    // TB5 missed; TB9 is not the tool's.
    const QStringList allButTb5{"TB1", "TB2", "TB3", "TB4", "TB6", "TB7", "TB8"};
    // Seven balls are well over the minimum of three, so the missing TB5 does not stop the
    // install, it only rules out taking the analysis' file as it is.
    WriteReValued(allButTb5, Vector(0.01, 0, 0));
    Write(WorkFolder() + "TB_ReValued.csv", Read(WorkFolder() + "TB_ReValued.csv")
                                                << Row("", "TB9", Vector(9, 9, 9)));
    ASSERT_TRUE(reValue->ApplyReValuedBalls(kNow)) << runner.messages.join('|').toStdString();
    EXPECT_TRUE(runner.messages.isEmpty());

    // The tool's file: its header, its order, its six decimals; TB5 as it was, no TB9.
    QStringList expected{original[0]};
    // TB1 is expected 0.01 further along X, and TB5 gets a zero shift and so its old numbers.
    for (const SimBall& ball : scene.balls)
        expected << Row("", ball.name, ball.centre + (ball.name == "TB5" ? Vector() : Vector(0.01, 0, 0)));
    EXPECT_EQ(Read(reValue->serverBallFile), expected);
    // Makes sure the first line really is a header, otherwise the comparison above would not show
    // that one is kept.
    EXPECT_EQ(original[0], "Name,X,Y,Z");
    // Both notes go to the log only; the empty message list above shows that the operator is not
    // stopped by them.
    EXPECT_TRUE(Logged("Tooling ball TB5 was not revalued; it keeps its current nominal."));
    EXPECT_TRUE(Logged("Revalued tooling ball TB9 is not in the tool definition; it is not added."));
    EXPECT_FALSE(QFile::exists(OverrideFile()));
    // Here the local backup is the merged file, not the analysis' TB_ReValued.csv.
    EXPECT_EQ(Bytes(BackupFolder() + "T7_TB.csv"), Bytes(reValue->serverBallFile));
}

TEST_F(ApplyReValuedBalls, InstallsNothingWithoutABackupOrWithTooFewBallsYetKeepsTheRecords) {
    const struct {
        const char* what;
        std::function<void()> spoil;
        QStringList messages;
    } cases[] = {
        {"two balls revalued",
         [this] {
             // One ball short of the minimum of three.
             WriteReValued({"TB1", "TB2"}, Vector(0.01, 0, 0));
         },
         {"Only 2 tooling balls of the tool were revalued; at least 3 are needed.  Revaluation "
          "Incomplete!!"}},
        {"no backup of the current file",
         [this] {
             // Four balls are enough, so the backup is the only thing left that can fail.
             WriteReValued({"TB1", "TB2", "TB3", "TB4"}, Vector(0.01, 0, 0));
             // A folder holding another folder now occupies the backup's name, so no file can be
             // written there.
             QDir().mkpath(ToolDefinitionFolder() + "T7_TB_pre " + kStamp + ".csv/held");
         },
         {"Unable to make a backup copy of the original tooling ball file.",
          "The tooling ball file was not replaced because no backup copy of it could be made.  Revaluation "
          "Incomplete!!"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The message list is compared whole, so nothing of the previous case may remain.
        // Restart() has to come before spoil(), which prepares its files in the fresh folders.
        Restart();
        c.spoil();
        EXPECT_FALSE(reValue->ApplyReValuedBalls(kNow));
        // Joined into one string, the comparison covers the number and the order of the messages
        // as well as their text.
        EXPECT_EQ(runner.messages.join('|').toStdString(), c.messages.join('|').toStdString());
        EXPECT_EQ(Read(reValue->serverBallFile), original);
        EXPECT_EQ(Read(OverrideFile()), QStringList{"1"});
        // The refusal concerns only the tool definition: the registration file and both local
        // backups are written all the same.
        EXPECT_TRUE(QFile::exists(RegistrationFile()));
        EXPECT_TRUE(QFile::exists(BackupFolder() + "T7_TB.csv"));
        EXPECT_TRUE(QFile::exists(BackupFolder() + "PN_T7_Registration_" + kStamp + ".tyjob"));
    }
}

TEST_F(ApplyReValuedBalls, ResultsStepReportsSuccessOnlyWhenInstalledAndCancelChangesNothing) {
    // The results step is the last of the plan. StepAs is checked for null before the step is
    // used.
    auto* step = context->StepAs<ProcToolReValResults>(context->steps.GetSize() - 1);
    ASSERT_NE(step, nullptr);
    QStringList captions(2);
    EXPECT_TRUE(step->GetAction1Caption(captions[0]));
    EXPECT_TRUE(step->GetAction3Caption(captions[1]));
    EXPECT_EQ(captions, QStringList({"Apply new TB", "Cancel"}));

    // A file that could be installed is in place, so an unchanged tool definition after action 3
    // is due to the cancel and not to missing data.
    WriteReValued({"TB1", "TB2", "TB3", "TB4"}, Vector(0.01, 0, 0));
    step->OnAction(3);
    EXPECT_EQ(Read(reValue->serverBallFile), original);
    EXPECT_TRUE(QFile::exists(OverrideFile()));
    EXPECT_TRUE(runner.messages.isEmpty());

    QFile::remove(WorkFolder() + "TB_ReValued.csv");
    step->OnAction(1);
    EXPECT_EQ(runner.messages, QStringList{"Unable to load the ReValued tooling balls.  Exiting."});
    EXPECT_EQ(Read(reValue->serverBallFile), original);

    // The failure message would otherwise still stand in front of the success message in the exact
    // comparison below.
    runner.messages.clear();
    WriteReValued({"TB1", "TB2", "TB3", "TB4"}, Vector(0.01, 0, 0));
    step->OnAction(1);
    EXPECT_EQ(runner.messages, QStringList{"Data committed successfully!"});
    EXPECT_TRUE(Logged("MSG BOX: Data committed successfully!"));
    // OnAction takes no time, so the stamp is unknown here and only files without one in their
    // names are checked.
    EXPECT_NE(Read(reValue->serverBallFile), original);
    EXPECT_FALSE(QFile::exists(OverrideFile()));
}

// The operator's view of a registration that missed a ball and revalued one the tool's definition
// lacks: the results list names both before "Apply new TB", which then keeps the tool file's layout.
using ReValueResultsStep = ReValueFixture;

TEST_F(ReValueResultsStep, ShowsTheBallsAnInstallLeavesAsTheyAreBeforeTheOperatorApplies) {
    ASSERT_TRUE(reValue->ExtractNominals());
    MeasureEverythingAtTheModel();
    const QStringList original = Read(ToolDefinitionFolder() + "T7_TB.csv");
    LocPointList& balls = context->StepAs<ProcLocate>(reValue->ballStep)->points;
    // Measured points are held in the instrument frame and nominals in the part frame. The shift
    // is added before the transform, so it is 0.01 along the part's X axis.
    const Transform toInstrument = !context->instrumentToPart;
    const Vector shift(0.01, 0, 0);
    for (int i = 0; i < balls.GetSize(); ++i) {
        LocPoint& ball = *balls.GetAt(i);
        ball.measured = toInstrument * (ball.nominal + shift);
        // TB5 keeps a shifted measured position and loses only its status, so the status alone has
        // to mark it as missed.
        if (ball.name == "TB5")
            ball.status = LocPoint::kNone;
    }
    auto* stranger = new LocPoint;
    stranger->name = "TB9";
    stranger->measured = toInstrument * Vector(0, 0, 9);
    stranger->status = LocPoint::kMeasured;
    balls.Add(stranger);

    StartInstrument();
    WriteConnectionFile({"127.0.0.1," + QString::number(InstrumentPort())});
    // Set before the window opens, so that it opens on the results step. The test does not call
    // RegisterToPart itself; the results in the list come from opening that step.
    context->currentStep = context->steps.GetSize() - 1;
    OpenWindow();
    ASSERT_EQ(robot->ActionCaption(1), "Apply new TB") << runner.messages.join('|').toStdString();
    const QStringList names = robot->ListColumn(0), values = robot->ListColumn(1);
    // Guards the mid() calls below, which take the last two rows: the notes follow the analysis'
    // own lines.
    ASSERT_GE(names.size(), 2);
    EXPECT_EQ(names.mid(names.size() - 2), QStringList({"TB5", "TB9"}));
    EXPECT_EQ(values.mid(values.size() - 2),
              QStringList({"not revalued: keeps its nominal", "not in the tool definition: not added"}));

    ASSERT_TRUE(robot->Press("Apply new TB"));
    EXPECT_EQ(runner.messages, QStringList{"Data committed successfully!"});
    const QStringList installed = Read(ToolDefinitionFolder() + "T7_TB.csv");
    // An equal count means TB9 was not added and TB5 not dropped, and it keeps original[i] within
    // range in the loop.
    ASSERT_EQ(installed.size(), original.size());
    EXPECT_EQ(installed[0], original[0]);
    for (int i = 1; i < installed.size(); ++i) {
        const SimBall& ball = scene.balls[size_t(i - 1)];
        if (ball.name == "TB5") {
            EXPECT_EQ(installed[i], original[i]);
            continue;
        }
        // Where they were measured, as the analysis gives them (six decimals), written as this tool
        // file writes its numbers (the short text that reads back exactly).
        const Vector at = ball.centre + shift;
        // The text must match exactly, so the expected numbers are rounded first; the way through
        // the instrument frame and back can change the last digits of a double.
        EXPECT_EQ(installed[i], Row("", ball.name, Vector(prec(at.x, 6), prec(at.y, 6), prec(at.z, 6))));
    }
}
