// Tries to take a named lock: exit 0 when taken, 3 when another process holds it.
#include "ZelProcess.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    CMutexObj lock(QString::fromLocal8Bit(argv[1]));
    return lock.AlreadyExisted() ? 3 : 0;
}
