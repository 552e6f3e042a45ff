/*
 * Runs the queltctl commands under a QCoreApplication, passing on the arguments without the
 * program name.
 */
#include "tools/QueltCtl.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    return QueltCtl::Run(args, out, err);
}
