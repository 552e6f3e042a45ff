// queltctl with the administration commands alone, for builds without the station's data tool
// (which dispatches "admin" to AdminCtl itself).
#include "settings/AdminCtl.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    return AdminCtl::Run(args, out, err);
}
