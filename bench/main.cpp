// RadbenchApp: exercises every operation of the laser radar driver from one dialog.
#include "RadbenchApp.h"

#include "zel/ZelRuntime.h"

#include <QApplication>

int main(int argc, char** argv) {
    UseQtEventLoop();
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Corvane"));
    QCoreApplication::setApplicationName(QStringLiteral("RadbenchApp"));
    QApplication::setApplicationDisplayName(QStringLiteral("RadbenchApp"));
    CRadbenchApp bench;
    return bench.InitInstance();
}
