#pragma once
// A loopback port that refuses every connection for as long as this object lives: bound, never
// listening, and held, so no other test or program is given the port meanwhile (a port that was
// only closed may be handed out again at once).

#include <QHostAddress>
#include <QTcpSocket>

class RefusingPort {
public:
    RefusingPort() { bound = socket.bind(QHostAddress::LocalHost, 0, QAbstractSocket::DontShareAddress); }
    bool IsBound() const { return bound; }
    quint16 Port() const { return socket.localPort(); }

private:
    QTcpSocket socket;
    bool bound = false;
};
