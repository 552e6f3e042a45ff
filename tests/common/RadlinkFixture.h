#pragma once
// The driver against a real simulator served in this process on an ephemeral loopback port, for
// the tests of the protocol client (tests/radlink) and of its windows (tests/radlink_ui).

#include "SimDemo.h"
#include "SimServer.h"
#include "radlink/Radar.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <functional>
#include <gtest/gtest.h>
#include <malloc.h>

// The protocol client needs no window system; the window tests' main makes their QApplication.
inline QCoreApplication& TestApp() {
    static int argc = 1;
    static char name[] = "test_radlink";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
    return *QCoreApplication::instance();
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

// What a driver told its owner, kept outside it so it can be read after the driver is gone.
struct Heard {
    int connected = 0, disconnected = 0, positions = 0;
    std::function<void()> onPosition;
};
class OwnedRadar : public CRadar {
public:
    explicit OwnedRadar(Heard& heard) : heard(heard) {}

protected:
    void OnRadarConnected() override { ++heard.connected; }
    void OnRadarDisconnected() override { ++heard.disconnected; }
    void OnRadarPosition(const Vector&) override {
        ++heard.positions;
        if (heard.onPosition)
            heard.onPosition();
    }

private:
    Heard& heard;
};

// Freed memory is overwritten while it lives, so a driver that touched itself after its end
// fails at once instead of by chance.
struct FreedMemoryPoisoned {
    FreedMemoryPoisoned() { mallopt(M_PERTURB, 0xA5); }
    ~FreedMemoryPoisoned() { mallopt(M_PERTURB, 0); }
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
    // null when the video did not start. Defined with the window tests.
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
