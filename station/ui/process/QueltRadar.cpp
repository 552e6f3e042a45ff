/*
 * Passes the driver's callbacks on to the operator: aim readings go into the process window's
 * read-out, and a slow call gets a waiting window with a Stop. A wait opens with a named
 * operation, a timer polls its age, and an empty name closes it. The name, clock and stop flag
 * stay set until then, because the closing log entry is built from them.
 */
#include "process/QueltRadar.h"

#include "process/ActionWrapper.h"
#include "process/DMain.h"
#include "widgets/InstrumentWaitWindow.h"
#include "zel/ZelRuntime.h"

#include <QLabel>

QueltRadar::QueltRadar(ActionWrapper& context) : context(context) {
    tick.setInterval(200);
    QObject::connect(&tick, &QTimer::timeout, [this] { Tick(); });
}

QueltRadar::~QueltRadar() {
    delete waitWindow.data();
}

// Three decimals are shown: a range of 12.3456 reads 12.346.
QString QueltRadar::PositionText(const Vector& reading) {
    return QString::asprintf("Range = %.3f, Az = %.3f, El = %.3f", reading.x, reading.y, reading.z);
}

void QueltRadar::OnRadarPosition(const Vector& reading) {
    // The pointer clears itself when the window is destroyed; a finished window has let go of it.
    DMain* window = context.statusWindow.data();
    if (!window || !window->positionReadout)
        return;
    window->positionReadout->setText(PositionText(reading));
}

void QueltRadar::OnRadarWaiting(const QString& op, double limitSeconds) {
    if (op.isEmpty())
        return EndWait();
    waitingFor = op;
    waitLimit = limitSeconds;
    // Cleared for each wait, or an earlier Stop would make EndWait log this one as stopped.
    waitStopped = false;
    waitClock.start();
    tick.start();
}

void QueltRadar::Tick() {
    const double seconds = waitClock.elapsed() / 1000.0;
    // With a notice time of 3 s the window appears at the first tick at or after 3 s, so about 200
    // ms late at worst; shorter waits show and log nothing.
    if (seconds < context.instrumentLimits.noticeSeconds)
        return;
    if (!waitWindow) {
        waitWindow = new InstrumentWaitWindow(context.processWindow.data());
        waitWindow->onStop = [this] {
            waitStopped = true;
            StopNow = true; // the loop ends after this point, as with the window's own Stop
            Stop();
        };
        context.AddLogEntry(QStringLiteral("Waiting for the instrument to answer %1 (at most %2 s).")
                                .arg(waitingFor)
                                .arg(waitLimit, 0, 'g', 4));
    }
    waitWindow->Show(waitingFor, seconds, waitLimit);
}

void QueltRadar::EndWait() {
    tick.stop();
    if (!waitWindow)
        return;
    const double seconds = waitClock.elapsed() / 1000.0;
    context.AddLogEntry(
        waitStopped
            ? QStringLiteral("The wait for %1 was stopped by the operator after %2 s.")
                  .arg(waitingFor)
                  .arg(seconds, 0, 'f', 1)
            : QStringLiteral("The wait for %1 ended after %2 s.").arg(waitingFor).arg(seconds, 0, 'f', 1));
    delete waitWindow.data();
}
