#pragma once
// The simulator on an ephemeral loopback port in a thread of its own, for the life of the object,
// so that none of its work counts as the station's (the station's CPU is its own thread's or
// process's).

#include "SimServer.h"

#include <QThread>
#include <future>

class SimThread : public QThread {
public:
    explicit SimThread(const SimScene& scene) : scene(scene) {
        start();
        serverPort = port.get_future().get();
    }
    ~SimThread() override {
        quit();
        wait();
    }
    quint16 Port() const { return serverPort; }

protected:
    void run() override {
        SimServer server(scene);
        server.SetFrameSize(32, 24);
        QString error;
        const bool ok = server.Listen(QHostAddress::LocalHost, 0, error);
        port.set_value(ok ? server.Port() : 0);
        if (ok)
            exec();
    }

private:
    SimScene scene;
    std::promise<quint16> port;
    quint16 serverPort = 0;
};
