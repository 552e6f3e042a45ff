#pragma once
// The driver's inside: one TCP connection to the instrument, one waiting call at a time.
//
// A call sends its request and runs a nested event loop until its reply, its time limit, a Stop, a
// disconnect or a lost connection ends it, so windows stay alive meanwhile. Replies are matched by
// id; replies to calls that already ended (timed out or stopped) are dropped quietly.
//
// The owner may be destroyed while one of its calls waits (a window closed meanwhile) or from
// inside one of its callbacks. Its inside then outlives it: the waiting call fails, nothing reaches
// the owner any more, and the inside is deleted once no frame of it is left on the stack.

#include "RadarRequest.h"
#include "RadarWidgetLink.h"
#include "radlink/Radar.h"

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <memory>
#include <set>

class QEventLoop;
class QTcpSocket;

class CRadar::Impl : public QObject, public RadarWidgetClient {
    Q_OBJECT
public:
    static constexpr int kProtocolVersion = 1;
    static constexpr qsizetype kMaxLineBytes = 8 * 1024 * 1024; // a video frame is far smaller

    explicit Impl(CRadar& owner);
    ~Impl() override;

    // Marks a frame that may wait or call the owner back: while one is on the stack a destroyed
    // owner leaves this object to be deleted after the last such frame has ended.
    class ActiveScope {
    public:
        explicit ActiveScope(Impl& impl) : impl(impl) { impl.BeginUse(); }
        ~ActiveScope() { impl.EndUse(); }
        ActiveScope(const ActiveScope&) = delete;
        ActiveScope& operator=(const ActiveScope&) = delete;

    private:
        Impl& impl;
    };
    bool InUse() const { return activeFrames > 0; }
    // The owner is being destroyed while this object is in use: fails the waiting call, closes
    // the connection dialog, drops the connection and the windows without a word to the owner.
    void Orphan();
    bool ownerGone = false;

    // One request and its reply. False with `lastError` set when the call fails for any reason.
    bool Call(const QString& op, RadarParams params, QJsonObject& reply, bool measuring,
              double extraSeconds = 0.0);
    // Sends a request whose reply nobody waits for.
    void SendForget(const QString& op, RadarParams params = {});
    bool Fail(const QString& why) override; // sets lastError, returns false

    bool Connect(const QString& host, int port);
    void Disconnect();
    bool Stop();
    bool BusyCheck() override; // false (and lastError) while a call waits

    // A measurement call: fills `measurement` from the reply.
    bool Measure(const QString& op, RadarParams params, CRadarMeasurement& measurement);

    // The driver's windows, made on first need when the program has them; else null.
    RadarWidgetHooks* Widgets();
    void UpdateStatus(); // the windows follow the connection, aim and busy state

    // What the windows ask of the client.
    RadarClientState State() const override;
    bool StartVideoStream() override;
    void StopVideoStream() override;
    void BeginUse() override { ++activeFrames; }
    void EndUse() override;
    bool DriverGone() const override { return ownerGone; }

    CRadar& owner;
    int hardwareClass = CRadar::kRV9;
    QString host;
    int port = 0;
    bool connected = false;
    QString serial, model;
    QString lastError;
    bool lastCallUnanswered = false; // the last call ran out of its time limit
    double aimLimit = 10.0, measureLimit = 120.0;
    Vector aim;
    QString busyOp; // the instrument's own busy state, from its events

private:
    struct Pending {
        qint64 id = 0;
        QString op;
        bool done = false, ok = false;
        QJsonObject reply;
        QString error;
        QEventLoop* loop = nullptr;
    };

    void Resolve(Pending& p, bool ok, const QString& error, const QJsonObject& reply = {});
    void OnReadyRead();
    void OnSocketLost(const QString& why);
    void EndConnection(const QString& reason);
    void HandleLine(const QByteArray& line);
    void HandleEvent(const QJsonObject& event);
    void HandleReply(const QJsonObject& reply);
    void DropSocket();
    void WriteLine(const QByteArray& line);

    int activeFrames = 0;
    bool announced = false; // OnRadarConnected was called for the open connection
    QTcpSocket* socket = nullptr;
    quint64 socketGeneration = 0;
    QByteArray buffer;
    bool skipping = false;
    qint64 nextId = 1;
    Pending* pending = nullptr;
    std::set<qint64> abandoned; // ids of requests whose replies are no longer wanted
    std::unique_ptr<RadarWidgetHooks> widgets;
};
