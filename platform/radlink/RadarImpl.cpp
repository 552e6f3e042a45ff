/*
 * Talks to the instrument over TCP in lines of JSON. Call writes a request with a fresh id, points
 * pending at a record on its own stack and spins an event loop until Resolve finishes that record
 * by reply, timeout, stop or lost connection. Incoming bytes go from OnReadyRead through
 * HandleLine to HandleReply or HandleEvent. Only one call waits at a time, and ids nobody waits
 * for any more sit in abandoned so late replies are dropped quietly. Callbacks may destroy the
 * owner, so active frames are counted and the Impl outlives them.
 */
#include "RadarImpl.h"

#include "RadarJson.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QTimer>
#include <cmath>
#include <sys/socket.h>

Q_LOGGING_CATEGORY(lcRadlink, "radlink")

namespace {
// Calls that make the instrument measure get the longer time limit.
bool IsMeasuring(const QString& op) {
    // Matched by prefix, so a new request named Measure... or OpCheck... gets the long limit even
    // if its caller passes measuring as false.
    return op.startsWith("Measure") || op.startsWith("OpCheck") || op == "AutoFocus";
}
// Bounds the set of forgotten ids, which would otherwise grow with every request an instrument
// never answers.
constexpr size_t kMaxAbandoned = 1000;
} // namespace

CRadar::Impl::Impl(CRadar& owner) : owner(owner) {}

CRadar::Impl::~Impl() {
    if (pending)
        Resolve(*pending, false, "the driver is being destroyed");
    // The windows go first, while the rest of this object still stands, because their hooks were
    // made with a reference to it.
    widgets.reset();
    DropSocket();
}

// Counts down one frame. If the owner is destroyed inside a Call made by Connect, the count goes
// from 2 to 1 when Call ends and to 0 when Connect ends, and only then is deletion scheduled.
void CRadar::Impl::EndUse() {
    if (--activeFrames == 0 && ownerGone)
        deleteLater(); // never inside a frame of its own: a later pass of the event loop
}

void CRadar::Impl::Orphan() {
    // Set before anything else so that EndConnection and the unwinding Call no longer call back
    // into the destroyed owner.
    ownerGone = true;
    if (pending) {
        // Even a reply already in hand no longer counts: its caller's object is gone.
        pending->done = false;
        // Resolve ignores a finished record, which is why done was cleared first. A success is
        // thereby turned into a failure.
        Resolve(*pending, false, "the driver was destroyed while the call waited");
        if (connected && socket) {
            SendForget("Stop"); // the instrument may still be working for nobody
            socket->flush();
        }
    }
    if (widgets)
        widgets->DriverGone();
    // Has to come before EndConnection, which clears connected and would make SendForget do
    // nothing.
    StopVideoStream();
    EndConnection("the driver was destroyed");
}

// Returns false so that a caller can store the reason and leave in a single statement.
bool CRadar::Impl::Fail(const QString& why) {
    lastError = why;
    return false;
}

bool CRadar::Impl::BusyCheck() {
    if (pending)
        return Fail(QString("instrument busy with %1").arg(pending->op));
    return true;
}

void CRadar::Impl::WriteLine(const QByteArray& line) {
    if (!socket)
        return;
    // Straight to the system while nothing waits in the socket's own buffer: that way would arm and
    // disarm its write notifier, two turns of the event loop for every request. What the system
    // does not take at once, and every failure, goes the socket's way.
    qsizetype sent = 0;
    // Direct sending is allowed only with an empty socket buffer, otherwise this line would
    // overtake the bytes queued there.
    if (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() == 0) {
        // MSG_DONTWAIT keeps a full system buffer from blocking the thread, and MSG_NOSIGNAL turns
        // a closed connection into an error instead of a SIGPIPE.
        const ssize_t n = ::send(static_cast<int>(socket->socketDescriptor()), line.constData(),
                                 static_cast<size_t>(line.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        sent = n > 0 ? n : 0;
    }
    // If the system takes 100 of 120 bytes, the last 20 are queued here, and the next line follows
    // them through the socket. After an error sent is 0 and the whole line goes this way.
    if (sent < line.size())
        socket->write(line.constData() + sent, line.size() - sent);
}

// Sends a request without waiting, so it also works while a call is pending. Its id is abandoned
// from the start, and a reply to it is dropped. Does nothing without a connection.
void CRadar::Impl::SendForget(const QString& op, RadarParams params) {
    if (!connected)
        return;
    const qint64 id = nextId++;
    abandoned.insert(id);
    if (abandoned.size() > kMaxAbandoned)
        abandoned.erase(abandoned.begin());
    WriteLine(RadarRequestLine(id, op, params));
}

void CRadar::Impl::Resolve(Pending& p, bool ok, const QString& error, const QJsonObject& reply) {
    // The first outcome wins: a reply that arrives after a stop, or a timeout after a reply,
    // changes nothing.
    if (p.done)
        return;
    p.done = true;
    p.ok = ok;
    p.error = error;
    p.reply = reply;
    if (p.loop)
        p.loop->quit();
}

bool CRadar::Impl::Call(const QString& op, RadarParams params, QJsonObject& reply, bool measuring,
                        double extraSeconds) {
    // A refusal here leaves lastCallUnanswered alone and reply empty, and sends nothing.
    if (!BusyCheck())
        return false;
    lastCallUnanswered = false;
    if (!connected)
        return Fail("not connected to the instrument");
    ActiveScope active(*this);
    Pending p;
    p.id = nextId++;
    p.op = op;
    WriteLine(RadarRequestLine(p.id, op, params));

    // Either the caller's flag or the name of the request is enough for the long limit.
    const double limit = (measuring || IsMeasuring(op) ? measureLimit : aimLimit) + extraSeconds;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        Resolve(p, false, QString("no reply from the instrument to %1 within %2 s").arg(op).arg(limit));
    });
    // The timer takes an int of milliseconds. A wait of 1e7 s would be 1e10 ms and not fit, so it
    // is capped at 2e9 ms, about 23 days.
    timer.start(static_cast<int>(std::min(limit * 1000.0, 2e9)));
    p.loop = &loop;
    pending = &p;
    UpdateStatus();
    owner.OnRadarWaiting(op, limit);
    // The callback above may already have stopped the call or destroyed the owner. quit() has no
    // effect on a loop that is not running yet, and the timer's Resolve would return early on a
    // finished record, so exec() would never end.
    if (!p.done)
        loop.exec();
    // p and loop live on this stack frame, so the pointers to them are cleared before any further
    // callback can run.
    pending = nullptr;
    p.loop = nullptr;
    timer.stop();
    if (!ownerGone)
        owner.OnRadarWaiting(QString(), 0.0);
    // Set after the callback, because a call made from there resets the flag for itself.
    lastCallUnanswered = timedOut;
    if (timedOut && connected) {
        // The instrument may still be working on it: end that, and forget both replies.
        abandoned.insert(p.id);
        SendForget("Stop");
    }
    UpdateStatus();
    reply = p.reply; // a failed op check still carries its record
    if (!p.ok)
        return Fail(p.error);
    return true;
}

bool CRadar::Impl::Connect(const QString& hostIn, int portIn) {
    if (!BusyCheck())
        return false;
    if (hostIn.trimmed().isEmpty())
        return Fail("no instrument address given");
    if (portIn < 1 || portIn > 65535)
        return Fail(QString("port %1 is not between 1 and 65535").arg(portIn));
    ActiveScope active(*this);
    // Disconnecting can call OnRadarDisconnected, where the owner may be destroyed; hence the
    // check that follows.
    if (socket)
        Disconnect();
    if (ownerGone)
        return Fail("the driver was destroyed");

    socket = new QTcpSocket(this);
    // Each handler below remembers the number of its own socket, so a signal from a replaced one
    // is ignored.
    const quint64 generation = ++socketGeneration;
    buffer.clear();
    skipping = false;
    serial.clear();
    model.clear();
    connect(socket, &QTcpSocket::readyRead, this, [this, generation] {
        if (generation == socketGeneration)
            OnReadyRead();
    });
    connect(socket, &QTcpSocket::disconnected, this, [this, generation] {
        if (generation == socketGeneration)
            OnSocketLost("the instrument closed the connection");
    });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, generation] {
        if (generation == socketGeneration)
            OnSocketLost(socket->errorString());
    });

    // Wait for the greeting: it names the protocol and the instrument.
    Pending p;
    // This record has no request id, because the greeting is an event and not a reply. Other code
    // tests for the name "Connect" before it abandons an id.
    p.op = "Connect";
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, [&] {
        Resolve(p, false,
                QString("no greeting from %1:%2 within %3 s").arg(hostIn).arg(portIn).arg(aimLimit));
    });
    p.loop = &loop;
    pending = &p;
    timer.start(static_cast<int>(aimLimit * 1000));
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1); // requests are small and each is awaited
    socket->connectToHost(hostIn.trimmed(), static_cast<quint16>(portIn));
    if (!p.done)
        loop.exec();
    pending = nullptr;
    timer.stop();
    if (!p.ok) {
        DropSocket();
        return Fail(QString("cannot connect to %1:%2: %3").arg(hostIn).arg(portIn).arg(p.error));
    }
    // Must be set before the Initialize request, since Call refuses to send without a connection.
    connected = true;
    host = hostIn.trimmed();
    port = portIn;
    QJsonObject reply;
    if (!Call("Initialize", {{"hardwareClass", hardwareClass}}, reply, false)) {
        // Copied before Disconnect, whose cleanup runs further code that could store another
        // error. announced is still false, so the owner hears nothing of this connection.
        const QString why = lastError;
        Disconnect();
        return Fail(QString("the instrument at %1:%2 refused to start: %3").arg(hostIn).arg(portIn).arg(why));
    }
    UpdateStatus();
    // Set before the callback, so that a disconnect made inside it is reported to the owner.
    announced = true;
    owner.OnRadarConnected();
    return true;
}

void CRadar::Impl::DropSocket() {
    if (!socket)
        return;
    // Raised first, so that whatever abort() sets off is already stale.
    ++socketGeneration;
    socket->disconnect(this);
    socket->abort();
    // Deleted later because this often runs inside one of the socket's own signals.
    socket->deleteLater();
    socket = nullptr;
    buffer.clear();
    skipping = false;
}

void CRadar::Impl::Disconnect() {
    EndConnection("disconnected from the instrument");
}

void CRadar::Impl::OnSocketLost(const QString& why) {
    // A closed connection can raise both errorOccurred and disconnected. The first one drops the
    // socket, and the second finds nothing left to do.
    if (!socket)
        return;
    qCWarning(lcRadlink) << "connection to the instrument ended:" << why;
    // Before the connection is established the bare reason is passed on, since Connect puts it
    // into its own "cannot connect to" message.
    EndConnection(connected ? QString("connection to the instrument lost: %1").arg(why) : why);
}

// Fails the waiting call with `reason`, drops the socket and tells the owner once, only when it
// was told of the connection.
void CRadar::Impl::EndConnection(const QString& reason) {
    ActiveScope active(*this);
    // Decided before the flags are cleared. Clearing announced first keeps a nested call from
    // telling the owner twice.
    const bool tell = announced && !ownerGone;
    announced = false;
    connected = false;
    busyOp.clear();
    if (pending)
        Resolve(*pending, false, reason);
    if (widgets)
        widgets->ConnectionEnded();
    DropSocket();
    abandoned.clear();
    UpdateStatus();
    // Comes last, because the owner may reconnect or destroy itself in there and all state must be
    // settled by then.
    if (tell)
        owner.OnRadarDisconnected();
}

bool CRadar::Impl::Stop() {
    if (!connected)
        return Fail("not connected to the instrument");
    // Call would refuse a second request as busy, so this path sends the stop without waiting and
    // abandons the id of the stopped call. Its record is no timeout, so Call sends no second stop.
    if (pending) {
        // Sent at once; the waiting call fails now rather than when the instrument answers.
        SendForget("Stop");
        abandoned.insert(pending->id);
        Resolve(*pending, false, QString("%1 stopped").arg(pending->op));
        return true;
    }
    QJsonObject reply;
    return Call("Stop", {}, reply, false);
}

void CRadar::Impl::OnReadyRead() {
    ActiveScope active(*this); // events call the owner back
    const quint64 generation = socketGeneration;
    // TCP keeps no message borders. If "a\r\nb" arrives, "a" is handled now and "b" stays in the
    // buffer until its newline comes.
    buffer.append(socket->readAll());
    for (;;) {
        if (generation != socketGeneration || !socket)
            return; // a handler dropped or replaced the connection
        const qsizetype end = buffer.indexOf('\n');
        if (end < 0) {
            if (buffer.size() > kMaxLineBytes) {
                if (!skipping) {
                    qCWarning(lcRadlink) << "dropped a message longer than" << kMaxLineBytes << "bytes";
                    if (pending && pending->op != "Connect") {
                        abandoned.insert(pending->id);
                        Resolve(
                            *pending, false,
                            QString("the instrument sent a message longer than %1 bytes").arg(kMaxLineBytes));
                    }
                }
                // Set each time the limit is passed, but the warning and the failed call come only
                // once per long message. The rest of it is dropped up to its newline.
                skipping = true;
                buffer.clear();
            }
            return;
        }
        QByteArray line = buffer.left(end);
        // Taken out before the line is handled, because a handler can drop the connection and
        // clear the buffer.
        buffer.remove(0, end + 1);
        if (skipping) {
            skipping = false;
            continue;
        }
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.trimmed().isEmpty())
            HandleLine(line);
    }
}

void CRadar::Impl::HandleLine(const QByteArray& line) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        qCWarning(lcRadlink) << "dropped a malformed message from the instrument:" << line.left(200);
        // Nothing can be trusted about a call whose reply may have been this line.
        if (pending) {
            // The true reply may still follow, so its id is abandoned. The greeting has no id to
            // abandon.
            if (pending->op != "Connect")
                abandoned.insert(pending->id);
            Resolve(*pending, false,
                    QString("the instrument sent a malformed message during %1").arg(pending->op));
        }
        return;
    }
    const QJsonObject message = doc.object();
    // The event test comes first, so a message with both keys is treated as an event.
    if (message.contains("event"))
        HandleEvent(message);
    else if (message.contains("id"))
        HandleReply(message);
    else
        qCWarning(lcRadlink) << "dropped a message that is neither a reply nor an event:" << line.left(200);
}

void CRadar::Impl::HandleReply(const QJsonObject& reply) {
    const QJsonValue idValue = reply.value("id");
    if (idValue.isNull()) {
        // The instrument could not read a request at all: it can only have been the waiting one.
        const QString reason = reply.value("reason").toString("the instrument could not read the request");
        if (pending && pending->op != "Connect")
            Resolve(*pending, false, reason);
        else
            qCWarning(lcRadlink) << "instrument error without a request:" << reason;
        return;
    }
    const double d = idValue.toDouble(-1);
    // Ids count up from 1; one beyond any 64-bit number cannot be ours (nor converted to one).
    if (!idValue.isDouble() || d != std::floor(d) || d < 1 || d > 9e15) {
        qCWarning(lcRadlink) << "dropped a reply with an invalid id";
        return;
    }
    const qint64 id = static_cast<qint64>(d);
    // Checked before the waiting call. If call 7 timed out and its Stop went out as 8, late
    // replies to both end here without a warning while call 9 keeps waiting.
    if (abandoned.erase(id))
        return;
    if (!pending || pending->id != id) {
        qCWarning(lcRadlink) << "dropped a reply for unknown request" << id;
        return;
    }
    const QJsonValue ok = reply.value("ok");
    if (!ok.isBool()) {
        Resolve(*pending, false, QString("malformed reply to %1: no \"ok\"").arg(pending->op));
        return;
    }
    if (!ok.toBool()) {
        const QString reason = reply.value("reason").isString() ? reply.value("reason").toString()
                                                                : QString("%1 failed").arg(pending->op);
        // The whole reply is passed along with the failure, so the op checks can still read the
        // record in it.
        Resolve(*pending, false, reason.left(2000), reply);
        return;
    }
    Resolve(*pending, true, QString(), reply);
}

void CRadar::Impl::HandleEvent(const QJsonObject& e) {
    const QString name = e.value("event").toString();
    QString error;
    if (name == "hello") {
        if (!pending || pending->op != "Connect")
            return;
        if (e.value("protocol").toInt(-1) != kProtocolVersion || !e.value("protocol").isDouble()) {
            Resolve(*pending, false,
                    QString("the instrument speaks protocol %1, this driver %2")
                        .arg(e.value("protocol").toVariant().toString())
                        .arg(kProtocolVersion));
            return;
        }
        if (!e.value("serial").isString()) {
            Resolve(*pending, false, "the instrument's greeting has no serial number");
            return;
        }
        serial = e.value("serial").toString().left(200);
        model = e.value("model").toString().left(200);
        // Only ends the wait; connected is set by Connect after its loop has returned.
        Resolve(*pending, true, QString());
        return;
    }
    // Events that arrive in the same read as the greeting are dropped here, because Connect has
    // not yet continued.
    if (!connected)
        return;
    if (name == "position") {
        Vector reading;
        if (!RadarJson::ReadReading(e.value("reading"), reading)) {
            qCWarning(lcRadlink) << "dropped a position event without a reading";
            return;
        }
        // State and windows are brought up to date before the callback, so the owner sees the new
        // aim if it asks from there.
        aim = reading;
        UpdateStatus();
        owner.OnRadarPosition(reading);
    } else if (name == "busy") {
        busyOp = e.value("op").toString("?").left(100);
        UpdateStatus();
        owner.OnRadarBusy();
    } else if (name == "available") {
        busyOp.clear();
        UpdateStatus();
        owner.OnRadarAvailable();
    } else if (name == "snr") {
        double value = 0;
        if (!RadarJson::ReadNumber(e, "value", value, error)) {
            qCWarning(lcRadlink) << "dropped an snr event:" << error;
            return;
        }
        owner.OnRadarSNR(value);
    } else if (name == "focusLimits") {
        double mn = 0, mx = 0;
        if (!RadarJson::ReadNumber(e, "min", mn, error) || !RadarJson::ReadNumber(e, "max", mx, error)) {
            qCWarning(lcRadlink) << "dropped a focusLimits event:" << error;
            return;
        }
        owner.OnRadarFocusLimits(mn, mx);
    } else if (name == "frame") {
        // Uses the member and not Widgets(), so a frame never creates the windows, and without a
        // visible video the picture is not decoded.
        if (!widgets || !widgets->ShowsVideo())
            return;
        int width = 0, height = 0;
        double fov = 4.0; // the camera's usual field when the instrument does not say
        // fov may be absent but must be valid when present. The limits are checked before the
        // base64 text is decoded.
        if (!RadarJson::ReadInt(e, "width", width, error) ||
            !RadarJson::ReadInt(e, "height", height, error) ||
            (e.contains("fov") && !RadarJson::ReadNumber(e, "fov", fov, error)) || width < 1 || height < 1 ||
            width > 4096 || height > 4096 || !(fov > 0 && fov < 180) || !e.value("png").isString()) {
            qCWarning(lcRadlink) << "dropped a malformed video frame";
            return;
        }
        widgets->ShowFrame(QByteArray::fromBase64(e.value("png").toString().toLatin1()), width, height, fov);
    } else {
        qCWarning(lcRadlink) << "dropped an unknown event" << name.left(100);
    }
}

// ---- the driver's windows ----

RadarWidgetHooks* CRadar::Impl::Widgets() {
    // Created on first request, so a driver whose windows are never used makes none. Callers test
    // the result for null.
    if (!widgets)
        widgets = RadarWidgetLink::MakeHooks(owner, *this);
    return widgets.get();
}

void CRadar::Impl::UpdateStatus() {
    if (widgets)
        widgets->StateChanged();
}

RadarClientState CRadar::Impl::State() const {
    // A copy of the current state for display. waitingFor stays at its default when no call is
    // pending.
    RadarClientState state;
    state.connected = connected;
    state.host = host;
    state.port = port;
    state.model = model;
    state.serial = serial;
    state.aim = aim;
    if (pending)
        state.waitingFor = pending->op;
    state.instrumentBusy = busyOp;
    state.lastError = lastError;
    return state;
}

bool CRadar::Impl::StartVideoStream() {
    QJsonObject reply;
    // Waits for the instrument to agree, so it fails while another call is pending.
    return Call("StartVideo", {}, reply, false);
}

void CRadar::Impl::StopVideoStream() {
    // Sent without waiting, because it must also work from Orphan, where a call may still be
    // unwinding.
    SendForget("StopVideo");
}
