#include "measure/Instrument.h"

QString BallFailureText(const InstrumentReading* reading, const QString& why) {
    // `why` is ignored here; a quality of 62.34 reads "Quality of 62.3".
    if (reading)
        return QString::asprintf("Quality of %.1f is below threshold", reading->Quality());
    return why.isEmpty() ? QStringLiteral("Command Failed.") : QStringLiteral("Command Failed.\n") + why;
}

QString InstrumentLostText(const QString& why) {
    return QStringLiteral("The connection to the instrument was lost: %1")
        .arg(why.isEmpty() ? QStringLiteral("no reason given") : why);
}
