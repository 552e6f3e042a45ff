// The simulator's request parsing: the fuzzer's bytes arrive as one client's stream at a fresh
// simulator on the demo scene over loopback, followed by one request of our own whose reply
// marks the end of the input.
#include "FuzzSupport.h"
#include "SimDemo.h"
#include "SimServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>

namespace {
const QByteArray kEndId = "424242424";

SimScene& Scene() {
    static SimScene scene = [] {
        SimScene s = SimDemo::BuildScene();
        s.timeScale = 0;
        return s;
    }();
    return scene;
}

// Lets events run until `done` holds, the connection ends or a generous limit passes (a request
// that takes that long is a hang, which libFuzzer reports long before).
template <class Done> void RunUntil(QTcpSocket& client, Done done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && client.state() != QAbstractSocket::UnconnectedState && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    new QCoreApplication(*argc, *argv);
    Scene();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SimServer server(Scene());
    server.SetFrameSize(16, 12);
    QString error;
    FuzzRequire(server.Listen(QHostAddress::LocalHost, 0, error), "the simulator listens on loopback");
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, server.Port());
    RunUntil(client, [&] { return server.ConnectionCount() > 0; });
    client.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    client.write("\n{\"id\":" + kEndId + ",\"op\":\"GetFocusLimits\"}\n");
    QByteArray received;
    RunUntil(client, [&] {
        received += client.readAll();
        return received.contains("\"id\":" + kEndId);
    });
    return 0;
}
