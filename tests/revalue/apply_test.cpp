// Installing the revalued tooling balls: the tool's definition never shrinks and is replaced only
// with a backup beside it; the registration file and the local backups are kept whatever happens.
#include "ReValueFixture.h"

#include "steps/ProcToolReValResults.h"

#include <QDir>
#include <functional>

namespace {
// The time is passed into ApplyReValuedBalls instead of being read from the clock, so the names of
// the files it writes are known in advance. kStamp is the same moment as it appears in those
// names.
const QDateTime kNow(QDate(2025, 3, 14), QTime(9, 26, 53));
const QString kStamp = "2025-03-14_09-26-53";
} // namespace

// Gives each test a tool with a ball file and an override file on the server side and a template
// in the work folder. A test writes TB_ReValued.csv, calls ApplyReValuedBalls and compares the
// files with the content saved in original.
class ApplyReValuedBalls : public ReValueFixture {
protected:
    void SetUp() override {
        // The base comes first: the folders and reValue used below are its work.
        ReValueFixture::SetUp();
        Write(OverrideFile(), {"1"});
        // This one line is the mark by which the tests recognise the template again in the
        // registration file and in its backup.
        Write(WorkFolder() + "PN_Template.tyjob", {"T,T1-A,0,0,0"});
        reValue->localTemplate = WorkFolder() + "PN_Template.tyjob";
        reValue->serverBallFile = ToolDefinitionFolder() + "T7_TB.csv";
        reValue->serverBallFolder = ToolDefinitionFolder();
        reValue->localReValuedPath = WorkFolder() + "TB_ReValued.csv";
        original = Read(reValue->serverBallFile);
    }
    QString OverrideFile() const { return ToolDefinitionFolder() + "T7_OC.csv"; }
    QString BackupFolder() const {
        return root + "QUELT_Backup/Part_Templates/PN/T7 - Reval " + kStamp + "/";
    }
    QString RegistrationFile() const { return PartFolder() + "PN_T7_Registration_" + kStamp + ".tyjob"; }
    // TB_ReValued.csv with the named balls of the scene moved by `shift`.
    void WriteReValued(const QStringList& names, const Vector& shift) {
        QStringList lines;
        // Rows follow the order of the scene, not of names, and balls that are not named get no
        // row, which is how a ball counts as not revalued.
        for (const SimBall& ball : scene.balls)
            if (names.contains(ball.name))
                lines << Row("", ball.name, ball.centre + shift);
        Write(WorkFolder() + "TB_ReValued.csv", lines);
    }
    QStringList original;
};

TEST_F(ApplyReValuedBalls, InstallsEveryBallRevaluedOrKeptAndRemovesTheTrackingFile) {
    // Seven of the eight balls; TB5 is left out to show that it is carried over and not lost.
    const QStringList allButTb5{"TB1", "TB2", "TB3", "TB4", "TB6", "TB7", "TB8"};
    WriteReValued(allButTb5, Vector(0.01, 0, 0));
    ASSERT_TRUE(reValue->ApplyReValuedBalls(kNow)) << runner.messages.join('|').toStdString();
    EXPECT_TRUE(runner.messages.isEmpty());

    LocPointList installed;
    ASSERT_TRUE(installed.loadNominals(reValue->serverBallFile));
    ASSERT_EQ(installed.GetSize(), static_cast<int>(scene.balls.size()));
    for (int i = 0; i < installed.GetSize(); ++i) {
        const SimBall& ball = scene.balls[i];
        EXPECT_EQ(installed.GetAt(i)->name, ball.name);
        const Vector expected = ball.centre + (ball.name == "TB5" ? Vector() : Vector(0.01, 0, 0));
        // The tolerance is far below the shift of 0.01, so an unmoved ball cannot pass for a
        // revalued one, nor the other way round.
        EXPECT_LT(installed.GetAt(i)->nominal.Distance(expected), 1e-6) << ball.name.toStdString();
    }
    EXPECT_TRUE(Logged("Tooling ball TB5 was not revalued; it keeps its current nominal."));
    // The copy beside the tool's file holds the old values, while the one in the backup folder
    // below holds the newly installed ones.
    EXPECT_EQ(Read(ToolDefinitionFolder() + "T7_TB_pre " + kStamp + ".csv"), original);
    // The override file goes away only after a successful installation; the refused cases below
    // expect it to stay.
    EXPECT_FALSE(QFile::exists(OverrideFile()));
    EXPECT_EQ(Read(RegistrationFile()), QStringList{"T,T1-A,0,0,0"});
    EXPECT_EQ(Read(BackupFolder() + "T7_TB.csv"), Read(reValue->serverBallFile));
    EXPECT_EQ(Read(BackupFolder() + "PN_T7_Registration_" + kStamp + ".tyjob"), QStringList{"T,T1-A,0,0,0"});
}

TEST_F(ApplyReValuedBalls, InstallsNothingWithoutABackupOrWithTooFewBallsYetKeepsTheRecords) {
    // Each case prepares one obstacle in spoil and lists the messages it must cause, in the order
    // they appear.
    const struct {
        const char* what;
        std::function<void()> spoil;
        QStringList messages;
    } cases[] = {
        {"two balls revalued",
         [this] {
             // Two balls are one short of the three that are needed.
             WriteReValued({"TB1", "TB2"}, Vector(0.01, 0, 0));
         },
         {"Only 2 tooling balls of the tool were revalued; at least 3 are needed.  Revaluation "
          "Incomplete!!"}},
        {"no backup of the current file",
         [this] {
             // Four balls are enough, so the backup is the one thing left that can stop this case.
             WriteReValued({"TB1", "TB2", "TB3", "TB4"}, Vector(0.01, 0, 0));
             // A folder now occupies the name the backup file needs, so the copy cannot be
             // created. The subfolder inside keeps it from being empty, so a plain directory
             // removal would not clear the way.
             QDir().mkpath(ToolDefinitionFolder() + "T7_TB_pre " + kStamp + ".csv/held");
         },
         {"Unable to make a backup copy of the original tooling ball file.",
          "The tooling ball file was not replaced because no backup copy of it could be made.  Revaluation "
          "Incomplete!!"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each case afresh, since files and messages left by the first would upset the
        // exact comparisons of the second.
        Restart();
        c.spoil();
        EXPECT_FALSE(reValue->ApplyReValuedBalls(kNow));
        EXPECT_EQ(runner.messages.join('|').toStdString(), c.messages.join('|').toStdString());
        EXPECT_EQ(Read(reValue->serverBallFile), original);
        EXPECT_EQ(Read(OverrideFile()), QStringList{"1"});
        // The registration and the backup folder are written even though the ball file is refused,
        // so the record of the run survives the failure.
        EXPECT_TRUE(QFile::exists(RegistrationFile()));
        EXPECT_TRUE(QFile::exists(BackupFolder() + "T7_TB.csv"));
        EXPECT_TRUE(QFile::exists(BackupFolder() + "PN_T7_Registration_" + kStamp + ".tyjob"));
    }
}

TEST_F(ApplyReValuedBalls, ResultsStepReportsSuccessOnlyWhenInstalledAndCancelChangesNothing) {
    // The results step is taken as the last of the procedure; the assertion below guards against
    // another type being there.
    auto* step = context->StepAs<ProcToolReValResults>(context->steps.GetSize() - 1);
    ASSERT_NE(step, nullptr);
    QStringList captions(2);
    EXPECT_TRUE(step->GetAction1Caption(captions[0]));
    EXPECT_TRUE(step->GetAction3Caption(captions[1]));
    EXPECT_EQ(captions, QStringList({"Apply new TB", "Cancel"}));

    WriteReValued({"TB1", "TB2", "TB3", "TB4"}, Vector(0.01, 0, 0));
    // Cancel is pressed with a valid file waiting, so an unchanged ball file shows that the button
    // did nothing, not that there was nothing to install.
    step->OnAction(3);
    EXPECT_EQ(Read(reValue->serverBallFile), original);
    EXPECT_TRUE(QFile::exists(OverrideFile()));
    EXPECT_TRUE(runner.messages.isEmpty());

    // Without the revalued file the step must report the failed load and leave the ball file
    // alone.
    QFile::remove(WorkFolder() + "TB_ReValued.csv");
    step->OnAction(1);
    EXPECT_EQ(runner.messages, QStringList{"Unable to load the ReValued tooling balls.  Exiting."});
    EXPECT_EQ(Read(reValue->serverBallFile), original);

    // Cleared so that the exact comparison below sees the messages of the last attempt alone.
    runner.messages.clear();
    WriteReValued({"TB1", "TB2", "TB3", "TB4"}, Vector(0.01, 0, 0));
    step->OnAction(1);
    EXPECT_EQ(runner.messages, QStringList{"Data committed successfully!"});
    EXPECT_TRUE(Logged("MSG BOX: Data committed successfully!"));
    EXPECT_NE(Read(reValue->serverBallFile), original);
    EXPECT_FALSE(QFile::exists(OverrideFile()));
}
