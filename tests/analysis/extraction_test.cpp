// The extraction run: nominals.dat as the station reads it, from a small job file.
#include "StandinFixture.h"

#include <QProcess>

namespace {

// Two T1/T2 kinds, a surface normal that is not unit length, a tooling ball the extraction leaves
// out, a comment and a blank line.
const char* kJob = "# QP-7 tool model\r\n"
                   "T,T1-A,0,0,0\r\n"
                   "T,T1-B,40.5,0,0.25\r\n"
                   "\r\n"
                   "T,T2-A,0,20,0\r\n"
                   "t,T2-B,40.5,20,-0.125\r\n"
                   "B,TB1,-2,-2,1\r\n"
                   "S,\"S, 1\",10,5,0.5,0,0,2\r\n"
                   "S,S2,30,15,0.5,3,0,4\r\n";

void ExpectNominals(const QList<QStringList>& rows) {
    ASSERT_EQ(rows.size(), 8);
    EXPECT_EQ(rows[0][0].toInt(), 0);
    const QStringList bracketNames{"T1-A", "T1-B", "T2-A", "T2-B"};
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(rows[2 + i].size(), 4);
        EXPECT_EQ(rows[2 + i][0], bracketNames[i]);
    }
    Vector t1b;
    ASSERT_TRUE(t1b.SetFromStrings(rows[3], 1));
    EXPECT_EQ(t1b, Vector(40.5, 0, 0.25));
    ASSERT_EQ(rows[6].size(), 7);
    EXPECT_EQ(rows[6][0], "S, 1"); // a name with a comma survives as one item
    Vector position, normal;
    ASSERT_TRUE(position.SetFromStrings(rows[7], 1));
    ASSERT_TRUE(normal.SetFromStrings(rows[7], 4));
    EXPECT_EQ(position, Vector(30, 15, 0.5));
    EXPECT_NEAR(normal.x, 0.6, 1e-15);
    EXPECT_NEAR(normal.z, 0.8, 1e-15);
}

} // namespace

class Extraction : public StandinWorkFolder {};

TEST_F(Extraction, WritesStatusMessageBracketsThenSurfacePointsWithUnitNormals) {
    Write("QP-7_Template.tyjob", kJob);
    const Standin::Outcome outcome = RunPlan(Standin::kExtractionPlan);
    EXPECT_EQ(outcome.status, Standin::Success) << outcome.message.toStdString();
    ExpectNominals(ReadRows(Standin::kNominalsFile));
}

TEST_F(Extraction, JobWithOnlyTheBracketsGivesExactlySixLines) {
    Write("QP-7_Template.tyjob", "T,A,0,0,0\nT,B,1,0,0\nT,C,0,1,0\nT,D,1,1,0\n");
    ASSERT_EQ(RunPlan(Standin::kExtractionPlan).status, Standin::Success);
    EXPECT_EQ(ReadRows(Standin::kNominalsFile).size(), 6);
}

TEST_F(Extraction, TheProgramAnswersInItsWorkingFolder) {
    Write("QP-7_Template.tyjob", kJob);
    QProcess program;
    program.setWorkingDirectory(dir.path());
    // Relative paths as well: the work folder is where the program looks.
    program.start(TESSALY_STANDIN_EXE, {"/MP", Standin::kExtractionPlan, "QP-7_Template.tyjob"});
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().constData();
    ExpectNominals(ReadRows(Standin::kNominalsFile));
}
