// quelt-walkthrough: the demo job of the thickness process on the station's windows against the
// instrument simulator, one printed line per step (see Walkthrough.h).
#include "SimDemo.h"
#include "Walkthrough.h"

#include "job/JobPaths.h"
#include "zel/ZelRuntime.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTextStream>

// Turns the command line into a WalkthroughOptions, then hands control to a Walkthrough, which
// does the whole run and reports through a callback printing to stdout. The environment and the
// application identity are set up first, because Qt and the windows read them later. Options that
// contradict each other are turned away before the Walkthrough is built, so such a call prints one
// line and touches neither job nor instrument. Those early exits return 2, the same value as
// Walkthrough::Refused, and otherwise the exit code is whatever Run() returns.
int main(int argc, char** argv) {
    // Without a display the windows are drawn offscreen: they need no screen to be driven.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    UseQtEventLoop(); // as the station
    // The constructor picks the platform plugin from QT_QPA_PLATFORM, so the variable has to be in
    // the environment before this line. Set afterwards, it would have no effect, and a machine
    // without a display would fail here.
    QApplication app(argc, argv);
    // Its own profile: the operator's remembered window rectangles stay as they are.
    QCoreApplication::setOrganizationName(QStringLiteral("Corvane"));
    QCoreApplication::setApplicationName(QStringLiteral("QUELT Walkthrough"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Runs the demo job of the thickness process on the station's windows against radar-sim and "
        "prints one line per step, then the job folder, the thickness report and its summary. "
        "Refuses any instrument that does not answer the simulator's control operations."));
    parser.addHelpOption();
    const QCommandLineOption dataRoot(
        QStringLiteral("data-root"),
        QStringLiteral("Local data root (default: $QUELT_DATA_ROOT, else ~/QUELT Data/)."),
        QStringLiteral("DIR"));
    const QCommandLineOption host(QStringLiteral("host"), QStringLiteral("Simulator address."),
                                  QStringLiteral("HOST"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Simulator port."),
                                  QStringLiteral("PORT"), QStringLiteral("8000"));
    const QCommandLineOption part(QStringLiteral("part"), QStringLiteral("Part number typed."),
                                  QStringLiteral("PART"), QStringLiteral("DEMO-1001"));
    const QCommandLineOption serial(
        QStringLiteral("serial"),
        QStringLiteral("Serial number typed (default: a new job, WT-<date>-<time>)."),
        QStringLiteral("SERIAL"));
    // Has no parser default, unlike the part, because the fallback depends on --revalue and is
    // chosen further down.
    const QCommandLineOption tool(
        QStringLiteral("tool"),
        QStringLiteral("Tool number typed (default: T100, or with --revalue T101, the demo's tool whose "
                       "definition is 0.02 in off)."),
        QStringLiteral("TOOL"));
    const QCommandLineOption resume(
        QStringLiteral("resume"),
        QStringLiteral("Leave the job after its IML phase, then launch it again and "
                       "finish it from its tool phase."));
    const QCommandLineOption continueJob(
        QStringLiteral("continue"),
        QStringLiteral("Launch the job (give --serial) as the job entry shows it: at its tool phase "
                       "when that is pending, a post-comp job only opened, else from its start."));
    const QCommandLineOption dropConnections(
        QStringLiteral("drop-connections"),
        QStringLiteral("Pull the instrument's cable once in every locate, scan and drift check; the operator "
                       "reconnects each time."));
    const QCommandLineOption revalue(
        QStringLiteral("revalue"),
        QStringLiteral("Revalue the tool instead (\"Revalue Tool\"): the part is taken off first; "
                       "prints the installed tooling ball file and its backups. Needs tessaly-standin "
                       "beside this program or on PATH."));
    const QCommandLineOption large(
        QStringLiteral("large"),
        QStringLiteral(
            "Run the demo's large part instead: part %1 (template %2, a few thousand drive points, "
            "or as many as radar-sim --write-demo --points wrote), tool %3. Start radar-sim on "
            "the demo's %4.")
            .arg(SimDemo::kLargeTypedPart, SimDemo::kLargePart, SimDemo::kLargeTool,
                 SimDemo::kLargeSceneFileName));
    const QCommandLineOption screenshots(
        QStringLiteral("screenshots"),
        QStringLiteral("Save a picture of the windows at every step into DIR."), QStringLiteral("DIR"));
    parser.addOptions({dataRoot, host, port, part, serial, tool, resume, continueJob, dropConnections,
                       revalue, large, screenshots});
    // Ends the program itself on --help or on an option it does not know, the latter with exit
    // code 1, so the code below sees only options that parsed.
    parser.process(app);

    QTextStream out(stdout);
    WalkthroughOptions options;
    options.dataRoot = parser.isSet(dataRoot) ? parser.value(dataRoot) : JobPaths::DefaultDataRoot();
    options.host = parser.value(host);
    bool portOk = false;
    const uint portNumber = parser.value(port).toUInt(&portOk);
    // toUInt accepts numbers wider than a port, so the range is checked before the cast to 16
    // bits: 70000 would otherwise wrap silently to 4464. Text such as "abc" or "-1" leaves portOk
    // false.
    if (!portOk || portNumber == 0 || portNumber > 65535) {
        out << "quelt-walkthrough: --port needs a number from 1 to 65535\n";
        return 2;
    }
    options.port = static_cast<quint16>(portNumber);
    options.part = parser.value(part);
    options.serial = parser.value(serial);
    options.resumeAtToolPhase = parser.isSet(resume);
    options.revalue = parser.isSet(revalue);
    options.continueJob = parser.isSet(continueJob);
    options.dropConnections = parser.isSet(dropConnections);
    // An empty serial stands for a new job, which leaves nothing to continue. Testing the value
    // rather than isSet also catches --serial given with an empty argument.
    if (options.continueJob && (options.revalue || options.resumeAtToolPhase || options.serial.isEmpty())) {
        out << "quelt-walkthrough: --continue needs --serial and goes with neither --revalue nor --resume\n";
        return 2;
    }
    // isSet is true only for what was typed, not for a parser default, so plain --large passes
    // although part already holds DEMO-1001.
    if (parser.isSet(large) && (options.revalue || parser.isSet(part) || parser.isSet(tool))) {
        out << "quelt-walkthrough: --large names its own part and tool and goes with neither --revalue, "
               "--part "
               "nor --tool\n";
        return 2;
    }
    if (parser.isSet(large)) {
        options.part = SimDemo::kLargeTypedPart;
        options.tool = SimDemo::kLargeTool;
    }
    // A typed tool wins, so --revalue --tool T100 revalues T100 while --revalue alone takes T101.
    // With --large alone neither branch runs and the large tool set above stays; with none of the
    // three, the struct's T100 stays.
    if (parser.isSet(tool))
        options.tool = parser.value(tool);
    else if (options.revalue)
        options.tool = QStringLiteral("T101");
    if (options.revalue && options.resumeAtToolPhase) {
        out << "quelt-walkthrough: --revalue and --resume do not go together\n";
        return 2;
    }
    // Without the option this is an empty string, which means no screenshots.
    options.screenshotFolder = parser.value(screenshots);

    // The callback holds out by reference, so out must be declared before walkthrough in order to
    // outlive it. Qt::endl flushes each line, which lets a step show as it happens even when the
    // output goes to a pipe.
    Walkthrough walkthrough(options, [&out](const QString& line) { out << line << Qt::endl; });
    // The Result enum converts to the exit code: 0 done, 1 failed, 2 refused. Scripts may depend
    // on these numbers, so keep them in step with the returns above.
    return walkthrough.Run();
}
