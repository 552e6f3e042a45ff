// radar-sim's and radar-sim-ctl's command lines: bad input gets a message and a non-zero exit.
#include <QCoreApplication>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Runs the real executable once per row of the table. Malformed arguments are expected to exit
// with 2, and well-formed ones naming something unusable, such as an absent file or a taken port,
// with 1.
TEST(RadarSimCommandLine, BadArgumentsAreRefusedWithAMessage) {
    // Holds its port until the test ends, so the case that asks for the same port cannot listen on
    // it.
    QTcpServer occupied;
    ASSERT_TRUE(occupied.listen(QHostAddress::LocalHost, 0));
    QTemporaryDir dir;
    QFile broken(dir.filePath("broken.json"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // Cut off inside an array, so the file can be read but not parsed. Closing it flushes the text
    // to disk before the simulator opens it.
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
        {{"--write-demo", dir.filePath("demo"), "--points", "0"}, 2, "--points needs a whole number"},
        {{"--write-demo", dir.filePath("demo"), "--points", "many"}, 2, "--points needs a whole number"},
    };
    for (const auto& c : cases) {
        QProcess sim;
        sim.start(RADAR_SIM_EXE, c.args);
        // A simulator that accepted the bad arguments would go on running, so the time limit turns
        // that into a failure.
        ASSERT_TRUE(sim.waitForFinished(10000)) << c.args.join(' ').toStdString();
        // The exit code means something only when the process ended by itself and did not crash.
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
    // The large part beside it, in its own scene file, with as many drive points as asked for.
    QProcess sized;
    sized.start(RADAR_SIM_EXE, {"--write-demo", dir.filePath("demo"), "--data-root", dir.filePath("root"),
                                "--points", "25"});
    ASSERT_TRUE(sized.waitForFinished(10000));
    EXPECT_EQ(sized.exitCode(), 0) << sized.readAllStandardError().constData();
    EXPECT_TRUE(QFile::exists(dir.filePath("demo/demo-scene-large.json")));
    QFile drive(dir.filePath("root/Part_Templates/QD-200/QD-200_VGLR_R01.csv"));
    ASSERT_TRUE(drive.open(QIODevice::ReadOnly));
    // Counts line ends, so the last row must be terminated too: 1 + 25 = 26.
    EXPECT_EQ(drive.readAll().count('\n'), 26); // the title row and 25 points
}

TEST(RadarSimCtl, InjectsFaultsAndAsksForTheTruthAlongNormals) {
    QProcess sim;
    // Port 0 lets the system choose a free port, so the test does not collide with another server.
    sim.start(RADAR_SIM_EXE, {"--listen", "127.0.0.1:0", "--time-scale", "0"});
    ASSERT_TRUE(sim.waitForReadyRead(10000));
    const QString banner = QString::fromUtf8(sim.readAllStandardOutput());
    const QString port = banner.section(':', -1).trimmed();
    ASSERT_GT(port.toInt(), 0) << banner.toStdString();
    // Runs the control program once against that port and returns its exit code. Both output
    // streams are joined, so a check finds its text in either. EXPECT is used because ASSERT
    // cannot return from a function that yields a value.
    auto ctl = [&](const QStringList& args, QString& output) {
        QProcess p;
        p.start(RADAR_SIM_CTL_EXE, QStringList{"--port", port} + args);
        EXPECT_TRUE(p.waitForFinished(10000));
        output = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        return p.exitCode();
    };
    QString out;
    EXPECT_EQ(ctl({"fault", R"({"kind":"bias","offset":0.01,"times":2})"}, out), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("\"faults\": 1")) << out.toStdString();
    EXPECT_EQ(ctl({"truth", R"({"points":[{"point":[0,0,0],"normal":[0,0,1]}]})"}, out), 0)
        << out.toStdString();
    EXPECT_TRUE(out.contains("\"thickness\"")) << out.toStdString();
    // Valid JSON lacking a needed field exits with 1 and names the field, while text that is not
    // JSON exits with 2.
    EXPECT_EQ(ctl({"fault", R"({"kind":"bias"})"}, out), 1);
    EXPECT_TRUE(out.contains("offset")) << out.toStdString();
    EXPECT_EQ(ctl({"truth", "not json"}, out), 2);
    // The simulator serves until it is stopped; the wait lets the process end before its QProcess
    // is destroyed.
    sim.kill();
    sim.waitForFinished(5000);
}
