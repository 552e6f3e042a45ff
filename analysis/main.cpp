// Stand-in for the analysis application: see StandinRuns.h for the command line and README.md for
// the job file.
#include "StandinRuns.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const Standin::Outcome outcome = Standin::Run(app.arguments().mid(1), QDir::currentPath());
    std::fprintf(outcome.status == Standin::Success ? stdout : stderr, "%s\n", qPrintable(outcome.message));
    return outcome.status;
}
