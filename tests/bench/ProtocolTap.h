#pragma once
// A loopback relay between the driver and the simulator that keeps every request the driver sends,
// so a test can tell which operations reached the instrument and with which parameters. Bytes pass
// through unchanged in both directions.

#include <QHostAddress>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <functional>

class QTcpSocket;

class ProtocolTap : public QObject {
    Q_OBJECT
public:
    ProtocolTap(const QHostAddress& target, quint16 targetPort);
    quint16 Port() const { return server.serverPort(); }

    // Requests seen so far, in order.
    QList<QJsonObject> requests;
    // Requests of one operation.
    QList<QJsonObject> Requests(const QString& op) const;
    // Called for every request as it passes.
    std::function<void(const QJsonObject&)> onRequest;

private:
    void OnNewConnection();
    void Inspect(QByteArray& pending, const QByteArray& data);

    QTcpServer server;
    QHostAddress target;
    quint16 targetPort;
};
