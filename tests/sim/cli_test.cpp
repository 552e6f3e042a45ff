// radar-sim's command line: bad input gets a message and a non-zero exit, never a server.
#include <QCoreApplication>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(RadarSimCommandLine, BadArgumentsAreRefusedWithAMessage) {
    QTcpServer occupied;
    ASSERT_TRUE(occupied.listen(QHostAddress::LocalHost, 0));
    QTemporaryDir dir;
    QFile broken(dir.filePath("broken.json"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("{\"tool\": [");
    broken.close();
    const struct {
        QStringList args;
        int exitCode;
        const char* message;
    } cases[] = {
        {{"--listen", "nonsense"}, 2, "--listen needs ADDRESS:PORT"},
        {{"--listen", "127.0.0.1:99999"}, 2, "--listen needs ADDRESS:PORT"},
        {{"--time-scale", "-1"}, 2, "--time-scale needs"},
        {{"--scene", dir.filePath("absent.json")}, 1, "cannot read scene file"},
        {{"--scene", broken.fileName()}, 1, "is not a JSON object"},
        {{"--listen", QString("127.0.0.1:%1").arg(occupied.serverPort())}, 1, "cannot listen"},
    };
    for (const auto& c : cases) {
        QProcess sim;
        sim.start(RADAR_SIM_EXE, c.args);
        ASSERT_TRUE(sim.waitForFinished(10000)) << c.args.join(' ').toStdString();
        EXPECT_EQ(sim.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(sim.exitCode(), c.exitCode) << c.args.join(' ').toStdString();
        const QString err = QString::fromUtf8(sim.readAllStandardError());
        EXPECT_TRUE(err.contains(c.message))
            << c.args.join(' ').toStdString() << " said: " << err.toStdString();
    }
}

TEST(RadarSimCommandLine, WritesTheDemoIntoTheGivenFolders) {
    QTemporaryDir dir;
    QProcess sim;
    sim.start(RADAR_SIM_EXE, {"--write-demo", dir.filePath("demo"), "--data-root", dir.filePath("root")});
    ASSERT_TRUE(sim.waitForFinished(10000));
    EXPECT_EQ(sim.exitCode(), 0) << sim.readAllStandardError().constData();
    EXPECT_TRUE(QFile::exists(dir.filePath("demo/demo-scene.json")));
    EXPECT_TRUE(QFile::exists(dir.filePath("root/Part_Templates/QD-100/QD-100_VGLR_R01.csv")));
    EXPECT_TRUE(QFile::exists(dir.filePath("root/QUELT_Config/part number lookup.csv")));
}
