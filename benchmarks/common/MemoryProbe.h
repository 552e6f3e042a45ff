#pragma once
// Memory an operation adds on top of what the process really holds before it: freed memory is
// handed back first, the peak resident size is reset, and the peak since then is read (Linux).

#include <QFile>
#include <malloc.h>

inline qint64 StatusKb(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

class MemoryProbe {
public:
    MemoryProbe() {
        malloc_trim(0);
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
        baseKb = StatusKb("VmRSS:");
    }
    double AddedMb() const { return (StatusKb("VmHWM:") - baseKb) / 1024.0; }

private:
    qint64 baseKb = 0;
};
