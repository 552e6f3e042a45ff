// Scene files: what a scene keeps through a save and load, and the message each broken scene gets.
#include "SimDemo.h"
#include "SimScene.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Checks that a scene survives a save and load, and that scenes which cannot be used are refused
// with a telling message. The first test adds two faults and three changed values to the demo
// scene, writes it to a temporary file and compares what comes back. The other two feed broken
// JSON objects to the parser, then a missing and a truncated file to the loader. Both report
// through a false return and an error string, so the tests check the message as well as the
// result.
TEST(SimScene, SaveAndLoadKeepEverythingTheInstrumentMeasures) {
    SimScene scene = SimDemo::BuildScene();
    SimFault fault;
    QString error;
    ASSERT_TRUE(SimFault::FromJson(QJsonDocument::fromJson(R"({"kind":"drift","after":3,
        "transform":{"rotationDeg":[0,0,0.1],"translation":[0.01,0,0]}})")
                                       .object(),
                                   fault, error))
        << error.toStdString();
    // The vector takes a copy, so the same variable can be parsed into again below without
    // touching this entry.
    scene.faults.push_back(fault);
    ASSERT_TRUE(SimFault::FromJson(QJsonDocument::fromJson(R"({"kind":"ballMoved","ball":"TB2","after":2,
        "offset":[0.001,0,-0.002]})")
                                       .object(),
                                   fault, error))
        << error.toStdString();
    scene.faults.push_back(fault);
    // Set away from the demo's own film of 0.0028, so a value lost on the way and filled in again
    // from the demo's figure would show.
    scene.filmThickness = 0.0031;
    scene.spotSigma = 0.0007;
    scene.ballShots = 640;
    // The folder is deleted when this object goes out of scope, so it has to outlive the load.
    QTemporaryDir dir;
    const QString path = dir.filePath("scene.json");
    ASSERT_TRUE(scene.SaveToFile(path, error)) << error.toStdString();
    SimScene loaded;
    ASSERT_TRUE(SimScene::LoadFromFile(path, loaded, error)) << error.toStdString();
    // Fatal on a mismatch, because the loop below indexes both lists by the same counter.
    ASSERT_EQ(loaded.balls.size(), scene.balls.size());
    for (size_t i = 0; i < scene.balls.size(); ++i) {
        EXPECT_EQ(loaded.balls[i].name, scene.balls[i].name);
        // A distance of zero leaves no room for rounding: the numbers must be written with enough
        // digits to give back the same doubles.
        EXPECT_DOUBLE_EQ(loaded.balls[i].centre.Distance(scene.balls[i].centre), 0.0);
        EXPECT_DOUBLE_EQ(loaded.balls[i].noiseFactor, scene.balls[i].noiseFactor);
    }
    // Poses are compared by where they send one point. All its coordinates are non-zero and differ
    // in size, so a lost shift or swapped axes would move it.
    const Vector p(3, -4, 5);
    EXPECT_LT((loaded.instrumentToTool * p).Distance(scene.instrumentToTool * p), 1e-12);
    EXPECT_DOUBLE_EQ(loaded.tool.Height(7, 3), scene.tool.Height(7, 3));
    EXPECT_DOUBLE_EQ(loaded.thickness.True(-12, 4), scene.thickness.True(-12, 4));
    EXPECT_EQ(loaded.partPresent, scene.partPresent);
    EXPECT_EQ(loaded.seed, scene.seed);
    EXPECT_EQ(loaded.filmThickness, 0.0031);
    EXPECT_EQ(loaded.spotSigma, 0.0007);
    EXPECT_EQ(loaded.rangeSigma, scene.rangeSigma);
    EXPECT_EQ(loaded.ballShots, 640);
    ASSERT_EQ(loaded.faults.size(), 2u);
    EXPECT_EQ(loaded.faults[0].kind, SimFault::Kind::Drift);
    EXPECT_EQ(loaded.faults[0].after, 3);
    // The drift is small but far above the bound: p lies 5 from the Z axis, so 0.1 degrees alone
    // shifts it by about 0.0087.
    EXPECT_LT((loaded.faults[0].transform * p).Distance(scene.faults[0].transform * p), 1e-12);
    EXPECT_EQ(loaded.faults[1].kind, SimFault::Kind::BallMoved);
    EXPECT_EQ(loaded.faults[1].ball, "TB2");
    EXPECT_EQ(loaded.faults[1].displacement, Vector(0.001, 0, -0.002));
}

// From the third case on, each scene has a valid tool rectangle, so the tool cannot be the reason
// for the refusal. The expected text is only a fragment, which leaves the rest of the wording
// free.
TEST(SimScene, BrokenScenesAreRefusedWithAMessageNamingTheFault) {
    const struct {
        const char* json;
        const char* expected;
    } cases[] = {
        {R"({"balls":[]})", "\"tool\" is missing"},
        {R"({"tool":{"x":[1,0],"y":[0,1]}})", "tool rectangle is empty"},
        {R"({"tool":{"x":[0,1],"y":[0,1]},"balls":[{"name":"B","centre":[0,0],"radius":1}]})", "centre"},
        {R"({"tool":{"x":[0,1],"y":[0,1]},"balls":[{"name":"B","centre":[0,0,0],"radius":-1}]})", "radius"},
        {R"({"tool":{"x":[0,1],"y":[0,1]},"balls":[{"centre":[0,0,0],"radius":1}]})", "name"},
        {R"({"tool":{"x":[0,1],"y":[0,1]},"seed":"x"})", "seed"},
        {R"({"tool":{"x":[0,1],"y":[0,1]},"seed":1e30})", "seed"}, // no 64-bit number holds it
        {R"({"tool":{"x":[0,1],"y":[0,1]},"faults":[{"kind":"melt"}]})", "unknown fault kind"},
        {R"({"tool":{"x":[0,1],"y":[0,1]},"faults":[{"kind":"measureFail"}]})", "balls"},
        {R"({"tool":{"x":[0,1],"y":[0,1]},"instrument":{"matrix":[[2,0,0,0],[0,1,0,0],[0,0,1,0]]}})",
         "rotation"},
        {R"({"tool":{"x":[0,1],"y":[0,1]},"part":{"thickness":{"nominal":0}}})", "thickness"},
        {R"({"tool":{"x":[0,1],"y":[0,1]},"part":{"filmThickness":-0.001}})", "filmThickness"},
        {R"({"tool":{"x":[0,1],"y":[0,1]},"part":{"thickness":{"nominal":0.2,"plyDrops":[
            {"through":[0,0],"normal":[1,0],"delta":0.0075,"ramp":0}]}}})",
         "ramp must be positive"},
        {R"({"tool":{"x":[0,1],"y":[0,1]},"part":{"thickness":{"nominal":0.2,"plyDrops":[
            {"through":[0,0],"normal":[0,0],"delta":0.0075,"ramp":1}]}}})",
         "normal needs a length"},
        {R"({"tool":{"x":[0,1],"y":[0,1]},"part":{"thickness":{"nominal":0.2,"plyDrops":[
            {"x":[2,1],"y":[0,1],"delta":0.0075,"ramp":1}]}}})",
         "region is empty"},
        {R"({"tool":{"x":[0,1],"y":[0,1]},"part":{"thickness":{"nominal":0.2,"plyDrops":[
            {"through":[0,0],"normal":[1,0],"ramp":1}]}}})",
         "delta"},
        {R"({"tool":{"x":[0,1],"y":[0,1]},"noise":{"ballShots":3}})", "ballShots"},
        {R"({"tool":{"x":[0,1],"y":[0,1]},"noise":{"spotSigma":"x"}})", "spotSigma"},
        {R"({"tool":{"x":[0,1],"y":[0,1]},"faults":[{"kind":"bias","balls":["B"]}]})", "offset"},
        {R"({"tool":{"x":[0,1],"y":[0,1]},"faults":[{"kind":"ballMoved","ball":"B","offset":[0,0,1]}]})",
         "no ball \"B\""},
    };
    for (const auto& c : cases) {
        SimScene scene;
        // A marker for the caller's scene: no case supplies a serial, so a changed one means that
        // a refused scene was still written to the output.
        scene.serial = "unchanged";
        QString error;
        // Text that fails to parse would become an empty object here and be refused for its
        // missing tool, so a typing slip in a later case shows up as the wrong message.
        EXPECT_FALSE(SimScene::FromJson(QJsonDocument::fromJson(c.json).object(), scene, error)) << c.json;
        EXPECT_TRUE(error.contains(c.expected)) << c.json << " gave: " << error.toStdString();
        EXPECT_EQ(scene.serial, "unchanged");
    }
}

TEST(SimScene, UnreadableFilesAreReportedNotThrown) {
    QTemporaryDir dir;
    SimScene scene;
    QString error;
    EXPECT_FALSE(SimScene::LoadFromFile(dir.filePath("absent.json"), scene, error));
    EXPECT_TRUE(error.contains("cannot read"));
    QFile bad(dir.filePath("bad.json"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The text stops before the value of "tool", so the file opens and reads but does not parse,
    // which needs a different message from the absent file.
    bad.write("{\"tool\": ");
    // Closing flushes the buffered bytes to disk before the loader opens the file by name.
    bad.close();
    EXPECT_FALSE(SimScene::LoadFromFile(bad.fileName(), scene, error));
    EXPECT_TRUE(error.contains("not a JSON object"));
}
