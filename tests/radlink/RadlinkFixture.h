#pragma once
// The driver against a real simulator served in this process on an ephemeral loopback port.

#include "SimDemo.h"
#include "SimServer.h"
#include "radlink/Radar.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <functional>
#include <gtest/gtest.h>

inline QApplication& TestApp() {
    static int argc = 1;
    static char name[] = "test_radlink";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QApplication(argc, argv);
    return *qobject_cast<QApplication*>(QCoreApplication::instance());
}

// Lets events run until `done` holds or `ms` pass; true when it holds.
inline bool WaitFor(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Counts every callback the driver makes.
class RecordingRadar : public CRadar {
public:
    int connected = 0, disconnected = 0, busy = 0, available = 0, positions = 0, snrs = 0, focusEvents = 0;
    Vector lastPosition;
    double lastSnr = -1, focusMin = -1, focusMax = -1;

protected:
    void OnRadarConnected() override { ++connected; }
    void OnRadarDisconnected() override { ++disconnected; }
    void OnRadarBusy() override { ++busy; }
    void OnRadarAvailable() override { ++available; }
    void OnRadarPosition(const Vector& reading) override {
        ++positions;
        lastPosition = reading;
    }
    void OnRadarSNR(double value) override {
        ++snrs;
        lastSnr = value;
    }
    void OnRadarFocusLimits(double mn, double mx) override {
        ++focusEvents;
        focusMin = mn;
        focusMax = mx;
    }
};

class RadarVideoView;
class QWidget;

class RadlinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        scene = SimDemo::BuildScene();
        scene.timeScale = 0;
        server = std::make_unique<SimServer>(scene);
        server->SetFrameSize(64, 48);
        QString error;
        ASSERT_TRUE(server->Listen(QHostAddress::LocalHost, 0, error)) << error.toStdString();
        radar.SetTimeLimits(10, 20);
        ASSERT_EQ(radar.Connect("127.0.0.1", server->Port()), 1) << radar.LastError().toStdString();
    }
    void TearDown() override { radar.Disconnect(); }
    // Shows `pane` with the instrument's video in it (320 x 240) and waits for the first frame;
    // null when the video did not start.
    RadarVideoView* ShowVideoIn(QWidget& pane);

    SimInstrument& Sim() { return server->Instrument(); }
    void Inject(const QJsonObject& fault) {
        const SimOutcome o = Sim().Execute("sim.InjectFault", {{"fault", fault}});
        ASSERT_TRUE(o.ok) << o.reason.toStdString();
    }
    // True centre of ball `i` as the instrument sees it now.
    Vector TruthReading(int i) {
        const QJsonArray a = Sim()
                                 .Execute("sim.Truth", {})
                                 .fields.value("balls")
                                 .toArray()[i]
                                 .toObject()
                                 .value("reading")
                                 .toArray();
        return Vector(a[0].toDouble(), a[1].toDouble(), a[2].toDouble());
    }
    // Five times the simulator's stated repeatability per coordinate of ball `i`'s fitted centre (the
    // larger, across the beam): a measured centre lies that far from the truth about once in 60 000.
    double BallBound(int i) {
        const double range = ((!scene.instrumentToTool) * scene.balls[i].centre).Length();
        return 5 * Sim().ErrorModel().BallCentreSigma(range, scene.balls[i].noiseFactor).across;
    }
    static Vector Reading(const Transform& toInstrument, const Vector& toolPoint) {
        return CRadar::XYZInchesToTYMeas(toInstrument * toolPoint);
    }

    SimScene scene;
    std::unique_ptr<SimServer> server;
    RecordingRadar radar;
};
