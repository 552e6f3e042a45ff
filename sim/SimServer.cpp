/*
 * Serves one simulated instrument to any number of TCP clients as JSON objects, one per line. A
 * request passes from OnReadyRead through HandleLine to HandleRequest, which has the instrument
 * compute the outcome at once. An untimed outcome is answered straight away; a timed one waits in
 * `running` until its timer calls Finish, so the delay of the reply stands for the measuring time.
 * All clients share that single slot: while it is filled most other operations are refused, and
 * busy and available events tell everyone of the change. Two further timers send the aim and the
 * camera picture to the clients.
 */
#include "SimServer.h"

#include "zel/ZelJson.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>
#include <cmath>

namespace {
// Operations answered at once even while another operation keeps the instrument busy.
bool AllowedWhileBusy(const QString& op) {
    return op == "GetPosition" || op == "GetFocusLimits" || op == "WaitBusy" || op == "StartVideo" ||
           op == "StopVideo" || op == "GetRadarConnectionInfo" || op.startsWith("sim.");
}
} // namespace

// The scene is kept in `builtFrom` as well, so that Reset can build a fresh instrument from it.
// The timers run for the server's whole life, ten aims and four frames a second.
SimServer::SimServer(const SimScene& scene, QObject* parent)
    : QObject(parent), builtFrom(scene), instrument(std::make_unique<SimInstrument>(scene)) {
    connect(&server, &QTcpServer::newConnection, this, &SimServer::OnNewConnection);
    connect(&positionTimer, &QTimer::timeout, this, &SimServer::PositionTick);
    connect(&frameTimer, &QTimer::timeout, this, &SimServer::FrameTick);
    positionTimer.start(100);
    frameTimer.start(250);
}

SimServer::~SimServer() {
    running.reset();
    waiters.clear();
    for (auto& [socket, session] : sessions) {
        // Disconnected first because abort emits `disconnected`, which would call RemoveSession
        // and erase from the map this loop is walking.
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    sessions.clear();
}

// Returns to the starting scene while clients stay connected and keep their video setting. The
// running operation and the waiters are dropped first, without a reply, since they belong to the
// instrument being replaced.
void SimServer::Reset() {
    running.reset();
    waiters.clear();
    instrument = std::make_unique<SimInstrument>(builtFrom);
}

bool SimServer::Listen(const QHostAddress& address, quint16 port, QString& error) {
    if (!server.listen(address, port)) {
        error =
            QString("cannot listen on %1:%2: %3").arg(address.toString()).arg(port).arg(server.errorString());
        return false;
    }
    return true;
}

void SimServer::OnNewConnection() {
    // One signal can stand for several pending connections, so the queue is emptied each time.
    while (QTcpSocket* socket = server.nextPendingConnection()) {
        Session& s = sessions[socket];
        s.socket = socket;
        // Small messages in quick succession (event, then reply) must not wait for delayed acks.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { RemoveSession(socket); });
        const SimScene& scene = instrument->Scene();
        Send(socket, {{"event", "hello"},
                      {"protocol", kProtocolVersion},
                      {"serial", scene.serial},
                      {"model", scene.model}});
    }
}

// Can be reached twice for one socket, through its `disconnected` signal and directly from
// HandleRequest; the second call finds no session and returns.
void SimServer::RemoveSession(QTcpSocket* socket) {
    const auto it = sessions.find(socket);
    if (it == sessions.end())
        return;
    // Erased before Finish, so that its broadcast no longer includes this socket.
    sessions.erase(it);
    // An operation of a dropped connection ends with it: nobody is left to hear its reply.
    if (running && running->socket == socket)
        Finish(true);
    // Destroying a waiter also destroys its timer, so no timeout comes later for a client that has
    // gone.
    std::erase_if(waiters,
                  [socket](const std::unique_ptr<Waiter>& w) { return w->socket == socket || !w->socket; });
    socket->disconnect(this);
    // Deleted later because this may be running inside one of the socket's own signals.
    socket->deleteLater();
}

// Collects bytes until a newline, since TCP may split a request or join several, and handles every
// complete line in order.
void SimServer::OnReadyRead(QTcpSocket* socket) {
    auto it = sessions.find(socket);
    if (it == sessions.end())
        return;
    it->second.buffer.append(socket->readAll());
    for (;;) {
        it = sessions.find(socket); // a request may have dropped this connection
        if (it == sessions.end())
            return;
        Session& s = it->second;
        const qsizetype end = s.buffer.indexOf('\n');
        if (end < 0) {
            // An over-long line is reported once, while still incomplete. From then on its bytes
            // are thrown away as they come, so the buffer does not grow with it.
            if (!s.skipping && s.buffer.size() > kMaxLineBytes) {
                Send(socket, {{"id", QJsonValue()},
                              {"ok", false},
                              {"reason", QString("request longer than %1 bytes").arg(kMaxLineBytes)}});
                s.skipping = true;
            }
            if (s.skipping)
                s.buffer.clear();
            return;
        }
        QByteArray line = s.buffer.left(end);
        s.buffer.remove(0, end + 1);
        // This newline ends the over-long line: its tail is dropped and the next line is read as
        // usual.
        if (s.skipping) {
            s.skipping = false;
            continue;
        }
        // A long line that arrives together with its newline never passes the check above, so it
        // is measured here too.
        if (line.size() > kMaxLineBytes) {
            Send(socket, {{"id", QJsonValue()},
                          {"ok", false},
                          {"reason", QString("request longer than %1 bytes").arg(kMaxLineBytes)}});
            continue;
        }
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        HandleLine(s, line);
    }
}

// Checks the envelope of a request. Replies carry a null id until the id has proved usable, as
// there is none to echo before that.
void SimServer::HandleLine(Session& session, const QByteArray& line) {
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(line, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        const QString why =
            parseError.error != QJsonParseError::NoError ? parseError.errorString() : "not an object";
        Send(session.socket, {{"id", QJsonValue()}, {"ok", false}, {"reason", "malformed request: " + why}});
        return;
    }
    QJsonObject request = doc.object();
    const QJsonValue id = request.value("id");
    double idNumber = 0;
    // The limit lies below 2^53, up to which a double holds every whole number exactly, so the id
    // is echoed as it was sent.
    if (!ZelJson::ReadNumber(id, idNumber) || idNumber != std::floor(idNumber) ||
        std::fabs(idNumber) > 9e15) {
        Send(session.socket,
             {{"id", QJsonValue()}, {"ok", false}, {"reason", "request needs a whole-number \"id\""}});
        return;
    }
    if (!request.value("op").isString()) {
        Send(session.socket, {{"id", id}, {"ok", false}, {"reason", "request needs an \"op\" text"}});
        return;
    }
    const QString op = request.value("op").toString();
    // Only the operation's own parameters go on; SimInjectFault, for one, may read the whole
    // object as a fault description.
    request.remove("id");
    request.remove("op");
    HandleRequest(session, id, op, request);
}

// The order of the tests decides the answer: Stop and the video switches work at any time, and an
// unknown operation is named as such even while the instrument is busy.
void SimServer::HandleRequest(Session& session, const QJsonValue& id, const QString& op,
                              const QJsonObject& params) {
    // Copied because RemoveSession destroys `session`, while the socket is still needed.
    QTcpSocket* socket = session.socket;
    if (op == "Stop") {
        HandleStop(session, id);
        return;
    }
    if (op == "StartVideo" || op == "StopVideo") {
        session.video = op == "StartVideo";
        Send(socket, {{"id", id}, {"ok", true}});
        return;
    }
    if (op == "GetRadarConnectionInfo") {
        Send(socket, {{"id", id},
                      {"ok", true},
                      {"host", socket->localAddress().toString()},
                      {"port", socket->localPort()}});
        return;
    }
    if (!SimInstrument::IsKnownOperation(op)) {
        Send(socket, {{"id", id}, {"ok", false}, {"reason", QString("unknown operation \"%1\"").arg(op)}});
        return;
    }
    if (running && !AllowedWhileBusy(op)) {
        Send(socket,
             {{"id", id}, {"ok", false}, {"reason", QString("instrument busy with %1").arg(running->op)}});
        return;
    }
    SimOutcome outcome = instrument->Execute(op, params);
    // The connection is cut without a reply. `session` is gone after this, so nothing below may
    // run.
    if (outcome.drop) {
        socket->abort();
        RemoveSession(socket);
        return;
    }
    // Only a wait that has something to wait for is parked; with nothing running, WaitBusy falls
    // through to the ordinary reply.
    if (op == "WaitBusy" && outcome.ok && running && !outcome.stall) {
        auto w = std::make_unique<Waiter>();
        w->socket = socket;
        w->id = id;
        w->timer.reset(new QTimer);
        w->timer->setSingleShot(true);
        // The timeout finds its waiter by this pointer, which holds good because the timer belongs
        // to the waiter and goes with it.
        Waiter* raw = w.get();
        const double seconds = params.value("seconds").toDouble();
        const QString busyOp = running->op;
        connect(w->timer.get(), &QTimer::timeout, this, [this, raw, busyOp, seconds] {
            Send(raw->socket,
                 {{"id", raw->id},
                  {"ok", false},
                  {"reason", QString("still busy with %1 after %2 s").arg(busyOp).arg(seconds)}});
            std::erase_if(waiters, [raw](const std::unique_ptr<Waiter>& x) { return x.get() == raw; });
        });
        // A limit on waiting, not a measuring time: real seconds whatever the time scale.
        w->timer->start(static_cast<int>(std::min(seconds * 1000.0, 2e9)));
        waiters.push_back(std::move(w));
        return;
    }
    if (!outcome.timed && !outcome.stall) {
        Reply(socket, id, outcome);
        instrument->Delivered(outcome);
        // Every client hears of new limits, not just the one that set them, and that one gets its
        // reply first.
        if (op == "SetFocusLimits" && outcome.ok)
            Broadcast(
                {{"event", "focusLimits"}, {"min", instrument->FocusMin()}, {"max", instrument->FocusMax()}});
        return;
    }
    running.emplace();
    running->socket = socket;
    running->id = id;
    running->op = op;
    running->outcome = outcome;
    Broadcast({{"event", "busy"}, {"op", op}});
    // A stalled operation gets no timer: it holds the instrument until a Stop, a Reset or the loss
    // of its connection.
    if (!outcome.stall) {
        running->timer.reset(new QTimer);
        running->timer->setSingleShot(true);
        connect(running->timer.get(), &QTimer::timeout, this, [this] { Finish(false); });
        // With a time scale of 0.5 a 3 s operation takes 1500 ms, and with 0 it ends as soon as
        // the event loop runs again; a real-time outcome ignores the scale.
        const double scale = outcome.realTime ? 1.0 : instrument->TimeScale();
        running->timer->start(static_cast<int>(std::min(outcome.seconds * scale * 1000.0, 2e9)));
    }
}

// Any client may stop the running operation, whoever started it. The name is copied first because
// Finish empties `running`, and Stop's own reply comes after the events; "stopped" is null when
// nothing was running.
void SimServer::HandleStop(Session& session, const QJsonValue& id) {
    const QString stopped = running ? running->op : QString();
    if (running)
        Finish(true, "stopped");
    Send(session.socket,
         {{"id", id}, {"ok", true}, {"stopped", stopped.isEmpty() ? QJsonValue() : QJsonValue(stopped)}});
}

// The common end of a running operation, by its timer or by force. A forced end without a reason,
// as for a lost connection, sends no reply.
void SimServer::Finish(bool stopped, const QString& reason) {
    if (!running)
        return;
    // Taken out of the slot before anything is sent, so that code reached from here already finds
    // the instrument idle.
    Running r = std::move(*running);
    running.reset();
    if (stopped) {
        if (r.socket && !reason.isEmpty())
            Send(r.socket, {{"id", r.id}, {"ok", false}, {"reason", QString("%1 %2").arg(r.op, reason)}});
    } else {
        if (r.socket)
            Reply(r.socket, r.id, r.outcome);
        // Told only of operations that ran their full time; a stopped one has no effect through
        // this call.
        instrument->Delivered(r.outcome);
    }
    Broadcast({{"event", "available"}});
    ReleaseWaiters();
}

void SimServer::ReleaseWaiters() {
    std::vector<std::unique_ptr<Waiter>> done;
    // Swapped out so the member list is empty while replies go out. The waiters and their timers
    // end with this function, so none can also report a timeout.
    done.swap(waiters);
    for (auto& w : done)
        if (w->socket)
            Send(w->socket, {{"id", w->id}, {"ok", true}, {"busy", false}});
}

void SimServer::Send(QTcpSocket* socket, const QJsonObject& message) {
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return;
    // Compact JSON escapes newlines inside texts, so the one added here is the only one and marks
    // the end of the message.
    socket->write(QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n');
}

void SimServer::Reply(QTcpSocket* socket, const QJsonValue& id, const SimOutcome& outcome) {
    QJsonObject reply = outcome.fields;
    // Set after the outcome's fields, so these keys win over any field of the same name.
    reply["id"] = id;
    reply["ok"] = outcome.ok;
    if (!outcome.ok)
        reply["reason"] = outcome.reason;
    Send(socket, reply);
}

// Encodes the event once for all clients. Only droppable events are withheld from a client with a
// large backlog; busy, available and the like are queued regardless, as a client that missed one
// would have the wrong state.
void SimServer::Broadcast(const QJsonObject& event, bool droppable) {
    const QByteArray bytes = QJsonDocument(event).toJson(QJsonDocument::Compact) + '\n';
    for (auto& [socket, session] : sessions)
        if (socket->state() == QAbstractSocket::ConnectedState &&
            !(droppable && socket->bytesToWrite() > kMaxBacklogBytes)) // a client that stopped reading
            socket->write(bytes);
}

void SimServer::PositionTick() {
    if (sessions.empty())
        return;
    const Vector aim = instrument->Aim();
    Broadcast({{"event", "position"}, {"reading", QJsonArray{aim.x, aim.y, aim.z}}}, true);
    // Every tenth tick of 100 ms, so once a second; ticks without clients are not counted.
    if (++tickCount % 10 == 0)
        Broadcast({{"event", "snr"}, {"value", instrument->Snr()}}, true);
}

// Draws and encodes one picture for all viewers, and none at all while nobody has video on.
void SimServer::FrameTick() {
    bool anyVideo = false;
    for (auto& [socket, session] : sessions)
        anyVideo = anyVideo || session.video;
    if (!anyVideo)
        return;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    instrument->RenderFrame(frameWidth, frameHeight).save(&buffer, "PNG");
    const QJsonObject frame{{"event", "frame"},
                            {"width", frameWidth},
                            {"height", frameHeight},
                            {"fov", SimInstrument::kCameraFovDeg},
                            {"png", QString::fromLatin1(png.toBase64())}};
    const QByteArray bytes = QJsonDocument(frame).toJson(QJsonDocument::Compact) + '\n';
    for (auto& [socket, session] : sessions)
        if (session.video && socket->state() == QAbstractSocket::ConnectedState &&
            socket->bytesToWrite() <
                kMaxBacklogBytes) // a slow reader skips frames rather than piling them up
            socket->write(bytes);
}
