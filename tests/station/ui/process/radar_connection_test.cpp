/*
 * Checks how the process connects to the radar, using a local instrument and a port that refuses
 * connections. The first test runs one table of stored-address and dialog cases through
 * ConnectRadar and compares the connection, dialogs, log and file afterwards. The other two open
 * the real window: one with an address that fails, one to follow position reports into the
 * readout. The connection file, the log and the runner's recorded messages outlive a single step,
 * so each check depends on what was cleared before it.
 */
#include "StepsFixture.h"

#include "process/QueltRadar.h"
#include "zel/ZelRuntime.h"

#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>

class RadarConnection : public StepsFixture {};

TEST_F(RadarConnection, ConnectionFileRules) {
    StartInstrument();
    const QString live = QString::number(InstrumentPort());
    const QString dead = QString::number(DeadPort());
    const QString stored = "127.0.0.1," + live;
    // DialogConnects and DialogCancelled both queue a dialog and differ only in the flag given to
    // ConnectDialog; NoDialog queues none, so the stored address alone decides the result.
    enum Dialog { NoDialog, DialogConnects, DialogCancelled };
    const struct {
        const char* name;
        QStringList fileBefore; // empty: no file
        Dialog dialog;
        bool connected;
        QStringList fileAfter; // empty: no file
    } cases[] = {
        {"no file: the driver's dialog, then a file with 200", {}, DialogConnects, true, {stored, "200"}},
        {"no file, dialog cancelled: nothing written", {}, DialogCancelled, false, {}},
        {"stored address: line 2 kept", {stored, "17"}, NoDialog, true, {stored, "17"}},
        {"stored address without line 2: 200 added", {stored}, NoDialog, true, {stored, "200"}},
        {"line 1 without a port: dialog, line 2 kept",
         {"127.0.0.1", "17"},
         DialogConnects,
         true,
         {stored, "17"}},
        {"stored address refused: file deleted", {"127.0.0.1," + dead, "17"}, NoDialog, false, {}},
        {"stored address with a port that is no number: file deleted",
         {"127.0.0.1,eighty", "5"},
         NoDialog,
         false,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case may have left a file behind, and the cases with an empty fileBefore
        // need none to exist.
        QFile::remove(ConnectionFilePath());
        if (!c.fileBefore.isEmpty())
            WriteConnectionFile(c.fileBefore);
        BuildPlan();
        // Anything recorded up to here is dropped, so the counts below belong to ConnectRadar
        // alone.
        runner.messages.clear();
        runner.dialogTitles.clear();
        if (c.dialog != NoDialog)
            runner.QueueDialog(ConnectDialog("127.0.0.1", InstrumentPort(), c.dialog == DialogConnects));

        // Not shown: its start timer would connect on its own.
        window = std::make_unique<DMain>(*context);
        context->processWindow = window.get();
        EXPECT_EQ(context->ConnectRadar(window.get(), window.get()), c.connected);

        EXPECT_EQ(context->radar->IsConnected(), c.connected);
        EXPECT_EQ(context->statusWindow, window.get());
        // A cancelled dialog counts as shown too, so only the NoDialog cases expect 0.
        EXPECT_EQ(runner.dialogTitles.size(), c.dialog == NoDialog ? 0 : 1);
        EXPECT_EQ(runner.pendingDialogs(), 0);
        // A refused address or a cancelled dialog raises no message here; the message appears when
        // the window is opened, as the next test shows.
        EXPECT_TRUE(runner.messages.isEmpty()) << runner.messages.join("|").toStdString();
        EXPECT_EQ(QFile::exists(ConnectionFilePath()), !c.fileAfter.isEmpty());
        EXPECT_EQ(ReadConnectionFile(), c.fileAfter);
        // The live port is part of the expected text, and the line must be absent when the
        // connection failed. A line left over from an earlier connected case would break that,
        // hence the emptied log at the end of each pass.
        EXPECT_EQ(Logged("**** Connected to Scanner at IP: 127.0.0.1  Port: " + live), c.connected);

        window->done(QDialog::Rejected);
        EXPECT_FALSE(context->radar->IsConnected());
        EXPECT_EQ(context->statusWindow, nullptr);
        CloseWindow();
        // The station holds its log open: emptied, not removed, it takes the next entries.
        QFile(root + "log.csv").resize(0);
    }
}

// The window shows the failure once and starts the plan anyway; its first step then fails.
TEST_F(RadarConnection, NoInstrumentShowsTheMessageAndTheProcessStillStarts) {
    WriteConnectionFile({"127.0.0.1," + QString::number(DeadPort())});
    BuildPlan();
    runner.messages.clear();
    OpenWindow();
    // An assertion rather than an expectation, because first() must not be called on an empty
    // list.
    ASSERT_FALSE(runner.messages.isEmpty());
    EXPECT_EQ(runner.messages.first(), "Unable to connect to Radar.");
    EXPECT_TRUE(Logged("MSG BOX: Unable to connect to Radar."));
    EXPECT_TRUE(Logged("Starting Step 0: Laser Radar Operational Checks"));
    EXPECT_FALSE(QFile::exists(ConnectionFilePath()));
    EXPECT_TRUE(robot->Closed());
}

TEST_F(RadarConnection, PositionReachesOnlyTheLiveWindow) {
    StartInstrument();
    WriteConnectionFile({"127.0.0.1," + QString::number(InstrumentPort())});
    BuildPlan();
    OpenWindow();
    ASSERT_TRUE(context->radar->IsConnected());
    // The instrument reports its aim about ten times a second.
    QDeadlineTimer deadline(5000);
    // Ends at the first report or after five seconds. On a timeout the readout is still empty and
    // the prefix check below fails instead of the test hanging.
    while (robot->PositionReadout().isEmpty() && !deadline.hasExpired())
        Delay(0.0), ProcessWaitingMessages();
    EXPECT_TRUE(robot->PositionReadout().startsWith("Range = ")) << robot->PositionReadout().toStdString();

    // Calling the handler directly gives known numbers: 123.4564 is shown as 123.456 and -5.5 is
    // padded to -5.500.
    context->radar->OnRadarPosition(Vector(123.4564, -5.5, 7.25));
    EXPECT_EQ(robot->PositionReadout(), "Range = 123.456, Az = -5.500, El = 7.250");

    robot->PressExit();
    ASSERT_TRUE(robot->Closed());
    EXPECT_EQ(robot->Result(), QDialog::Rejected);
    EXPECT_EQ(context->statusWindow, nullptr);
    EXPECT_FALSE(context->radar->IsConnected());
    // The values differ from those shown, so a report that still reached the closed window would
    // change the text.
    context->radar->OnRadarPosition(Vector(1, 2, 3));
    EXPECT_EQ(robot->PositionReadout(), "Range = 123.456, Az = -5.500, El = 7.250");
    CloseWindow();
    context->radar->OnRadarPosition(Vector(1, 2, 3)); // no window at all: nothing happens
}
