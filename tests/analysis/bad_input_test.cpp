// Bad input never crashes the stand-in: each case gives a non-zero status, the same status and a
// message in the answer file the station waits for, and leaves an earlier revalued file alone.
#include "StandinFixture.h"

#include <QProcess>
#include <functional>

namespace {

const char* kJob = "T,T1-A,0,0,0\nT,T1-B,40,0,1\nT,T2-A,0,20,0.5\nT,T2-B,40,20,1.5\nS,S1,10,10,0.5,0,0,1\n";
const char* kBrackets = "T1-A,0.1,0,0\nT1-B,40.1,0,1\nT2-A,0.1,20,0.5\nT2-B,40.1,20,1.5\n";

} // namespace

// Starts from a complete set of good input, so that what a case spoils is the one reason for its
// failure.
class BadInput : public StandinWorkFolder {
protected:
    void SetUp() override {
        StandinWorkFolder::SetUp();
        Write("QP-7_Template.tyjob", kJob);
        Write(Standin::kBallMeasurements, "TB1,1,2,3\n");
        Write(Standin::kBracketMeasurements, kBrackets);
        Write(Standin::kSurfaceMeasurements, "S1,10,10,0.5\n");
    }

public:
    // Put and Remove are public because the table's lambdas work through a BadInput reference, and
    // the generated test class may not call the inherited protected helpers that way.
    void Put(const QString& name, const QString& text) { Write(name, text); }
    void Remove(const QString& name) { QFile::remove(Path(name)); }
};

TEST_F(BadInput, GivesAStatusAndAMessageInTheAnswerFile) {
    using W = BadInput;
    const QString reg = Standin::kRegistrationPlan, ext = Standin::kExtractionPlan;
    // Each row spoils one input, then names the plan to run, the status and a part of the message.
    // The collinear row uses (0,0,0), (40,0,1) and (80,0,2), multiples of one vector: enough
    // points, but no plane. Rows about the job's own records run the extraction, those about
    // measurements the registration.
    const struct {
        const char* what;
        std::function<void(W&)> spoil;
        QString plan;
        int status;
        const char* message;
    } cases[] = {
        {"missing T1/T2 file", [](W& w) { w.Remove(Standin::kBracketMeasurements); }, reg,
         Standin::BadMeasurements, "Cannot read"},
        {"missing job file", [](W& w) { w.Remove("QP-7_Template.tyjob"); }, reg, Standin::BadJob,
         "Cannot read"},
        {"truncated T1/T2 row",
         [](W& w) { w.Put(Standin::kBracketMeasurements, QString(kBrackets).chopped(5)); }, reg,
         Standin::BadMeasurements, "T1_T2_Measurements.csv line 4: expected a name and three numbers"},
        {"non-number in the surface file",
         [](W& w) { w.Put(Standin::kSurfaceMeasurements, "S1,10,ten,0.5\n"); }, reg, Standin::BadMeasurements,
         "Surface_Measurements.csv line 1"},
        {"no tooling ball", [](W& w) { w.Put(Standin::kBallMeasurements, "\r\n"); }, reg,
         Standin::BadMeasurements, "holds no tooling ball"},
        {"too few T1/T2 points",
         [](W& w) { w.Put(Standin::kBracketMeasurements, "T1-A,0,0,0\nT1-B,40,0,1\n"); }, reg,
         Standin::FitFailed, "Too few T1/T2 points measured: 2"},
        {"collinear T1/T2 points",
         [](W& w) { w.Put(Standin::kBracketMeasurements, "T1-A,0,0,0\nT1-B,40,0,1\nT2-A,80,0,2\n"); }, reg,
         Standin::FitFailed, "lie on one line"},
        {"surface point the model lacks",
         [](W& w) { w.Put(Standin::kSurfaceMeasurements, "S9,10,10,0.5\n"); }, reg, Standin::FitFailed,
         "'S9' is not in the job file"},
        {"job with three T1/T2 points",
         [](W& w) { w.Put("QP-7_Template.tyjob", "T,A,0,0,0\nT,B,1,0,0\nT,C,0,1,0\n"); }, ext,
         Standin::BadJob, "exactly 4 T1/T2 points, it has 3"},
        {"job surface record cut short",
         [](W& w) { w.Put("QP-7_Template.tyjob", QString(kJob) + "S,S2,1,2,3,0,0\n"); }, ext, Standin::BadJob,
         "line 6: a S record needs 8 items, it has 7"},
        {"job normal of no length",
         [](W& w) { w.Put("QP-7_Template.tyjob", QString(kJob) + "S,S2,1,2,3,0,0,0\n"); }, ext,
         Standin::BadJob, "the normal of 'S2' has no length"},
        {"job record of an unknown kind",
         [](W& w) { w.Put("QP-7_Template.tyjob", QString(kJob) + "X,S2,1,2,3\n"); }, ext, Standin::BadJob,
         "unknown record 'X'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one folder, so SetUp runs again to put back what the previous case
        // spoiled. It has to come before spoil, or it would undo the damage.
        SetUp();
        Write(Standin::kReValuedFile, "TB1,9,9,9\r\n"); // from an earlier run
        // An answer left by the previous case could otherwise pass for this one's.
        QFile::remove(Path(Standin::kNominalsFile));
        QFile::remove(Path(Standin::kResultsFile));
        c.spoil(*this);

        const Standin::Outcome outcome = RunPlan(c.plan);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_TRUE(outcome.message.contains(c.message)) << outcome.message.toStdString();

        // The station reads the status from line 1; the message follows on line 2 of nominals.dat
        // and as the second item of line 1 of the results file, where it is shown.
        const bool extraction = c.plan == ext;
        const QList<QStringList> rows = ReadRows(extraction ? Standin::kNominalsFile : Standin::kResultsFile);
        // Guards the indexing below: an extraction answer needs two lines, a registration answer
        // one. A failure here ends the whole test, so later cases do not run.
        ASSERT_GE(rows.size(), extraction ? 2 : 1);
        EXPECT_EQ(rows[0][0].toInt(), c.status);
        // value(1) gives an empty string when the line has no second item, so the comparison fails
        // instead of reading out of range.
        const QString shown = extraction ? rows[1][0] : rows[0].value(1);
        EXPECT_EQ(shown, outcome.message);
        // A failed run must leave the revalued file as written above; the rows are compared by
        // item, not by byte.
        EXPECT_EQ(ReadRows(Standin::kReValuedFile), (QList<QStringList>{{"TB1", "9", "9", "9"}}));
    }
}

// Runs the real program, since the exit code and the text on standard error exist only there. The
// last two rows differ in how far they get: absent.mp is not in the folder, while the job file is
// there but is no plan the program knows.
TEST_F(BadInput, CommandLinesTheProgramCannotUseAreRefusedWithAMessage) {
    const struct {
        QStringList args;
        const char* message;
    } cases[] = {
        {{}, "Usage: tessaly-standin /MP"},
        {{"/XX", Standin::kExtractionPlan, "QP-7_Template.tyjob"}, "Usage: tessaly-standin /MP"},
        {{"/MP", "absent.mp", "QP-7_Template.tyjob"}, "does not exist"},
        {{"/MP", "QP-7_Template.tyjob", "QP-7_Template.tyjob"}, "Unknown plan 'QP-7_Template.tyjob'"},
    };
    for (const auto& c : cases) {
        QProcess program;
        // The relative names in the arguments are looked up in this folder, where SetUp has put
        // the plans and the job.
        program.setWorkingDirectory(dir.path());
        program.start(TESSALY_STANDIN_EXE, c.args);
        // False when the program does not start or is still running after ten seconds.
        ASSERT_TRUE(program.waitForFinished(10000));
        // The exit code means something only after a normal exit, so a crash is ruled out first.
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), Standin::BadCommandLine) << c.args.join(' ').toStdString();
        const QString said = QString::fromUtf8(program.readAllStandardError());
        EXPECT_TRUE(said.contains(c.message))
            << c.args.join(' ').toStdString() << " said: " << said.toStdString();
    }
}
