// The driver's reading of what the instrument sends. A stand-in instrument on loopback greets the
// driver once; for every input the driver makes one call (picked by the first byte) and the
// stand-in answers it with the rest of the input, every "@" replaced by the call's id so that
// replies can match, followed by a failing reply that ends the call should the input not have.
// Events (position, busy, snr, focus limits, video frames) arrive among the replies. The driver's
// windows are another library; a stand-in for them shows the video, so that frames are read as far
// as the protocol client reads them.
#include "FuzzSupport.h"
#include "RadarWidgetLink.h"
#include "radlink/Radar.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>

namespace {

class StandIn : public QObject {
public:
    QByteArray answer; // the current input's lines, sent when the call arrives

    StandIn() {
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            client = server.nextPendingConnection();
            client->write(
                "{\"event\":\"hello\",\"protocol\":1,\"serial\":\"FUZZ-1\",\"model\":\"stand-in\"}\n");
            connect(client, &QTcpSocket::readyRead, this, [this] { OnRequests(); });
        });
    }
    quint16 Port() const { return server.serverPort(); }

private:
    void OnRequests() {
        buffer += client->readAll();
        qsizetype end;
        while ((end = buffer.indexOf('\n')) >= 0) {
            const QJsonObject request = QJsonDocument::fromJson(buffer.left(end)).object();
            buffer.remove(0, end + 1);
            const QByteArray id = QByteArray::number(request.value("id").toInteger());
            const QString op = request.value("op").toString();
            if (op == "Initialize") {
                client->write("{\"id\":" + id + ",\"ok\":true}\n");
            } else if (op != "Stop" && op != "StopVideo") {
                QByteArray lines = answer;
                client->write(lines.replace('@', id) + "\n{\"id\":" + id +
                              ",\"ok\":false,\"reason\":\"end\"}\n");
            }
        }
    }

    QTcpServer server;
    QTcpSocket* client = nullptr;
    QByteArray buffer;
};

class VideoShown : public RadarWidgetHooks {
public:
    void SetOwnerWindow(QWidget*) override {}
    bool ShowsVideo() const override { return true; }
    void ShowFrame(const QByteArray&, int, int, double) override {}
    void StateChanged() override {}
    void ConnectionEnded() override {}
    void DriverGone() override {}
};

struct Bench {
    StandIn instrument;
    CRadar radar;
};

Bench* bench = nullptr;

void Connect() {
    bench->radar.SetTimeLimits(5, 5);
    FuzzRequire(bench->radar.Connect("127.0.0.1", bench->instrument.Port()) == 1, "the driver connects");
}

using Call = std::function<void(CRadar&)>;
const Call kCalls[] = {
    [](CRadar& r) {
        Vector v;
        r.GetPosition(v);
    },
    [](CRadar& r) {
        CRadarMeasurement m;
        r.MeasureToolingBallHere(0.25, m);
    },
    [](CRadar& r) {
        CRadarMeasurement m;
        r.MeasureSVI({100, 0, 0}, {100, 1, 1}, 0.1, 4, 25, m);
    },
    [](CRadar& r) {
        double mn, mx;
        r.GetFocusLimits(mn, mx);
    },
    [](CRadar& r) {
        CRadar::OpCheckLinearizationResults x;
        r.OpCheckLinearization(1, x);
    },
    [](CRadar& r) {
        CRadar::OpCheckSelfTestResults x;
        r.OpCheckSelfTest(1, x);
    },
    [](CRadar& r) {
        CRadar::OpCheckFlipTestResults x;
        r.OpCheckFlipTest(1, x);
    },
    [](CRadar& r) {
        CRadar::OpCheckLOSeparationResults x;
        r.OpCheckLOSeparation(1, 1, x);
    },
    [](CRadar& r) { r.WaitBusy(0); },
    [](CRadar& r) { r.Home(); },
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    new QCoreApplication(*argc, *argv);
    RadarWidgetLink::SetMaker([](CRadar&, RadarWidgetClient&) -> std::unique_ptr<RadarWidgetHooks> {
        return std::make_unique<VideoShown>();
    });
    bench = new Bench;
    FuzzRequire(RadarWidgetLink::Hooks(bench->radar) != nullptr, "the stand-in windows are made");
    Connect();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    if (!bench->radar.IsConnected())
        Connect();
    bench->instrument.answer =
        QByteArray(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));
    kCalls[data[0] % std::size(kCalls)](bench->radar);
    return 0;
}
