#include "measure/Instrument.h"

QString BallFailureText(const InstrumentReading* reading, const QString& why) {
    if (reading)
        return QString::asprintf("Quality of %.1f is below threshold", reading->Quality());
    return why.isEmpty() ? QStringLiteral("Command Failed.") : QStringLiteral("Command Failed.\n") + why;
}
