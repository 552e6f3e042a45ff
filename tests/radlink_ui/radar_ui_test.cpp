// The driver's windows: video pane, connection dialog and status window.
#include "RadarVideoView.h"
#include "RadlinkFixture.h"
#include "zel/ZelWindows.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <cmath>

namespace {
// Finds the view by its object name below the pane and returns null when there is none, so the
// same lookup shows both that StartVideo made a view and that StopVideo took it away.
RadarVideoView* ViewIn(QWidget& pane) {
    return pane.findChild<RadarVideoView*>("radlinkVideo");
}
} // namespace

// Returns a view that already holds a picture, or null when StartVideo made none or no frame
// arrived in time; callers assert on the pointer before using it. The start itself is checked with
// EXPECT because gtest's ASSERT macros need a function returning void.
RadarVideoView* RadlinkTest::ShowVideoIn(QWidget& pane) {
    pane.resize(320, 240);
    pane.show();
    EXPECT_EQ(radar.StartVideo(&pane), 1) << radar.LastError().toStdString();
    RadarVideoView* view = ViewIn(pane);
    if (!view || !WaitFor([&] { return view->HasFrame(); }))
        return nullptr;
    return view;
}

TEST_F(RadlinkTest, VideoPaneShowsFramesAndDrivesTheBeamByKeysAndClicks) {
    QWidget pane;
    RadarVideoView* view = ShowVideoIn(pane);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Frame().size(), QSize(64, 48));
    // The 64 by 48 frame is scaled up: the view fills the 320 by 240 pane, and clicks are given in
    // the view's own pixels.
    EXPECT_EQ(view->size(), pane.size());

    Vector a0, a1;
    ASSERT_EQ(radar.GetPosition(a0), 1);
    // QTest delivers the key before it returns, so the position read next already has to contain
    // the jog.
    QTest::keyClick(view, Qt::Key_Left);
    ASSERT_EQ(radar.GetPosition(a1), 1);
    EXPECT_NEAR(a1.y - a0.y, RadarVideoView::kJogDeg, 1e-9);
    QTest::keyClick(&pane, Qt::Key_Down, Qt::ShiftModifier); // the pane itself takes the keys too
    ASSERT_EQ(radar.GetPosition(a0), 1);
    // The two vectors swap roles from step to step: here a1 is the position before the key and a0
    // the one after it.
    EXPECT_NEAR(a0.z - a1.z, -RadarVideoView::kJogShiftDeg, 1e-9);

    // A click right of the centre turns the beam right, that is to smaller azimuth.
    const QPoint right(view->width() * 3 / 4, view->height() / 2);
    double dAz = 0, dEl = 0;
    // OffsetForClick gives the turn expected for this pixel; for a view 320 by 240 that is (240,
    // 120). The real click below must then move the beam by the same azimuth.
    ASSERT_TRUE(view->OffsetForClick(right, dAz, dEl));
    EXPECT_LT(dAz, 0.0);
    EXPECT_NEAR(dEl, 0.0, 1e-9);
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, right);
    ASSERT_EQ(radar.GetPosition(a1), 1);
    // a0 still holds the position after the Shift jog, which is where the click started from.
    EXPECT_NEAR(a1.y - a0.y, dAz, 1e-9);

    // F8 focuses on what the beam is on: the range becomes the distance to it.
    ASSERT_EQ(radar.SetPosition(Vector(5.0, a1.y, a1.z)), 1);
    // The range was first set to 5.0 with the direction kept, so a range above 50 can only come
    // from the focus itself.
    QTest::keyClick(view, Qt::Key_F8);
    ASSERT_EQ(radar.GetPosition(a0), 1);
    EXPECT_GT(a0.x, 50.0);

    // During a measurement a click cannot move the beam.
    Sim().SetTimeScale(1.0);
    // The tool's points have to be turned into instrument coordinates before XYZInchesToTYMeas
    // converts them for the measurement.
    const Transform toInstrument = !scene.instrumentToTool;
    const Vector p = scene.tool.PointAt(0, 0);
    // The timer can fire only while events are processed, which MeasureSVI has to do as it waits.
    // At time scale 1 the measurement is still running after 150 ms, so the click and the key both
    // arrive in the middle of it, and Stop then ends it.
    QTimer::singleShot(150, [&] {
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, right);
        QTest::keyClick(view, Qt::Key_Up);
        radar.Stop();
    });
    Vector beforeMeasure;
    // Taken after the F8 focus and before the measurement, as the reference that the ignored click
    // and key are checked against.
    ASSERT_EQ(radar.GetPosition(beforeMeasure), 1);
    CRadarMeasurement m;
    EXPECT_EQ(radar.MeasureSVI(CRadar::XYZInchesToTYMeas(toInstrument * p),
                               CRadar::XYZInchesToTYMeas(toInstrument * (p + Vector(0, 0, 1))), 0.2, 50, 2000,
                               m),
              0);
    // The time scale goes back to 0 before the remaining steps.
    Sim().SetTimeScale(0.0);
    ASSERT_EQ(radar.GetPosition(a1), 1);
    EXPECT_LT(a1.Distance(beforeMeasure), 1e-9);

    EXPECT_EQ(radar.StopVideo(), 1);
    // Looked up again by name because the old pointer may no longer be used once the view is gone;
    // the wait leaves room for a deletion that needs the event loop.
    EXPECT_TRUE(WaitFor([&] { return ViewIn(pane) == nullptr; }));
}

TEST_F(RadlinkTest, AJogOrClickWhileTheHeadStillMovesIsDroppedAndSaidOverThePicture) {
    QWidget pane;
    RadarVideoView* view = ShowVideoIn(pane);
    ASSERT_NE(view, nullptr);
    Vector start;
    ASSERT_EQ(radar.GetPosition(start), 1);

    // The operator presses an arrow key and clicks while a long turn of the head runs.
    Sim().SetTimeScale(1.0);
    QString afterKey, afterClick;
    // A delay of 0 runs this as soon as SetPosition first processes events, while the head is
    // turning. Each notice is copied at once because the click replaces the text left by the key.
    QTimer::singleShot(0, [&] {
        QTest::keyClick(view, Qt::Key_Left);
        afterKey = view->Notice();
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier,
                          QPoint(view->width() * 3 / 4, view->height() / 2));
        afterClick = view->Notice();
    });
    // A turn of 60 degrees at time scale 1 keeps the head moving long enough for both inputs to
    // arrive before it ends.
    const Vector target(start.x, start.y + 60.0, start.z);
    ASSERT_EQ(radar.SetPosition(target), 1) << radar.LastError().toStdString();
    Sim().SetTimeScale(0.0);
    EXPECT_EQ(afterKey, "Jog dropped: the instrument is still moving");
    EXPECT_EQ(afterClick, "Click not taken: the instrument is still moving");
    Vector end;
    ASSERT_EQ(radar.GetPosition(end), 1);
    // A jog that had been taken would have shifted y by kJogDeg away from the target.
    EXPECT_NEAR(end.y, target.y, 1e-6) << "neither moved the beam";

    // The next jog the instrument takes clears the notice.
    QTest::keyClick(view, Qt::Key_Left);
    EXPECT_EQ(view->Notice(), "");
    EXPECT_EQ(radar.StopVideo(), 1);
}

TEST_F(RadlinkTest, ConnectWithDialogAsksThroughTheModalRunnerAndRemembersTheValues) {
    // The fixture starts out connected, so the link is dropped first to make the dialog's
    // connection the one under test.
    radar.Disconnect();
    // The runner is not handed to the radar: while it is in scope, modal dialogs go to the queued
    // handlers, whose return value becomes the dialog's result.
    ScriptedModalRunner runner;
    const QString port = QString::number(server->Port());
    runner.QueueDialog([&](QDialog& d) {
        d.findChild<QLineEdit*>("host")->setText("127.0.0.1");
        d.findChild<QLineEdit*>("port")->setText(port);
        return int(QDialog::Accepted);
    });
    ASSERT_EQ(radar.ConnectWithDialog(), 1) << radar.LastError().toStdString();
    EXPECT_EQ(runner.dialogTitles, QStringList({"Connect to Laser Radar"}));
    QString host;
    int usedPort = 0;
    ASSERT_EQ(radar.GetRadarConnectionInfo(host, usedPort), 1);
    EXPECT_EQ(host, "127.0.0.1");
    EXPECT_EQ(usedPort, server->Port());

    // The next dialog starts from the values used last; cancelling it connects nothing.
    radar.Disconnect();
    QString shownHost, shownPort;
    runner.QueueDialog([&](QDialog& d) {
        // The fields are read before anything is typed, so they show what the dialog was filled
        // with.
        shownHost = d.findChild<QLineEdit*>("host")->text();
        shownPort = d.findChild<QLineEdit*>("port")->text();
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(radar.ConnectWithDialog(), 0);
    EXPECT_EQ(shownHost, "127.0.0.1");
    EXPECT_EQ(shownPort, port);
    EXPECT_FALSE(radar.IsConnected());

    // A port out of range is refused with the class library's words.
    runner.QueueDialog([](QDialog& d) {
        // The host is left as remembered, so the port, above 65535, is the one value that can be
        // refused.
        d.findChild<QLineEdit*>("port")->setText("70000");
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(radar.ConnectWithDialog(), 0);
    // Asserted because last() must not be called on an empty list.
    ASSERT_FALSE(runner.messages.isEmpty());
    EXPECT_EQ(runner.messages.last(), "Please enter an integer between 1 and 65535.");
    EXPECT_FALSE(radar.IsConnected());
}

// The owner of a driver may go while its connection dialog is open: the dialog's answer connects
// nothing, the owner hears nothing, and the program carries on.
TEST_F(RadlinkTest, DestroyingTheDriverWhileItsConnectionDialogIsOpenIsSafe) {
    // Declared first and so destroyed last: it stays in force until the runner and the listener
    // are gone.
    FreedMemoryPoisoned poisoned;
    ScriptedModalRunner runner;
    Heard heard;
    auto* owned = new OwnedRadar(heard);
    const quint16 port = server->Port();
    runner.QueueDialog([&](QDialog& d) {
        // This runs inside owned->ConnectWithDialog, so the call has to find its way back out of
        // an object that no longer exists. The dialog must outlive the driver too, since its
        // fields are filled in afterwards.
        delete owned;
        owned = nullptr;
        d.findChild<QLineEdit*>("host")->setText("127.0.0.1");
        d.findChild<QLineEdit*>("port")->setText(QString::number(port));
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(owned->ConnectWithDialog(), 0);
    // Null proves that the handler ran and the driver was deleted during the call.
    EXPECT_EQ(owned, nullptr);
    EXPECT_EQ(heard.connected, 0);
    // Runs pending deleteLater deletions now, so that any late use of the deleted driver shows up
    // within this test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Vector v;
    EXPECT_EQ(radar.GetPosition(v), 1) << radar.LastError().toStdString();
}

TEST_F(RadlinkTest, StatusWindowShowsConnectionAimAndState) {
    ASSERT_EQ(radar.StatusWindowSetVisible(1), 1);
    QWidget* status = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "radlinkStatus")
            status = w;
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->isVisible());
    // Reads the label afresh on each call, which lets WaitFor below see the text change.
    auto text = [&](const char* name) { return status->findChild<QLabel*>(name)->text(); };
    EXPECT_TRUE(text("connection").startsWith("Connected to 127.0.0.1")) << text("connection").toStdString();
    ASSERT_EQ(radar.SetPosition(Vector(123.5, 1, -30)), 1);
    // Waits because the aim may be refreshed some time after the move; the range 123.5 is shown
    // with three decimals.
    EXPECT_TRUE(WaitFor([&] { return text("aim").startsWith("Range = 123.500"); }))
        << text("aim").toStdString();
    EXPECT_EQ(text("state"), "Ready");
    radar.Disconnect();
    EXPECT_EQ(text("connection"), "Not connected");
    ASSERT_EQ(radar.StatusWindowSetVisible(0), 1);
    // The pointer is used again here, so hiding must keep the window alive instead of deleting it.
    EXPECT_FALSE(status->isVisible());
}
