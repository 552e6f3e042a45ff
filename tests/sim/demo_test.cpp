// The demo scene and its data root agree: what the files say is what the simulator measures.
#include "CsvRows.h"
#include "SimDemo.h"
#include "SimWorld.h"
#include "zel/ZelNumbers.h"
#include "zel/ZelText.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

TEST(SimDemo, WritesASceneAndADataRootThatAgree) {
    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(SimDemo::Write(dir.path(), error, QString(), 8123)) << error.toStdString();
    SimScene scene;
    ASSERT_TRUE(SimScene::LoadFromFile(dir.filePath("demo-scene.json"), scene, error)) << error.toStdString();
    const QString root = dir.filePath("QUELT Data");
    const QString part = root + "/Part_Templates/QD-100";

    // The scene holds the tooling balls and, after them, the T1/T2 brackets' targets.
    const std::vector<SimBall> brackets = SimDemo::Brackets(scene);
    const int toolingBalls = static_cast<int>(scene.balls.size() - brackets.size());
    for (size_t i = 0; i < brackets.size(); ++i)
        EXPECT_EQ(scene.balls[toolingBalls + i].name, brackets[i].name);

    // Tool definition: a title line, then every tooling ball a few thousandths off its true centre.
    const QList<QStringList> tb = CsvRows(part + "/Tool Definition/T100_TB.csv");
    ASSERT_EQ(tb.size(), toolingBalls + 1);
    for (int i = 0; i < toolingBalls; ++i) {
        Vector nominal;
        ASSERT_TRUE(nominal.SetFromStrings(tb[i + 1], 1));
        EXPECT_EQ(tb[i + 1][0], scene.balls[i].name);
        const double off = nominal.Distance(scene.balls[i].centre);
        EXPECT_GT(off, 0.0);
        EXPECT_LE(off, 0.0053);
    }

    // The tool to revalue: the same nominals carried by one rigid motion that moves each ball about
    // 0.02 in, so a locate fits it as well as the first, and a revaluation moves every ball visibly.
    const QList<QStringList> moved = CsvRows(part + "/Tool Definition/T101_TB.csv");
    ASSERT_EQ(moved.size(), tb.size());
    EXPECT_EQ(moved[0], tb[0]);
    PointBestFitMatrix rigid;
    for (int i = 1; i < tb.size(); ++i) {
        Vector before, after;
        ASSERT_TRUE(before.SetFromStrings(tb[i], 1));
        ASSERT_TRUE(after.SetFromStrings(moved[i], 1));
        EXPECT_EQ(moved[i][0], tb[i][0]);
        EXPECT_GE(after.Distance(before), 0.016) << tb[i][0].toStdString();
        EXPECT_LE(after.Distance(before), 0.024) << tb[i][0].toStdString();
        EXPECT_GE(after.Distance(scene.balls[i - 1].centre), 0.01) << tb[i][0].toStdString();
        rigid.AddPoint(tb[i][0], after, before);
    }
    ASSERT_TRUE(rigid.Solve());
    double rms = 0, largest = 0;
    rigid.GetStatistics(rms, largest);
    EXPECT_LT(largest, 2e-6); // the six decimals' rounding alone
    // The analysis stand-in's job file holds the nominals of the tool to revalue.
    TextFileContainer job;
    ASSERT_TRUE(job.LoadFromFile(part + "/QD-100_Template.tyjob"));
    EXPECT_TRUE(job.Lines().contains("B," + moved[1].join(','))) << job.Lines().join('\n').toStdString();

    // The transform guess is near the true pose and reads back.
    Transform guess;
    ASSERT_TRUE(guess.LoadFromCSVFile(part + "/Tool Definition/instrument to part transform guess.csv"));
    const Vector probe(0, 100, -40);
    const double guessError = (guess * probe).Distance(scene.instrumentToTool * probe);
    EXPECT_GT(guessError, 0.1);
    EXPECT_LT(guessError, 2.0);

    // Drive file: 10 cells a row; the IML point lies the nominal thickness along the tool normal.
    const QList<QStringList> drive = CsvRows(part + "/QD-100_VGLR_R01.csv");
    ASSERT_GT(drive.size(), 20);
    EXPECT_EQ(drive[0][0], "Name");
    std::map<QString, double> incidence;
    for (int i = 1; i < drive.size(); ++i) {
        ASSERT_EQ(drive[i].size(), 10);
        Vector tool, iml;
        ASSERT_TRUE(tool.SetFromStrings(drive[i], 1));
        ASSERT_TRUE(iml.SetFromStrings(drive[i], 4));
        const double t = drive[i][7].toDouble();
        EXPECT_NEAR(tool.z, scene.tool.Height(tool.x, tool.y), 1e-5);
        EXPECT_NEAR(iml.Distance(tool), t, 2e-6);
        EXPECT_NEAR((iml - tool).AngleBetween(scene.tool.Normal(tool.x, tool.y)), 0.0, 0.01);
        EXPECT_LT(drive[i][8].toDouble(), 0.0);
        EXPECT_GT(drive[i][9].toDouble(), 0.0);
        SimDemo::DrivePoint p;
        p.tool = tool;
        p.iml = iml;
        incidence[drive[i][0]] = SimDemo::PlannedIncidence(scene, p);
    }

    // Planted: three points out of tolerance, every other one inside.
    int outside = 0;
    for (const SimDemo::DrivePoint& p : SimDemo::DrivePoints(scene)) {
        const double excess = scene.thickness.True(p.tool.x, p.tool.y) - p.thickness;
        if (excess < p.lower || excess > p.upper)
            ++outside;
    }
    EXPECT_EQ(outside, 3);
    // One sub-group at high incidence, all within the usual 60-degree limit.
    for (const auto& [name, angle] : incidence) {
        EXPECT_LT(angle, 60.0) << name.toStdString();
        if (name.startsWith("H1"))
            EXPECT_GT(angle, 50.0) << name.toStdString();
        else
            EXPECT_LT(angle, 50.0) << name.toStdString();
    }
    // One ball measures worse than the rest.
    int worse = 0;
    for (const SimBall& b : scene.balls)
        worse += b.noiseFactor > 1.0 || b.qualityDrop > 0;
    EXPECT_EQ(worse, 1);

    // Configuration: lookup and the instrument's address.
    const QList<QStringList> lookup = CsvRows(root + "/QUELT_Config/part number lookup.csv");
    ASSERT_FALSE(lookup.isEmpty());
    EXPECT_TRUE(StringHelper::WildCardTest(lookup[0][0], "DEMO-1001"));
    EXPECT_EQ(lookup[0][1], "QD-100");
    const QList<QStringList> connection = CsvRows(root + "/radar connection.csv");
    ASSERT_EQ(connection.size(), 2);
    EXPECT_EQ(connection[0], QStringList({"127.0.0.1", "8123"}));
}

TEST(SimDemo, AnUnwritableFolderIsReported) {
    QTemporaryDir dir;
    QFile blocker(dir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QString error;
    EXPECT_FALSE(SimDemo::Write(dir.filePath("file/demo"), error));
    EXPECT_FALSE(error.isEmpty());
}
