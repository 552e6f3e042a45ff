#pragma once
// The simulator's TCP server: newline-delimited JSON (sim/PROTOCOL.md) on one or more connections
// that share one instrument. Operations that take instrument time run one at a time; Stop ends the
// running one, which then fails. Events (position 10 times a second, snr once a second, busy,
// available, focusLimits, video frames) go to every connection (frames only where video is on).

#include "SimInstrument.h"

#include <QHostAddress>
#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTimer>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QTcpSocket;

class SimServer : public QObject {
    Q_OBJECT
public:
    static constexpr int kProtocolVersion = 1;
    static constexpr qsizetype kMaxLineBytes = 1024 * 1024; // longer requests are refused unread
    static constexpr qint64 kMaxBacklogBytes = 4 * 1024 * 1024;

    explicit SimServer(const SimScene& scene, QObject* parent = nullptr);
    ~SimServer() override;

    bool Listen(const QHostAddress& address, quint16 port, QString& error);
    quint16 Port() const { return server.serverPort(); }
    QHostAddress Address() const { return server.serverAddress(); }
    SimInstrument& Instrument() { return *instrument; }
    // The instrument as it was built from the scene (faults, aim, time scale, part and noise
    // sequence as new); an operation in progress and its waiters end without a reply. Connections
    // stay open. Lets one server answer input after input as a fresh one would.
    void Reset();
    int ConnectionCount() const { return static_cast<int>(sessions.size()); }
    // Video frame size (tests make it small).
    void SetFrameSize(int width, int height) { frameWidth = width, frameHeight = height; }

private:
    struct Session {
        QTcpSocket* socket = nullptr;
        QByteArray buffer;
        bool skipping = false; // inside an over-long line: drop bytes up to its end
        bool video = false;
    };
    // Timers may end inside their own timeout signal, so they are released with deleteLater.
    struct TimerRelease {
        void operator()(QTimer* t) const {
            t->stop();
            t->disconnect();
            t->deleteLater();
        }
    };
    using TimerPtr = std::unique_ptr<QTimer, TimerRelease>;
    struct Running {
        QPointer<QTcpSocket> socket;
        QJsonValue id;
        QString op;
        SimOutcome outcome;
        TimerPtr timer; // null while stalled
    };
    struct Waiter {
        QPointer<QTcpSocket> socket;
        QJsonValue id;
        TimerPtr timer;
    };

    void OnNewConnection();
    void OnReadyRead(QTcpSocket* socket);
    void RemoveSession(QTcpSocket* socket);
    void HandleLine(Session& session, const QByteArray& line);
    void HandleRequest(Session& session, const QJsonValue& id, const QString& op, const QJsonObject& params);
    void HandleStop(Session& session, const QJsonValue& id);
    void Finish(bool stopped, const QString& reason = QString());
    void ReleaseWaiters();
    void Send(QTcpSocket* socket, const QJsonObject& message);
    void Reply(QTcpSocket* socket, const QJsonValue& id, const SimOutcome& outcome);
    // `droppable` events are skipped for a client that has fallen far behind in reading.
    void Broadcast(const QJsonObject& event, bool droppable = false);
    void PositionTick();
    void FrameTick();

    const SimScene builtFrom;
    std::unique_ptr<SimInstrument> instrument;
    QTcpServer server;
    std::map<QTcpSocket*, Session> sessions;
    std::optional<Running> running;
    std::vector<std::unique_ptr<Waiter>> waiters;
    QTimer positionTimer, frameTimer;
    int tickCount = 0;
    int frameWidth = 320, frameHeight = 240;
};
