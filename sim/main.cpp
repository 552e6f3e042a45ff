// radar-sim: serves the instrument protocol (sim/PROTOCOL.md) for a scene, or writes the demo.
#include "SimDemo.h"
#include "SimDemoLarge.h"
#include "SimServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("radar-sim");
    QTextStream err(stderr), out(stdout);

    QCommandLineParser parser;
    parser.setApplicationDescription("Laser radar simulator: measures a virtual tool and part over TCP.");
    parser.addHelpOption();
    const QCommandLineOption sceneOption("scene", "Scene file (JSON, inches and degrees).", "file");
    const QCommandLineOption listenOption("listen", "Address and port to listen on (default 127.0.0.1:8000).",
                                          "addr:port", "127.0.0.1:8000");
    const QCommandLineOption scaleOption("time-scale", "Scale of measuring times (0 answers at once).",
                                         "scale");
    const QCommandLineOption demoOption(
        "write-demo", "Write the demo scene and its data root into the folder, then exit.", "folder");
    const QCommandLineOption dataRootOption("data-root", "With --write-demo: the data root to fill.",
                                            "folder");
    const QCommandLineOption pointsOption(
        "points",
        QString("With --write-demo: drive points of the large part %1 (default %2), on a grid over it.")
            .arg(SimDemo::kLargePart)
            .arg(SimDemo::kLargePoints),
        "count");
    parser.addOptions({sceneOption, listenOption, scaleOption, demoOption, dataRootOption, pointsOption});
    parser.process(app);

    const QString listen = parser.value(listenOption);
    const int colon = listen.lastIndexOf(':');
    bool portOk = false;
    const int port = colon < 0 ? 0 : listen.mid(colon + 1).toInt(&portOk);
    QHostAddress address(colon <= 0 ? QString() : listen.left(colon));
    if (colon > 0 && listen.left(colon) == "localhost")
        address = QHostAddress::LocalHost;
    if (!portOk || port < 0 || port > 65535 || address.isNull()) {
        err << "radar-sim: --listen needs ADDRESS:PORT, for example 127.0.0.1:8000\n";
        return 2;
    }

    if (parser.isSet(demoOption)) {
        int points = SimDemo::kLargePoints;
        if (parser.isSet(pointsOption)) {
            bool ok = false;
            points = parser.value(pointsOption).toInt(&ok);
            if (!ok || points < 1 || points > SimDemo::kMaxSizedPoints) {
                err << "radar-sim: --points needs a whole number from 1 to " << SimDemo::kMaxSizedPoints
                    << "\n";
                return 2;
            }
        }
        QString error;
        const QString folder = parser.value(demoOption);
        if (!SimDemo::Write(folder, error, parser.value(dataRootOption), static_cast<quint16>(port),
                            points)) {
            err << "radar-sim: " << error << "\n";
            return 1;
        }
        out << "Demo scene: " << QDir(folder).absoluteFilePath(SimDemo::kSceneFileName) << "\n";
        out << "Large part scene (" << SimDemo::kLargePart << ", " << points
            << " points): " << QDir(folder).absoluteFilePath(SimDemo::kLargeSceneFileName) << "\n";
        return 0;
    }

    SimScene scene = SimDemo::BuildScene();
    if (parser.isSet(sceneOption)) {
        QString error;
        if (!SimScene::LoadFromFile(parser.value(sceneOption), scene, error)) {
            err << "radar-sim: " << error << "\n";
            return 1;
        }
    }
    if (parser.isSet(scaleOption)) {
        bool ok = false;
        const double scale = parser.value(scaleOption).toDouble(&ok);
        if (!ok || scale < 0) {
            err << "radar-sim: --time-scale needs a number of 0 or more\n";
            return 2;
        }
        scene.timeScale = scale;
    }

    SimServer server(scene);
    QString error;
    if (!server.Listen(address, static_cast<quint16>(port), error)) {
        err << "radar-sim: " << error << "\n";
        return 1;
    }
    out << "radar-sim " << scene.serial << " listening on " << server.Address().toString() << ":"
        << server.Port() << "\n";
    out.flush();
    return app.exec();
}
