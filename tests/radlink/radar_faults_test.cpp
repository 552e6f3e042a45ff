// The driver when things go wrong: Stop, lost connections, stalls, and input it must not trust.
#include "RadlinkFixture.h"

#include "RefusingPort.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <cmath>

namespace {
// A long measurement: 2000 points of 50 shots take the simulator some 40 s at time scale 1.
int LongSvi(CRadar& radar, const SimScene& scene, CRadarMeasurement& m) {
    // instrumentToTool leads from the instrument frame to the tool frame, so its inverse is what
    // takes tool points into the instrument's own frame. Both points of the measurement go through
    // the same two steps: p itself, and p moved one unit along tool Z, which together give the
    // driver a start and a direction.
    const Transform toInstrument = !scene.instrumentToTool;
    const Vector p = scene.tool.PointAt(0, 0);
    return radar.MeasureSVI(CRadar::XYZInchesToTYMeas(toInstrument * p),
                            CRadar::XYZInchesToTYMeas(toInstrument * (p + Vector(0, 0, 1))), 0.2, 50, 2000,
                            m);
}
} // namespace

TEST_F(RadlinkTest, StopDuringALongMeasurementFailsItAndOtherCallsAreRefusedMeanwhile) {
    // SetUp runs the simulator at time scale 0. With it the measurement could be over before the
    // 150 ms timer fires, and there would be nothing left to stop.
    Sim().SetTimeScale(1.0);
    Vector before;
    ASSERT_EQ(radar.GetPosition(before), 1);
    // Neither 0 nor 1, so if the timer's lambda never ran during the measurement the checks below
    // fail instead of passing by accident.
    int busyResult = -1, stopResult = -1;
    QString busyError;
    // The timer can only fire because the waiting MeasureSVI keeps running events, so these calls
    // are nested inside it on the same thread.
    QTimer::singleShot(150, [&] {
        busyResult = radar.SetPosition(Vector(100, 0, 0));
        // The text is copied at once: after the outer call has failed, LastError holds the
        // "stopped" message instead.
        busyError = radar.LastError();
        stopResult = radar.Stop();
    });
    CRadarMeasurement m;
    EXPECT_EQ(LongSvi(radar, scene, m), 0);
    EXPECT_TRUE(radar.LastError().contains("stopped")) << radar.LastError().toStdString();
    EXPECT_EQ(busyResult, 0);
    EXPECT_EQ(busyError, "instrument busy with MeasureSVI");
    EXPECT_EQ(stopResult, 1);
    // The instrument is free again and the beam never moved.
    Sim().SetTimeScale(0.0);
    Vector after;
    ASSERT_EQ(radar.GetPosition(after), 1) << radar.LastError().toStdString();
    // Had the refused SetPosition(100, 0, 0) reached the instrument, the position would now differ
    // from the one read before the measurement.
    EXPECT_LT(after.Distance(before), 1e-9);
    EXPECT_EQ(radar.Home(), 1) << radar.LastError().toStdString();
}

TEST_F(RadlinkTest, AStalledReplyTimesOutAndTheDriverCarriesOn) {
    // The fault covers one AutoFocus only, so the same call can serve below as proof that the
    // driver has recovered.
    Inject({{"kind", "stall"}, {"op", "AutoFocus"}, {"times", 1}});
    // Short limits keep the wait for the missing reply brief. They are put back to the fixture's
    // values before the second AutoFocus, which is meant to succeed and should not fail for lack
    // of time.
    radar.SetTimeLimits(0.3, 0.3);
    EXPECT_EQ(radar.AutoFocus(), 0);
    EXPECT_TRUE(radar.LastError().contains("no reply from the instrument to AutoFocus within"))
        << radar.LastError().toStdString();
    // A missing reply is not a lost connection: the driver stays connected, and LastCallUnanswered
    // is what tells this failure from a refusal by the instrument. The next answered call clears
    // it.
    EXPECT_TRUE(radar.IsConnected());
    EXPECT_TRUE(radar.LastCallUnanswered());
    radar.SetTimeLimits(10, 20);
    // The driver ended the stalled operation, so the instrument takes new work.
    EXPECT_EQ(radar.AutoFocus(), 1) << radar.LastError().toStdString();
    EXPECT_FALSE(radar.LastCallUnanswered());
}

TEST_F(RadlinkTest, ADroppedConnectionFailsTheCallAndAReconnectOpensANewOne) {
    // With "after" at 1 the first GetPosition below is still answered and the second one meets the
    // drop.
    Inject({{"kind", "dropConnection"}, {"after", 1}});
    Vector v;
    EXPECT_EQ(radar.GetPosition(v), 1);
    EXPECT_EQ(radar.GetPosition(v), 0);
    EXPECT_TRUE(radar.LastError().contains("connection to the instrument lost"))
        << radar.LastError().toStdString();
    EXPECT_FALSE(radar.IsConnected());
    EXPECT_EQ(radar.disconnected, 1);
    // The call that loses the connection and a call made with none fail alike with 0, but with
    // different messages, so a caller can tell a fresh loss from an earlier one.
    EXPECT_EQ(radar.GetPosition(v), 0);
    EXPECT_EQ(radar.LastError(), "not connected to the instrument");
    ASSERT_EQ(radar.Connect("127.0.0.1", server->Port()), 1) << radar.LastError().toStdString();
    // One connection from SetUp and one from the reconnect; the count runs over the whole life of
    // the driver object.
    EXPECT_EQ(radar.connected, 2);
    EXPECT_EQ(radar.GetPosition(v), 1);
}

TEST_F(RadlinkTest, AKilledServerFailsTheWaitingCallAtOnce) {
    QTemporaryDir dir;
    // A copy, so that the fault stays out of the fixture's scene. The simulator here is a separate
    // process that Inject cannot reach, so the stall has to travel in the scene file it loads.
    SimScene stalled = scene;
    SimFault stall;
    QString error;
    ASSERT_TRUE(SimFault::FromJson(QJsonObject{{"kind", "stall"}, {"op", "MeasureSVI"}}, stall, error));
    stalled.faults.push_back(stall);
    ASSERT_TRUE(stalled.SaveToFile(dir.filePath("scene.json"), error)) << error.toStdString();
    QProcess sim;
    sim.start(RADAR_SIM_EXE,
              {"--scene", dir.filePath("scene.json"), "--listen", "127.0.0.1:0", "--time-scale", "0"});
    ASSERT_TRUE(sim.waitForStarted());
    // WaitFor runs the event loop, which QProcess needs to take in the program's output.
    ASSERT_TRUE(WaitFor([&] { return sim.canReadLine(); }));
    const QString banner = QString::fromUtf8(sim.readLine()).trimmed(); // "... listening on 127.0.0.1:PORT"
    const int port = banner.section(':', -1).toInt();
    ASSERT_GT(port, 0) << banner.toStdString();

    RecordingRadar other;
    // Far longer than the 200 ms until the kill, so the measurement can only fail in time through
    // the lost connection and not by running out of its limit.
    other.SetTimeLimits(60, 60);
    ASSERT_EQ(other.Connect("127.0.0.1", port), 1) << other.LastError().toStdString();
    QTimer::singleShot(200, [&] { sim.kill(); });
    CRadarMeasurement m;
    EXPECT_EQ(LongSvi(other, scene, m), 0);
    EXPECT_TRUE(other.LastError().contains("connection to the instrument lost"))
        << other.LastError().toStdString();
    EXPECT_FALSE(other.IsConnected());
    EXPECT_EQ(other.disconnected, 1);
    // Lets QProcess see the end of the killed program before its destructor runs.
    sim.waitForFinished();
}

// The owner of a driver may go while one of its calls waits (its window closed meanwhile) or from
// inside one of its callbacks (while its connection dialog is open: tests/radlink_ui). The call
// fails, the owner hears nothing more, the instrument is free again, and the program carries on.
TEST_F(RadlinkTest, DestroyingTheDriverWhileItIsInUseIsSafe) {
    // Declared ahead of both blocks, so it lives through them and through the deferred deletions
    // at the end.
    FreedMemoryPoisoned poisoned;
    {
        SCOPED_TRACE("while a measurement waits");
        // The counts are kept outside the driver and on the test's stack, so they can still be
        // read once the driver is gone.
        Heard heard;
        auto* owned = new OwnedRadar(heard);
        owned->SetTimeLimits(60, 60);
        ASSERT_EQ(owned->Connect("127.0.0.1", server->Port()), 1) << owned->LastError().toStdString();
        Sim().SetTimeScale(1.0);
        // The delete happens while the driver's own MeasureSVI is further up the call stack.
        // Clearing the pointer lets the test see afterwards that this really took place.
        QTimer::singleShot(150, [&] {
            delete owned;
            owned = nullptr;
        });
        CRadarMeasurement m;
        // A marker no measurement would give: if the failed call wrote to the caller's record, the
        // check below would not find -7 any more.
        m.quality = -7;
        // The reference is bound before the timer deletes the driver, and LongSvi does nothing
        // with it after MeasureSVI returns except hand back the result.
        EXPECT_EQ(LongSvi(*owned, scene, m), 0);
        EXPECT_EQ(owned, nullptr);
        EXPECT_EQ(m.quality, -7);
        EXPECT_EQ(heard.connected, 1);
        EXPECT_EQ(heard.disconnected, 0) << "nothing reaches an owner that is gone";
        Sim().SetTimeScale(0.0);
        // The instrument may learn of the vanished driver only when further events run, so Home is
        // tried until it succeeds. WaitFor evaluates its condition once more on return, so Home
        // has to succeed a second time as well.
        EXPECT_TRUE(WaitFor([&] { return radar.Home() == 1; })) << radar.LastError().toStdString();
    }
    {
        SCOPED_TRACE("from inside its own callback");
        Heard heard;
        auto* owned = new OwnedRadar(heard);
        ASSERT_EQ(owned->Connect("127.0.0.1", server->Port()), 1) << owned->LastError().toStdString();
        // The closure is held by `heard`, which outlives the driver, so it is not destroyed while
        // it runs.
        heard.onPosition = [&] {
            delete owned;
            owned = nullptr;
        };
        // No call is made on this driver after Connect; a position event arriving while WaitFor
        // runs events is what triggers the deletion.
        EXPECT_TRUE(WaitFor([&] { return owned == nullptr; }));
        EXPECT_EQ(heard.positions, 1);
        EXPECT_EQ(heard.disconnected, 0);
    }
    // Carries out pending deleteLater calls now, so that anything going wrong in them shows up
    // within this test. The fixture's own driver must then still work.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Vector v;
    EXPECT_EQ(radar.GetPosition(v), 1) << radar.LastError().toStdString();
}

namespace {
// A misbehaving instrument: greets, answers Initialize, and answers everything else as told.
class FakeInstrument : public QObject {
public:
    using Answer = std::function<void(QTcpSocket*, qint64 id, const QString& op)>;
    explicit FakeInstrument(
        const QByteArray& greeting = R"({"event":"hello","protocol":1,"serial":"FAKE-1"})") {
        server.listen(QHostAddress::LocalHost, 0);
        // The greeting is captured by value because the constructor's parameter is gone by the
        // time a client connects.
        QObject::connect(&server, &QTcpServer::newConnection, this, [this, greeting] {
            QTcpSocket* s = server.nextPendingConnection();
            s->write(greeting + "\n");
            QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] {
                // One read may bring part of a line or several lines. The loop takes out each
                // complete line and leaves the rest for the next read: after "A\nB\nC" it has
                // handled A and B and keeps C.
                buffer += s->readAll();
                for (qsizetype end; (end = buffer.indexOf('\n')) >= 0;) {
                    const QJsonObject r = QJsonDocument::fromJson(buffer.left(end)).object();
                    requests << buffer.left(end);
                    buffer.remove(0, end + 1);
                    const qint64 id = r.value("id").toInteger();
                    const QString op = r.value("op").toString();
                    // Initialize has its own handler, so a test can set `answer` to misbehave
                    // without spoiling Connect. An empty handler means the plain reply: ok, with
                    // the reading 1, 2, 3.
                    const Answer& told = op == "Initialize" ? initialize : answer;
                    if (told)
                        told(s, id, op);
                    else
                        Write(s, {{"id", id}, {"ok", true}, {"reading", QJsonArray{1, 2, 3}}});
                }
            });
        });
    }
    // Compact JSON contains no line breaks of its own, so the added one marks the end of exactly
    // one message.
    static void Write(QTcpSocket* s, const QJsonObject& o) {
        s->write(QJsonDocument(o).toJson(QJsonDocument::Compact) + "\n");
    }
    quint16 Port() const { return server.serverPort(); }
    Answer answer;
    Answer initialize;          // Initialize is answered ok unless this is set
    QList<QByteArray> requests; // every line received, as received

private:
    QTcpServer server;
    QByteArray buffer;
};
} // namespace

// The requests are JSON lines whose numbers read back exactly; a number that is not finite goes as
// null, which the instrument refuses like any other value that is no number.
TEST(RadlinkRequests, EveryRequestIsAJsonLineWithItsValuesExact) {
    TestApp();
    FakeInstrument fake;
    // MeasureSVI is refused because this reply carries no measurement; the test is after the
    // request that was sent, not the result.
    fake.answer = [](QTcpSocket* s, qint64 id, const QString& op) {
        FakeInstrument::Write(s, {{"id", id}, {"ok", op != "MeasureSVI"}, {"reading", QJsonArray{1, 2, 3}}});
    };
    CRadar radar;
    ASSERT_EQ(radar.Connect("127.0.0.1", fake.Port()), 1) << radar.LastError().toStdString();
    // Values that a short or fixed number format would spoil: 1/3 has no finite decimal form, and
    // 1e-300 would be written as zero with a fixed number of decimals.
    const Vector reading(1.0 / 3.0, -0.1, 1e-300);
    EXPECT_EQ(radar.SetPosition(reading), 1) << radar.LastError().toStdString();
    CRadarMeasurement m;
    EXPECT_EQ(radar.MeasureSVI(reading, Vector(std::nan(""), 0, 0), 0.118, 7, 25, m), 0);
    EXPECT_EQ(radar.SetCameraAutoFocus(1), 1);
    EXPECT_EQ(radar.WaitBusy(2.5), 1);

    // Initialize, sent by Connect, and the four calls above. The MeasureSVI with the NaN is among
    // them, so the driver sends it and leaves the refusal to the instrument.
    ASSERT_EQ(fake.requests.size(), 5);
    QList<QJsonObject> r;
    for (const QByteArray& line : fake.requests) {
        QJsonParseError error;
        r << QJsonDocument::fromJson(line, &error).object();
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
    }
    const QStringList ops = {"Initialize", "SetPosition", "MeasureSVI", "SetCameraAutoFocus", "WaitBusy"};
    for (int i = 0; i < ops.size(); ++i) {
        EXPECT_EQ(r[i].value("op").toString(), ops[i]);
        // Ids rise by one per request: if Initialize went out as n, WaitBusy is n + 4.
        EXPECT_EQ(r[i].value("id").toInteger(), r[0].value("id").toInteger() + i);
    }
    const QJsonArray position = r[1].value("reading").toArray();
    ASSERT_EQ(position.size(), 3);
    // Compared for equality and not within a tolerance, since the written decimals must parse back
    // to the very same double.
    EXPECT_EQ(position[0].toDouble(), reading.x);
    EXPECT_EQ(position[1].toDouble(), reading.y);
    EXPECT_EQ(position[2].toDouble(), reading.z);
    EXPECT_TRUE(r[2].value("p2").toArray()[0].isNull());
    EXPECT_EQ(r[2].value("boxDim").toDouble(), 0.118);
    EXPECT_EQ(r[2].value("stacking").toInteger(), 7);
    EXPECT_EQ(r[2].value("numPts").toInteger(), 25);
    // The int argument 1 must go out as the JSON value true; a QJsonValue holding the number 1
    // would not compare equal to it.
    EXPECT_EQ(r[3].value("on"), QJsonValue(true));
    EXPECT_EQ(r[4].value("seconds").toDouble(), 2.5);
}

TEST(RadlinkUntrusted, MalformedRepliesAndEventsFailOrAreDroppedNeverCrash) {
    TestApp();
    // Each row is the reply to one GetPosition. Where the result is 1 the bad message must be
    // passed over and the good one after it used; otherwise LastError must contain the row's text.
    const struct {
        const char* name;
        FakeInstrument::Answer answer;
        int result;
        const char* error;
    } cases[] = {
        {"not JSON", [](QTcpSocket* s, qint64, const QString&) { s->write("{{{ nonsense\n"); }, 0,
         "malformed message"},
        {"reading of the wrong type",
         [](QTcpSocket* s, qint64 id, const QString&) {
             FakeInstrument::Write(s, {{"id", id}, {"ok", true}, {"reading", "north"}});
         },
         0, "malformed reply to GetPosition"},
        {"no ok",
         [](QTcpSocket* s, qint64 id, const QString&) {
             // The reading is in order, but without "ok" the reply counts neither as a success nor
             // as an ordinary refusal.
             FakeInstrument::Write(s, {{"id", id}, {"reading", QJsonArray{1, 2, 3}}});
         },
         0, "malformed reply"},
        {"reason of the wrong type",
         [](QTcpSocket* s, qint64 id, const QString&) {
             // A reason that is no text is not shown; the message falls back to naming the failed
             // operation.
             FakeInstrument::Write(s, {{"id", id}, {"ok", false}, {"reason", 42}});
         },
         0, "GetPosition failed"},
        {"a reply for an unknown id, then the right one",
         [](QTcpSocket* s, qint64 id, const QString&) {
             // The stray reply carries 9, 9, 9, so taking it for the right one would show in the
             // comparison with 1, 2, 3 below.
             FakeInstrument::Write(s, {{"id", id + 1000}, {"ok", true}, {"reading", QJsonArray{9, 9, 9}}});
             FakeInstrument::Write(s, {{"id", id}, {"ok", true}, {"reading", QJsonArray{1, 2, 3}}});
         },
         1, ""},
        {"an id beyond every request, then the right one",
         [](QTcpSocket* s, qint64 id, const QString&) {
             // Written as raw text to keep this exact number. It is far beyond the range of a
             // 64-bit integer (about 9.2e18), so it cannot be converted to a request id.
             s->write("{\"id\":1.11111e35,\"ok\":true,\"reading\":[9,9,9]}\n");
             FakeInstrument::Write(s, {{"id", id}, {"ok", true}, {"reading", QJsonArray{1, 2, 3}}});
         },
         1, ""},
        {"malformed events, then the reply",
         [](QTcpSocket* s, qint64 id, const QString&) {
             FakeInstrument::Write(s, {{"event", "position"}, {"reading", QJsonArray{"a", "b", "c"}}});
             FakeInstrument::Write(s, {{"event", "snr"}, {"value", "loud"}});
             FakeInstrument::Write(s, {{"event", "frame"}, {"width", 1e9}, {"height", 2}, {"png", 7}});
             FakeInstrument::Write(s, {{"event", 5}});
             FakeInstrument::Write(s, {{"id", id}, {"ok", true}, {"reading", QJsonArray{1, 2, 3}}});
         },
         1, ""},
        {"a line longer than the limit",
         [](QTcpSocket* s, qint64, const QString&) { s->write(QByteArray(9 * 1024 * 1024, 'x')); }, 0,
         "longer than"},
    };
    for (const auto& c : cases) {
        FakeInstrument fake;
        RecordingRadar radar;
        radar.SetTimeLimits(5, 5);
        ASSERT_EQ(radar.Connect("127.0.0.1", fake.Port()), 1)
            << c.name << ": " << radar.LastError().toStdString();
        fake.answer = c.answer;
        Vector reading(-1, -1, -1);
        EXPECT_EQ(radar.GetPosition(reading), c.result) << c.name << ": " << radar.LastError().toStdString();
        if (c.result)
            EXPECT_LT(reading.Distance(Vector(1, 2, 3)), 1e-12) << c.name;
        else
            EXPECT_TRUE(radar.LastError().contains(c.error))
                << c.name << " gave: " << radar.LastError().toStdString();
        // Holds for every row, and matters most for the malformed position and snr events: the
        // owner must not be called with values that could not be read.
        EXPECT_EQ(radar.positions, 0) << c.name;
        EXPECT_EQ(radar.snrs, 0) << c.name;
        // The connection survives and serves the next call.
        EXPECT_TRUE(radar.IsConnected()) << c.name;
        fake.answer = [](QTcpSocket* s, qint64 id, const QString&) {
            // The overlong row left its line without an end, so this line break closes it and the
            // good reply starts on a line of its own. After the other rows it is merely an empty
            // line, which the driver has to skip.
            s->write("\n");
            FakeInstrument::Write(s, {{"id", id}, {"ok", true}, {"reading", QJsonArray{4, 5, 6}}});
        };
        EXPECT_EQ(radar.GetPosition(reading), 1) << c.name << ": " << radar.LastError().toStdString();
    }
}

TEST(RadlinkUntrusted, BadMeasurementsAreRefused) {
    TestApp();
    // Each row spoils one field and keeps the others in order, so the error must name that field.
    // A temperature is missing from all of them, but only the last claims to have one.
    const struct {
        const char* name;
        QJsonObject measurement;
        const char* error;
    } cases[] = {
        {"quality above 100",
         {{"time", "2026-12-16T10:00:00Z"},
          {"reading", QJsonArray{1, 2, 3}},
          {"quality", 250},
          {"temperatureValid", 0},
          {"serial", "S"}},
         "quality"},
        {"no time",
         {{"reading", QJsonArray{1, 2, 3}}, {"quality", 90}, {"temperatureValid", 0}, {"serial", "S"}},
         "time"},
        {"reading of two numbers",
         {{"time", "2026-12-16T10:00:00Z"},
          {"reading", QJsonArray{1, 2}},
          {"quality", 90},
          {"temperatureValid", 0},
          {"serial", "S"}},
         "reading"},
        {"temperature claimed but missing",
         {{"time", "2026-12-16T10:00:00Z"},
          {"reading", QJsonArray{1, 2, 3}},
          {"quality", 90},
          {"temperatureValid", 1},
          {"serial", "S"}},
         "temperature"},
    };
    for (const auto& c : cases) {
        FakeInstrument fake;
        RecordingRadar radar;
        radar.SetTimeLimits(5, 5);
        ASSERT_EQ(radar.Connect("127.0.0.1", fake.Port()), 1);
        const QJsonObject measurement = c.measurement;
        fake.answer = [measurement](QTcpSocket* s, qint64 id, const QString&) {
            // The envelope is correct, with the right id and ok true, so a refusal can only come
            // from the contents of the measurement.
            FakeInstrument::Write(s, {{"id", id}, {"ok", true}, {"measurement", measurement}});
        };
        CRadarMeasurement m;
        m.quality = -7;
        EXPECT_EQ(radar.MeasureToolingBallHere(0.25, m), 0) << c.name;
        EXPECT_TRUE(radar.LastError().contains(c.error))
            << c.name << " gave: " << radar.LastError().toStdString();
        EXPECT_EQ(m.quality, -7) << c.name; // the caller's record is left alone
    }
}

TEST(RadlinkUntrusted, AWrongProtocolOrNoGreetingRefusesTheConnection) {
    TestApp();
    FakeInstrument wrong(R"({"event":"hello","protocol":2,"serial":"X"})");
    RecordingRadar radar;
    // The silent instrument below is given up only when the time limit runs out, so the limit is
    // kept short.
    radar.SetTimeLimits(0.5, 0.5);
    EXPECT_EQ(radar.Connect("127.0.0.1", wrong.Port()), 0);
    EXPECT_TRUE(radar.LastError().contains("protocol 2")) << radar.LastError().toStdString();
    // An empty greeting still sends the line break, so the driver receives an empty line and must
    // not take it for a hello.
    FakeInstrument silent("");
    EXPECT_EQ(radar.Connect("127.0.0.1", silent.Port()), 0);
    EXPECT_TRUE(radar.LastError().contains("no greeting")) << radar.LastError().toStdString();
    EXPECT_FALSE(radar.IsConnected());
    EXPECT_EQ(radar.connected, 0);
    const RefusingPort refusing;
    ASSERT_TRUE(refusing.IsBound());
    const QString address = QString("127.0.0.1:%1").arg(refusing.Port());
    EXPECT_EQ(radar.Connect("127.0.0.1", refusing.Port()), 0);
    // Only the start is compared, because the words after the colon describe the socket's error
    // and may differ between systems.
    EXPECT_TRUE(radar.LastError().startsWith("cannot connect to " + address + ": "))
        << radar.LastError().toStdString();
    EXPECT_EQ(radar.disconnected, 0);
    // Ports end at 65535. Cut down to 16 bits, 70000 would become 4464 and reach for some other
    // port, so the number must be refused as given and named in the error.
    EXPECT_EQ(radar.Connect("127.0.0.1", 70000), 0);
    EXPECT_TRUE(radar.LastError().contains("70000"));
}

// The owner hears of a disconnection only after it heard of the connection: a connection that
// ends before the instrument accepted its start was never announced.
TEST(RadlinkUntrusted, DisconnectedIsHeardOnlyAfterConnected) {
    TestApp();
    const struct {
        const char* name;
        FakeInstrument::Answer initialize;
        const char* error;
    } cases[] = {
        {"start refused",
         [](QTcpSocket* s, qint64 id, const QString&) {
             FakeInstrument::Write(s, {{"id", id}, {"ok", false}, {"reason", "wrong hardware class"}});
         },
         "refused to start: wrong hardware class"},
        {"connection lost during the start", [](QTcpSocket* s, qint64, const QString&) { s->abort(); },
         "connection to the instrument lost"},
    };
    for (const auto& c : cases) {
        FakeInstrument fake;
        // Has to be set before Connect, which sends Initialize and waits for its answer.
        fake.initialize = c.initialize;
        RecordingRadar radar;
        radar.SetTimeLimits(5, 5);
        EXPECT_EQ(radar.Connect("127.0.0.1", fake.Port()), 0) << c.name;
        EXPECT_TRUE(radar.LastError().contains(c.error)) << c.name << ": " << radar.LastError().toStdString();
        EXPECT_EQ(radar.connected, 0) << c.name;
        EXPECT_EQ(radar.disconnected, 0) << c.name;
        EXPECT_FALSE(radar.IsConnected()) << c.name;

        // Emptying the handler brings back the plain ok, so the same instrument now accepts the
        // start.
        fake.initialize = nullptr;
        ASSERT_EQ(radar.Connect("127.0.0.1", fake.Port()), 1)
            << c.name << ": " << radar.LastError().toStdString();
        radar.Disconnect();
        // Counted over both attempts on the same driver, so the failed one added nothing.
        // Disconnect must also have made its callback by the time it returns, as no events run in
        // between.
        EXPECT_EQ(radar.connected, 1) << c.name;
        EXPECT_EQ(radar.disconnected, 1) << c.name;
    }
}
