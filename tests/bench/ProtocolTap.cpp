/*
 * Accepts each driver connection on a loopback port, opens a matching one to the simulator and
 * copies bytes both ways. On the way to the simulator the bytes are also cut into newline-ended
 * JSON requests, which are recorded and handed to the callback before being written on. Closing
 * either side closes the other, and the upstream socket is deleted with its client.
 */
#include "ProtocolTap.h"

#include <QJsonDocument>
#include <QTcpSocket>
#include <memory>

ProtocolTap::ProtocolTap(const QHostAddress& target_, quint16 targetPort_)
    : target(target_), targetPort(targetPort_) {
    server.listen(QHostAddress::LocalHost, 0);
    connect(&server, &QTcpServer::newConnection, this, &ProtocolTap::OnNewConnection);
}

QList<QJsonObject> ProtocolTap::Requests(const QString& op) const {
    QList<QJsonObject> found;
    for (const QJsonObject& r : requests)
        if (r.value("op").toString() == op)
            found.append(r);
    return found;
}

void ProtocolTap::Inspect(QByteArray& pending, const QByteArray& data) {
    pending.append(data);
    // An unfinished line stays in `pending` for the next read, so a request split over two reads
    // is still recorded once.
    for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
        const QJsonObject request = QJsonDocument::fromJson(pending.left(end)).object();
        pending.remove(0, end + 1);
        if (request.contains("op")) {
            requests.append(request);
            if (onRequest)
                onRequest(request);
        }
    }
}

void ProtocolTap::OnNewConnection() {
    while (QTcpSocket* client = server.nextPendingConnection()) {
        auto* upstream = new QTcpSocket(client);
        // Kept per connection, so half a line from one client can't join another's.
        auto pending = std::make_shared<QByteArray>();
        // Writes made before the upstream connection is up are buffered by the socket.
        upstream->connectToHost(target, targetPort);
        connect(client, &QTcpSocket::readyRead, this, [this, client, upstream, pending] {
            const QByteArray data = client->readAll();
            Inspect(*pending, data);
            upstream->write(data);
        });
        connect(upstream, &QTcpSocket::readyRead, client,
                [client, upstream] { client->write(upstream->readAll()); });
        connect(client, &QTcpSocket::disconnected, upstream, [upstream] { upstream->disconnectFromHost(); });
        connect(upstream, &QTcpSocket::disconnected, client, [client] { client->disconnectFromHost(); });
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    }
}
