#pragma once
// The station's one laser radar: the driver's CRadar with the aim shown live in the process
// window. The context owns it for the life of the program.

#include "radlink/Radar.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

class ActionWrapper;
class InstrumentWaitWindow;

class QueltRadar : public CRadar {
public:
    explicit QueltRadar(ActionWrapper& context);
    ~QueltRadar() override;

    // Called by the driver while connected: the aim goes into the process window's position
    // read-out, as "Range = %.3f, Az = %.3f, El = %.3f", when that window is still alive.
    void OnRadarPosition(const Vector& reading) override;

    static QString PositionText(const Vector& reading);

    // A call that waits longer than the station's notice time is shown in a waiting window with a
    // Stop, and logged when it is shown and when it ends.
    void OnRadarWaiting(const QString& op, double limitSeconds) override;

private:
    void Tick();
    void EndWait();

    ActionWrapper& context;
    QString waitingFor;
    double waitLimit = 0.0;
    QElapsedTimer waitClock;
    QTimer tick;
    // A child of the process window, which may close first.
    QPointer<InstrumentWaitWindow> waitWindow;
    bool waitStopped = false;
};
