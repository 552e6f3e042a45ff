// The server as any script sees it: newline-delimited JSON over loopback TCP.
#include "SimDemo.h"
#include "SimServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>
#include <algorithm>
#include <gtest/gtest.h>

namespace {
// Gives the tests the one QCoreApplication a process may have, making it on the first call and
// returning the same one after that. An instance that already exists is used instead.
QCoreApplication& App() {
    // argc and argv are static because QCoreApplication keeps a reference to argc and uses argv
    // for as long as it lives, which here is until the process ends.
    static int argc = 1;
    static char name[] = "test_sim";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
    return *QCoreApplication::instance();
}

// A bare protocol client: sends lines, collects replies and events.
class RawClient {
public:
    // connectToHost only starts connecting; the connection is completed by the event loop that
    // NextMessage runs. If no greeting comes in time, hello stays an empty object and the tests
    // that look at it fail there.
    explicit RawClient(quint16 port) {
        socket.connectToHost(QHostAddress::LocalHost, port);
        hello = NextMessage([](const QJsonObject& m) { return m.value("event") == "hello"; });
    }
    // The bytes go out exactly as given, so a test can send text that is not JSON. The write is
    // buffered and leaves when the event loop next runs.
    void SendLine(const QByteArray& line) { socket.write(line + "\n"); }
    // Compact matters: the indented form contains line breaks, and the server would take one
    // request for several lines.
    void Send(const QJsonObject& request) { SendLine(QJsonDocument(request).toJson(QJsonDocument::Compact)); }
    // The next message that `wanted` accepts, within a few seconds; an empty object if none came.
    QJsonObject NextMessage(const std::function<bool(const QJsonObject&)>& wanted, int ms = 5000) {
        QElapsedTimer timer;
        timer.start();
        // Server and client live in the same thread, so this loop has to run the events of both;
        // simply blocking on the socket would keep the server from answering.
        while (timer.elapsed() < ms) {
            // Whole lines already in the buffer are looked at before any waiting. An incomplete
            // last line stays until its end arrives, and lines behind an accepted message stay for
            // the next call.
            for (qsizetype end; (end = buffer.indexOf('\n')) >= 0;) {
                const QJsonObject m = QJsonDocument::fromJson(buffer.left(end)).object();
                buffer.remove(0, end + 1);
                // Messages passed over are kept here but not offered again: a later NextMessage
                // does not find them, so a test that needs one must search seen.
                seen.push_back(m);
                if (wanted(m))
                    return m;
            }
            // Checked after the buffer has been gone through, so lines that arrived just before a
            // disconnect still count.
            if (socket.state() == QAbstractSocket::UnconnectedState)
                break;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            buffer += socket.readAll();
        }
        return {};
    }
    // Anything with an "event" member is skipped, even if its id matches. A null `id` matches a
    // reply that says "id":null, not one without an id, whose value is Undefined and unequal to
    // null.
    QJsonObject Reply(const QJsonValue& id) {
        return NextMessage([&](const QJsonObject& m) { return !m.contains("event") && m.value("id") == id; });
    }
    // Parameters travel beside id and op at the top level, so params is taken by value and
    // extended: {"min":10,"max":400} for SetFocusLimits is sent with "id" and "op" added to the
    // same object. A parameter with either name would be overwritten.
    QJsonObject Request(int id, const QString& op, QJsonObject params = {}) {
        params["id"] = id;
        params["op"] = op;
        Send(params);
        return Reply(id);
    }
    bool WaitClosed(int ms = 3000) {
        QElapsedTimer timer;
        timer.start();
        while (socket.state() != QAbstractSocket::UnconnectedState && timer.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Asks the socket again rather than the timer, so a close during the last pass still
        // counts.
        return socket.state() == QAbstractSocket::UnconnectedState;
    }
    QTcpSocket socket;
    // Received bytes not yet split into messages: possibly whole lines, and at the end part of
    // one.
    QByteArray buffer;
    QJsonObject hello;
    // Each message parsed so far in order of arrival, wanted or not.
    std::vector<QJsonObject> seen;
};

// Gives each test its own server on the demo scene, so faults and settings do not carry over from
// one test to another.
class SimProtocol : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come first: the server's sockets need the application's event handling.
        App();
        SimScene scene = SimDemo::BuildScene();
        // At scale 0 operations do not take their real time. A test that needs one still running
        // injects a stall or sets the scale to 1.
        scene.timeScale = 0;
        server = std::make_unique<SimServer>(scene);
        QString error;
        // Port 0 lets the system choose a free port, so clients must ask Port() after this.
        ASSERT_TRUE(server->Listen(QHostAddress::LocalHost, 0, error)) << error.toStdString();
    }
    std::unique_ptr<SimServer> server;
};
} // namespace

TEST_F(SimProtocol, GreetsWithProtocolAndSerialFirst) {
    RawClient c(server->Port());
    EXPECT_EQ(c.hello.value("protocol").toInt(), 1);
    EXPECT_EQ(c.hello.value("serial").toString(), "RV9-SIM-0042");
    ASSERT_FALSE(c.seen.empty());
    EXPECT_EQ(c.seen.front().value("event").toString(), "hello");
}

TEST_F(SimProtocol, BadRequestsAreAnsweredAndTheServerKeepsServing) {
    RawClient c(server->Port());
    const struct {
        QByteArray line;
        QJsonValue id;
        const char* reason;
    } cases[] = {
        {"this is not json", QJsonValue(), "malformed request"},
        {"[1,2,3]", QJsonValue(), "malformed request"},
        {R"({"op":"GetPosition"})", QJsonValue(), "\"id\""},
        {R"({"id":"seven","op":"GetPosition"})", QJsonValue(), "\"id\""},
        {R"({"id":2.5,"op":"GetPosition"})", QJsonValue(), "\"id\""},
        {R"({"id":3})", 3, "\"op\""},
        {R"({"id":4,"op":"Teleport"})", 4, "unknown operation"},
        {R"({"id":5,"op":"SetPosition","reading":[1,2]})", 5, "reading"},
        {R"({"id":6,"op":"MeasureSVI","p1":[1,2,3]})", 6, "p2"},
        {R"({"id":7,"op":"sim.InjectFault","fault":{"kind":"nonsense"}})", 7, "unknown fault kind"},
    };
    // Starts well above the ids in the table (3 to 7), so a good reply cannot be mistaken for a
    // bad one.
    int next = 100;
    for (const auto& bad : cases) {
        c.SendLine(bad.line);
        // Where the id is missing, a string or a fraction, the reply carries null; a usable id
        // comes back even though the rest is refused.
        const QJsonObject reply = c.Reply(bad.id);
        // Compared with false itself, not through toBool(), which would also turn a missing reply
        // into false and pass.
        EXPECT_EQ(reply.value("ok"), QJsonValue(false)) << bad.line.constData();
        EXPECT_TRUE(reply.value("reason").toString().contains(bad.reason))
            << bad.line.constData() << " gave: " << reply.value("reason").toString().toStdString();
        const QJsonObject good = c.Request(next, "GetPosition");
        EXPECT_EQ(good.value("ok"), QJsonValue(true)) << "after " << bad.line.constData();
        EXPECT_EQ(good.value("reading").toArray().size(), 3);
        ++next;
    }
}

TEST_F(SimProtocol, AnOverlongLineIsRefusedUnreadAndTheConnectionStaysUsable) {
    RawClient c(server->Port());
    QByteArray huge(SimServer::kMaxLineBytes + 4096, 'x');
    c.socket.write(huge); // no line end yet
    const QJsonObject refusal = c.Reply(QJsonValue());
    EXPECT_TRUE(refusal.value("reason").toString().contains("longer than"));
    // Supplies the line end the long line lacked. Without it the next request would be joined to
    // that line and not be read as one of its own.
    c.SendLine("still the same line");
    EXPECT_EQ(c.Request(1, "GetPosition").value("ok"), QJsonValue(true));
}

TEST_F(SimProtocol, StopEndsAStalledOperationWhichThenFails) {
    RawClient c(server->Port());
    ASSERT_EQ(
        c.Request(1, "sim.InjectFault", {{"fault", QJsonObject{{"kind", "stall"}, {"op", "AutoFocus"}}}})
            .value("ok"),
        QJsonValue(true));
    // Sent without waiting for a reply, since a stalled operation gives none until it is stopped.
    // The busy event below shows that it has started before the other requests go out.
    c.Send({{"id", 2}, {"op", "AutoFocus"}});
    const QJsonObject busy = c.NextMessage([](const QJsonObject& m) { return m.value("event") == "busy"; });
    EXPECT_EQ(busy.value("op").toString(), "AutoFocus");
    // While it runs, another timed request is refused and quick ones are answered.
    const QJsonObject refused = c.Request(3, "Home");
    EXPECT_TRUE(refused.value("reason").toString().contains("instrument busy with AutoFocus"));
    EXPECT_EQ(c.Request(4, "GetPosition").value("ok"), QJsonValue(true));
    const QJsonObject stop = c.Request(5, "Stop");
    EXPECT_EQ(stop.value("stopped").toString(), "AutoFocus");
    // Nothing more is read here, so the reply to request 2 must have come before the reply to
    // Stop; Request passed over it and left it in seen.
    bool sawStoppedReply = false;
    for (const QJsonObject& m : c.seen)
        if (m.value("id") == QJsonValue(2)) {
            sawStoppedReply = true;
            EXPECT_EQ(m.value("ok"), QJsonValue(false));
            EXPECT_TRUE(m.value("reason").toString().contains("stopped"));
        }
    EXPECT_TRUE(sawStoppedReply);
    EXPECT_EQ(c.Request(6, "Home").value("ok"), QJsonValue(true));
}

TEST_F(SimProtocol, WaitBusyWaitsForTheRunningOperation) {
    RawClient a(server->Port()), b(server->Port());
    a.Request(1, "sim.InjectFault", {{"fault", QJsonObject{{"kind", "stall"}, {"op", "OpCheckFullComp"}}}});
    a.Send({{"id", 2}, {"op", "OpCheckFullComp"}});
    // Without this wait, WaitBusy could reach the server before the operation runs and be answered
    // at once.
    a.NextMessage([](const QJsonObject& m) { return m.value("event") == "busy"; });
    b.Send({{"id", 7}, {"op", "WaitBusy"}, {"seconds", 30}});
    // An empty result is the success here: 200 ms pass without a reply to 7. The reply below is
    // awaited for 5 seconds at most, so it cannot come from the 30 seconds running out.
    EXPECT_TRUE(
        b.NextMessage([](const QJsonObject& m) { return m.value("id") == QJsonValue(7); }, 200).isEmpty());
    a.Request(3, "Stop");
    EXPECT_EQ(b.Reply(7).value("ok"), QJsonValue(true));
}

TEST_F(SimProtocol, DropConnectionFaultClosesTheConnectionUnanswered) {
    RawClient c(server->Port());
    // With "after" 1 one request is still served: request 2 gets its answer and request 3 meets
    // the fault. The injection itself is not counted.
    c.Request(1, "sim.InjectFault", {{"fault", QJsonObject{{"kind", "dropConnection"}, {"after", 1}}}});
    EXPECT_EQ(c.Request(2, "GetPosition").value("ok"), QJsonValue(true));
    c.Send({{"id", 3}, {"op", "GetPosition"}});
    EXPECT_TRUE(c.WaitClosed());
    for (const QJsonObject& m : c.seen)
        EXPECT_NE(m.value("id"), QJsonValue(3));
    RawClient again(server->Port()); // the server itself serves on
    EXPECT_EQ(again.Request(1, "GetPosition").value("ok"), QJsonValue(true));
}

TEST_F(SimProtocol, EventsReachEveryConnection) {
    RawClient a(server->Port()), b(server->Port());
    EXPECT_FALSE(
        b.NextMessage([](const QJsonObject& m) { return m.value("event") == "position"; }).isEmpty());
    a.Request(1, "SetFocusLimits", {{"min", 10}, {"max", 400}});
    const QJsonObject limits =
        b.NextMessage([](const QJsonObject& m) { return m.value("event") == "focusLimits"; });
    EXPECT_EQ(limits.value("max").toDouble(), 400);
    // Set before the video starts, so that the first frame already has this size.
    server->SetFrameSize(64, 48);
    a.Request(2, "StartVideo");
    const QJsonObject frame = a.NextMessage([](const QJsonObject& m) { return m.value("event") == "frame"; });
    QImage image;
    ASSERT_TRUE(image.loadFromData(QByteArray::fromBase64(frame.value("png").toString().toLatin1()), "PNG"));
    EXPECT_EQ(image.size(), QSize(64, 48));
    const QJsonObject truth = a.Request(3, "sim.Truth");
    EXPECT_EQ(truth.value("balls").toArray().size(), 8);
    EXPECT_EQ(truth.value("partPresent"), QJsonValue(true));
}

TEST_F(SimProtocol, AStoppedMeasurementLeavesItsOnceOnlyFaultForTheNextOne) {
    RawClient c(server->Port());
    const QJsonObject tb1 = c.Request(1, "sim.Truth").value("balls").toArray()[0].toObject();
    const QJsonObject there{{"reading", tb1.value("reading")}, {"radius", 0.25}};
    const double trueRange = tb1.value("reading").toArray()[0].toDouble();
    // Five times the model's figure for a ball centre at this range, with a noise factor of 1.
    const double bound = 5 * server->Instrument().ErrorModel().BallCentreSigma(trueRange, 1.0).across;
    ASSERT_EQ(
        c.Request(2, "sim.InjectFault",
                  {{"fault", QJsonObject{{"kind", "bias"}, {"balls", QJsonArray{"TB1"}}, {"offset", 0.05}}}})
            .value("ok"),
        QJsonValue(true));
    // In real time the measurement takes seconds: stopped while it runs, it never answers.
    c.Request(3, "sim.SetTimeScale", {{"value", 1}});
    QJsonObject measure = there;
    measure["id"] = 4;
    measure["op"] = "MeasureToolingBallThere";
    c.Send(measure);
    c.NextMessage([](const QJsonObject& m) { return m.value("event") == "busy"; });
    EXPECT_EQ(c.Request(5, "Stop").value("stopped").toString(), "MeasureToolingBallThere");
    // Already in seen, because the stopped reply comes before the one to Stop. The iterator must
    // be used before the next request, which appends to seen and may move its contents.
    const auto stopped = std::find_if(c.seen.begin(), c.seen.end(),
                                      [](const QJsonObject& m) { return m.value("id") == QJsonValue(4); });
    ASSERT_NE(stopped, c.seen.end());
    EXPECT_TRUE(stopped->value("reason").toString().contains("stopped"));
    c.Request(6, "sim.SetTimeScale", {{"value", 0}});
    // The bias is still there for the next reading, which uses it up; the one after reads true.
    auto range = [&](int id) {
        const QJsonObject reply = c.Request(id, "MeasureToolingBallThere", there);
        EXPECT_EQ(reply.value("ok"), QJsonValue(true)) << reply.value("reason").toString().toStdString();
        return reply.value("measurement").toObject().value("reading").toArray()[0].toDouble();
    };
    // The order matters: the first call uses up the bias. An offset along the beam adds directly
    // to the range, so a true 100 would read about 100.05 here and about 100 on the next line.
    EXPECT_NEAR(range(7), trueRange + 0.05, bound);
    EXPECT_NEAR(range(8), trueRange, bound);
}

TEST_F(SimProtocol, AResetInstrumentAnswersAsAFreshOneAndKeepsItsConnections) {
    RawClient c(server->Port());
    const QJsonObject tb1 = c.Request(1, "sim.Truth").value("balls").toArray()[0].toObject();
    const QJsonObject there{{"reading", tb1.value("reading")}, {"radius", 0.25}};
    auto measure = [&](int id) {
        const QJsonObject reply = c.Request(id, "MeasureToolingBallThere", there);
        EXPECT_EQ(reply.value("ok"), QJsonValue(true)) << reply.value("reason").toString().toStdString();
        return reply.value("measurement").toObject().value("reading").toArray();
    };
    // Has to be the first measurement on this server, because the last check expects the reset
    // instrument to repeat it exactly. A measurement added before it, or between Reset and that
    // check, would shift the noise sequence.
    const QJsonArray firstReading = measure(2);
    // Leave behind everything an earlier user can change: a bias, a moved instrument, no part,
    // other focus limits, real time and an operation that never ends.
    const std::pair<QString, QJsonObject> leftBehind[] = {
        {"sim.InjectFault",
         {{"fault", QJsonObject{{"kind", "bias"}, {"balls", QJsonArray{"TB1"}}, {"offset", 0.05}}}}},
        {"sim.MoveInstrument", {{"transform", QJsonObject{{"translation", QJsonArray{0.004, 0, 0}}}}}},
        {"sim.SetPartPresent", {{"present", false}}},
        {"SetFocusLimits", {{"min", 10}, {"max", 400}}},
        {"sim.InjectFault", {{"fault", QJsonObject{{"kind", "stall"}, {"op", "AutoFocus"}}}}},
        {"sim.SetTimeScale", {{"value", 1}}},
    };
    // The six requests take ids 3 to 8, leaving 9 for the operation that stalls.
    int id = 3;
    for (const auto& [op, params] : leftBehind)
        ASSERT_EQ(c.Request(id++, op, params).value("ok"), QJsonValue(true)) << op.toStdString();
    c.Send({{"id", 9}, {"op", "AutoFocus"}});
    c.NextMessage([](const QJsonObject& m) { return m.value("event") == "busy"; });

    // Called on the server directly while AutoFocus is still stalled; the requests below go over
    // the same connection, which must survive.
    server->Reset();

    EXPECT_EQ(c.Request(10, "sim.Truth").value("partPresent"), QJsonValue(true));
    const QJsonObject limits = c.Request(11, "GetFocusLimits");
    EXPECT_EQ(limits.value("max").toDouble(), server->Instrument().FocusMax());
    // Needed beside the line above, which would also pass if the reply and FocusMax() both still
    // gave 400.
    EXPECT_NE(limits.value("max").toDouble(), 400);
    EXPECT_EQ(server->Instrument().TimeScale(), 0);
    EXPECT_EQ(c.Request(12, "Home").value("ok"), QJsonValue(true)) << "nothing left running";
    // No bias, no move, and the noise sequence from its first draw again: the very same reading.
    EXPECT_EQ(measure(13), firstReading);
}

// Found by fuzzing: a box of 26011 spots held the simulator for seconds (it now traces a sample of
// them; SimErrorModel.SurfacePointRepeatabilityFollowsTheStatedModel checks the point still errs
// as the model states for every spot).
TEST_F(SimProtocol, AMeasurementOfAHugeBoxIsAnsweredAndTheServerServesOn) {
    RawClient c(server->Port());
    c.SendLine(R"({"id":6,"op":"MeasureSVI","p1":[100,20,-40],"p2":[130,-2 ,-80],)"
               R"("boxDim":118,"stacking":8,"numPts":26011})");
    const QJsonObject reply = c.Reply(6);
    // An empty object means no answer within NextMessage's 5 seconds. Success or a refusal with a
    // reason are both accepted, as the test is about getting an answer at all.
    ASSERT_FALSE(reply.isEmpty());
    EXPECT_TRUE(reply.value("ok").toBool() || !reply.value("reason").toString().isEmpty());
    EXPECT_EQ(c.Request(7, "GetPosition").value("ok"), QJsonValue(true));
}
