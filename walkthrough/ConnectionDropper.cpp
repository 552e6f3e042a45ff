/*
 * Polls the running process from a timer and, once a measuring step is far enough in, asks the
 * simulator to drop the connection. Each timer event looks up the current step, lets DueIn judge
 * its progress and notes the step's index, which limits every step to one attempt.
 */
#include "ConnectionDropper.h"

#include "SimControl.h"
#include "process/ActionWrapper.h"
#include "process/ProcDrift.h"
#include "process/ProcLocate.h"
#include "process/ProcScan.h"

#include <QJsonObject>

ConnectionDropper::ConnectionDropper(ActionWrapper& context, SimControl& sim, Say say)
    : context(context), sim(sim), say(std::move(say)) {
    // A zero interval fires each time the event loop has no other events waiting.
    startTimer(0);
}

bool ConnectionDropper::DueIn(int index) const {
    // The locate's first balls are steered onto by hand: the drop comes in its automatic balls.
    if (const auto* locate = context.StepAs<ProcLocate>(index))
        return !locate->reValueStep && locate->points.measuredCount() >= 3;
    if (const auto* scan = context.StepAs<ProcScan>(index))
        return scan->pass.measuredCount >= 5;
    if (const auto* drift = context.StepAs<ProcDrift>(index))
        return !drift->reValueStep;
    return false;
}

void ConnectionDropper::timerEvent(QTimerEvent*) {
    if (!context.processRunning || context.toolReValueMode)
        return;
    const int index = context.currentStep;
    if (dropped.count(index) || !DueIn(index))
        return;
    // Noted before the injection, so a refused fault is reported once and not retried on every
    // tick.
    dropped.insert(index);
    QString reason;
    if (!sim.InjectFault(QJsonObject{{"kind", "dropConnection"}, {"after", 1}}, reason)) {
        say(QStringLiteral("FAILED: %1").arg(reason));
        return;
    }
    say(QStringLiteral("simulator: the connection drops in \"%1\" (a pulled cable)")
            .arg(context.StepAs<ProcStep>(index)->name));
}
