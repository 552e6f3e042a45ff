// QueltStation: the laser radar thickness measurement station.
#include "CHarlundQueltApp.h"
#include "job/JobPaths.h"
#include "zel/ZelProcess.h"
#include "zel/ZelRuntime.h"
#include "zel/ZelText.h"

#include <QApplication>
#include <QCommandLineParser>

// The order of the steps matters: the environment is changed before QApplication exists, the
// options are read before the station is built, and the preset is handed over before InitInstance
// runs. What InitInstance returns becomes the exit code.
int main(int argc, char** argv) {
    // --help and --version print and end: they must work without a display.
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        // The arguments are scanned by hand because QApplication picks its platform plugin while
        // it is constructed, and the parser below can run only after that.
        if (arg == "--help" || arg == "-h" || arg == "--help-all" || arg == "--version" || arg == "-v")
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    UseQtEventLoop();
    // Before the first thread, which might read the environment while it changes.
    KeepTimeZoneOfStart();
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Corvane"));
    QCoreApplication::setApplicationName(QStringLiteral("QUELT"));
    QCoreApplication::setApplicationVersion(GetExeVersionString());
    QApplication::setApplicationDisplayName(QStringLiteral("QUELT"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("QUELT laser radar thickness measurement station"));
    parser.addHelpOption();
    parser.addVersionOption();
    QCommandLineOption dataRoot(
        QStringLiteral("data-root"),
        QStringLiteral("Local data root (default: $QUELT_DATA_ROOT, else ~/QUELT Data/)."),
        QStringLiteral("DIR"));
    parser.addOption(dataRoot);
    QCommandLineOption part(QStringLiteral("part"), QStringLiteral("Planning part number to start with."),
                            QStringLiteral("PART"));
    QCommandLineOption serial(QStringLiteral("serial"), QStringLiteral("Serial number to start with."),
                              QStringLiteral("SERIAL"));
    QCommandLineOption tool(QStringLiteral("tool"), QStringLiteral("Tool number to start with."),
                            QStringLiteral("TOOL"));
    parser.addOptions({part, serial, tool});
    // Ends the process itself for --help, --version or an option it does not know, so that no
    // station is built and no data root is worked out in those cases.
    parser.process(app);

    QString root = parser.isSet(dataRoot) ? parser.value(dataRoot) : JobPaths::DefaultDataRoot();
    StringHelper::EnsureTrailingBS(root);
    CHarlundQueltApp station(root);
    // An option that was not given yields an empty string, so all three values are passed on
    // without a test.
    station.PresetJob(parser.value(part), parser.value(serial), parser.value(tool));
    return station.InitInstance();
}
