// The simulator's request parsing: the fuzzer's bytes arrive as one client's stream at the
// simulator on the demo scene over loopback, followed by one request of our own whose reply marks
// the end of the input. One server and one connection serve the whole run (a new pair per input
// costs more than the requests); the instrument is reset before every input so that each input
// meets a fresh one, and a connection that an input closed is opened again.
#include "FuzzSupport.h"
#include "SimDemo.h"
#include "SimServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>

namespace {

struct Bench {
    // No instrument delays, and few shots per ball fit: what is fuzzed here is the reading of
    // requests and what each one does, which a thousand-shot fit would only slow down.
    SimServer server{[] {
        SimScene scene = SimDemo::BuildScene();
        scene.timeScale = 0;
        scene.ballShots = 16;
        return scene;
    }()};
    QTcpSocket client;
    qint64 inputs = 0;
};
Bench* bench = nullptr;

// Lets events run until `done` holds, the connection ends or a generous limit passes (a request
// that takes that long is a hang, which libFuzzer reports long before).
template <class Done> void RunUntil(Done done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && bench->client.state() != QAbstractSocket::UnconnectedState && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
}

void Connect() {
    bench->client.abort();
    bench->client.connectToHost(QHostAddress::LocalHost, bench->server.Port());
    RunUntil([] { return bench->client.bytesAvailable() > 0; }); // the greeting came
    FuzzRequire(bench->client.state() == QAbstractSocket::ConnectedState,
                "the simulator accepts a connection");
    bench->client.readAll();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    new QCoreApplication(*argc, *argv);
    bench = new Bench;
    bench->server.SetFrameSize(16, 12);
    QString error;
    FuzzRequire(bench->server.Listen(QHostAddress::LocalHost, 0, error), "the simulator listens on loopback");
    Connect();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bench->server.Reset();
    if (bench->client.state() != QAbstractSocket::ConnectedState)
        Connect();
    // Beyond any id an input is likely to use, and new for every input, so a late reply to an
    // earlier input cannot end this one.
    const QByteArray endId = QByteArray::number(8'000'000'000'000'000LL + ++bench->inputs);
    bench->client.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    bench->client.write("\n{\"id\":" + endId + ",\"op\":\"GetFocusLimits\"}\n");
    QByteArray received;
    RunUntil([&] {
        received += bench->client.readAll();
        return received.contains("\"id\":" + endId);
    });
    return 0;
}
