/*
 * Sends the simulator one JSON object per line and waits for the answering line, while the event
 * loop keeps turning between looks at the socket. Call carries the requests: it has
 * EnsureConnected reuse or reopen the connection, then picks the reply out of the incoming lines
 * by its id. The named requests build the parameters, pass them to Call and read what they need
 * from the reply. They share one socket, one receive buffer and one id counter, so a connection
 * lost in one request is opened again by the next.
 */
#include "SimControl.h"

#include "zel/ZelRuntime.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>

bool SimControl::EnsureConnected(QString& reason) {
    if (socket.state() == QAbstractSocket::ConnectedState)
        return true;
    // A half-open attempt is dropped and so are bytes from a broken connection, which would
    // otherwise be glued to the front of the first new line.
    socket.abort();
    buffer.clear();
    socket.connectToHost(host, port);
    // Waiting with the event loop running: a simulator in this process accepts only then.
    const QDeadlineTimer deadline(5000);
    while (socket.state() != QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        // The socket leaves this state as soon as connecting starts, so meeting it here means the
        // attempt has failed and waiting longer is pointless.
        if (socket.state() == QAbstractSocket::UnconnectedState)
            break;
        WaitForMessages(20);
    }
    if (socket.state() != QAbstractSocket::ConnectedState) {
        reason = QStringLiteral("no instrument answers at %1 (%2)").arg(Address(), socket.errorString());
        socket.abort();
        return false;
    }
    return true;
}

bool SimControl::Call(const QString& op, const QJsonObject& parameters, QJsonObject& reply, QString& reason,
                      double timeoutSeconds) {
    if (!EnsureConnected(reason))
        return false;
    QJsonObject request = parameters;
    // A fresh id per request keeps a late answer apart: if request 7 timed out, its reply arriving
    // during request 8 is skipped.
    const int id = nextId++;
    request[QStringLiteral("id")] = id;
    request[QStringLiteral("op")] = op;
    socket.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
    const QDeadlineTimer deadline(static_cast<qint64>(timeoutSeconds * 1000));
    while (!deadline.hasExpired()) {
        buffer += socket.readAll();
        qsizetype end;
        // One read may bring half a line or several lines; an unfinished line stays in the buffer
        // until its end arrives.
        while ((end = buffer.indexOf('\n')) >= 0) {
            const QJsonObject message = QJsonDocument::fromJson(buffer.left(end)).object();
            buffer.remove(0, end + 1);
            // A message without an id reads as -1, which matches no request because ids count up
            // from 1.
            if (message.contains(QStringLiteral("event")) ||
                message.value(QStringLiteral("id")).toInt(-1) != id)
                continue; // events (position, frames) and stale replies
            reply = message;
            if (message.value(QStringLiteral("ok")).toBool())
                return true;
            reason =
                QStringLiteral("%1 refused: %2").arg(op, message.value(QStringLiteral("reason")).toString());
            return false;
        }
        // Looked at after the buffer is emptied, so an answer received just before the connection
        // closed still counts.
        if (socket.state() != QAbstractSocket::ConnectedState) {
            reason =
                QStringLiteral("the instrument at %1 closed the connection during %2").arg(Address(), op);
            return false;
        }
        WaitForMessages(20);
    }
    reason = QStringLiteral("no answer to %1 from %2 within %3 s").arg(op, Address()).arg(timeoutSeconds);
    return false;
}

bool SimControl::Check(QString& reason) {
    QJsonObject reply;
    if (!Call(QStringLiteral("sim.Truth"), {}, reply, reason, 10.0))
        return false;
    if (!reply.value(QStringLiteral("balls")).isArray()) {
        reason =
            QStringLiteral("the instrument at %1 answers sim.Truth without its tooling balls").arg(Address());
        return false;
    }
    return true;
}

bool SimControl::InjectFault(const QJsonObject& fault, QString& reason) {
    QJsonObject reply;
    return Call(QStringLiteral("sim.InjectFault"), {{QStringLiteral("fault"), fault}}, reply, reason);
}

bool SimControl::SetPartPresent(bool present, QString& reason) {
    QJsonObject reply;
    return Call(QStringLiteral("sim.SetPartPresent"), {{QStringLiteral("present"), present}}, reply, reason);
}

bool SimControl::MoveInstrument(const QJsonObject& transform, QString& reason) {
    QJsonObject reply;
    return Call(QStringLiteral("sim.MoveInstrument"), {{QStringLiteral("transform"), transform}}, reply,
                reason);
}

bool SimControl::BallReading(const QString& ball, Vector& reading, QString& reason) {
    QJsonObject reply;
    if (!Call(QStringLiteral("sim.Truth"), {}, reply, reason))
        return false;
    // The name must match exactly; `reading` keeps its old value when no ball matches.
    for (const QJsonValue& value : reply.value(QStringLiteral("balls")).toArray()) {
        const QJsonObject b = value.toObject();
        if (b.value(QStringLiteral("name")).toString() != ball)
            continue;
        const QJsonArray r = b.value(QStringLiteral("reading")).toArray();
        reading = Vector(r.at(0).toDouble(), r.at(1).toDouble(), r.at(2).toDouble());
        return true;
    }
    reason = QStringLiteral("the simulator has no tooling ball %1").arg(ball);
    return false;
}
