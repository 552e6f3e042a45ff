#pragma once
// The simulator's control channel as the walkthrough uses it: one connection to the instrument,
// `sim.*` requests answered synchronously while the event loop keeps running (so a simulator
// serving in this very process answers too, and the station's windows stay alive).

#include "zel/ZelGeometry.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QTcpSocket>

class SimControl {
public:
    SimControl(const QString& host, quint16 port) : host(host), port(port) {}

    // Connects and asks for the simulator's truth: false, with the reason, when nothing answers
    // there or what answers is an instrument without the simulator's control operations.
    bool Check(QString& reason);

    // One request; false with the reason when the connection fails, the reply says not ok or
    // none comes within `timeoutSeconds` (real seconds).
    bool Call(const QString& op, const QJsonObject& parameters, QJsonObject& reply, QString& reason,
              double timeoutSeconds = 30.0);

    // Convenience requests; each false with the reason on failure.
    bool InjectFault(const QJsonObject& fault, QString& reason);
    bool SetPartPresent(bool present, QString& reason);
    bool MoveInstrument(const QJsonObject& transform, QString& reason);
    // Where the instrument truly sees a ball's centre (range, azimuth, elevation).
    bool BallReading(const QString& ball, Vector& reading, QString& reason);

    QString Address() const { return QStringLiteral("%1:%2").arg(host).arg(port); }

private:
    bool EnsureConnected(QString& reason);

    QString host;
    quint16 port;
    QTcpSocket socket;
    QByteArray buffer;
    int nextId = 1;
};
