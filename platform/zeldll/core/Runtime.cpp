/*
 * Holds the process-wide stop flag and time scale, and waits with or without handling Qt events.
 * Delay follows the scale, while WaitForMessages takes real milliseconds. The two functions that
 * set environment variables work only if called early: UseQtEventLoop before the application
 * object exists, since Qt picks its event dispatcher then.
 */
#include "ZelRuntime.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>

std::atomic<bool> StopNow{false};

namespace {
double ScaleFromEnvironment() {
    const char* text = std::getenv("QUELT_TIME_SCALE");
    if (!text)
        return 1.0;
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    // Zero is accepted and makes every Delay end at once; a negative, infinite or unreadable value
    // counts as 1.
    return (end != text && std::isfinite(v) && v >= 0.0) ? v : 1.0;
}
std::atomic<double> scale{ScaleFromEnvironment()};
} // namespace

void KeepTimeZoneOfStart() {
    if (qEnvironmentVariableIsSet("TZ"))
        return;
    // The C library's own name for "the zone of /etc/localtime", read once while TZ keeps it.
    qputenv("TZ", ":/etc/localtime");
    tzset();
}

void UseQtEventLoop() {
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
}

double TimeScale::Get() {
    return scale.load();
}

void TimeScale::Set(double s) {
    scale.store(std::isfinite(s) && s >= 0.0 ? s : 1.0);
}

int TimeScale::ScaledMs(double seconds) {
    const double ms = seconds * Get() * 1000.0;
    // Written as a negation so that NaN gives 0 too.
    if (!(ms > 0.0))
        return 0;
    // Capped before the conversion to stay within int. 1.5 s at scale 0.5 gives 750.
    return ms > 2e9 ? 2000000000 : static_cast<int>(std::lround(ms));
}

void ProcessWaitingMessages() {
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void WaitForMessages(int maxMs) {
    if (!QCoreApplication::instance())
        return;
    // The timer is an event too: the wait ends with it when nothing else comes first.
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(std::max(0, maxMs));
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void Delay(double seconds, int processMessages) {
    QDeadlineTimer deadline(TimeScale::ScaledMs(seconds));
    if (!processMessages || !QCoreApplication::instance()) {
        QThread::msleep(static_cast<unsigned long>(std::max<qint64>(0, deadline.remainingTime())));
        return;
    }
    // Events are handled at least once, even for a zero delay. The short sleep keeps the loop from
    // spinning and is cut to the time left.
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (!deadline.hasExpired())
            QThread::msleep(std::min<qint64>(10, deadline.remainingTime()));
    } while (!deadline.hasExpired());
}

QString ZELLang(const QString& text) {
    return text;
}
