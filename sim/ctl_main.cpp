// radar-sim-ctl: sends one request to a running simulator and prints the reply.
//   radar-sim-ctl [--host H] [--port P] OP [JSON-PARAMETERS]
//   radar-sim-ctl part off | part on | clear | fault '{"kind":"measureFail","balls":["TB3"]}'
//   radar-sim-ctl truth ['{"points":[{"point":[0,0,0],"normal":[0,0,1]}]}']
//   radar-sim-ctl move '{"translation":[0.01,0,0]}' | scale 0.2 | GetPosition | SetPosition
//   '{"reading":[100,0,-30]}'
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTextStream>

// Turns the command line into one JSON request, sends it as a single line and reads lines until
// the one with its id comes back. The exit code is 0 for a reply with "ok" true, 1 when connecting
// fails, no reply comes or the reply is not ok, and 2 for a command or argument refused here.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("radar-sim-ctl");
    QTextStream err(stderr), out(stdout);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Control client of radar-sim: part on|off, fault JSON, clear, move JSON, truth [JSON], "
        "scale S, or any operation name followed by its JSON parameters (sim/PROTOCOL.md).");
    parser.addHelpOption();
    const QCommandLineOption hostOption("host", "Simulator address.", "host", "127.0.0.1");
    const QCommandLineOption portOption("port", "Simulator port.", "port", "8000");
    const QCommandLineOption waitOption("timeout", "Seconds to wait for the reply.", "seconds", "30");
    parser.addOptions({hostOption, portOption, waitOption});
    parser.addPositionalArgument("command", "part | fault | clear | move | truth | scale | <operation>");
    parser.addPositionalArgument("argument", "on/off, a JSON object or a number");
    parser.process(app);

    const QStringList args = parser.positionalArguments();
    if (args.isEmpty()) {
        // Ends the process with code 2 and does not return, so args[0] exists below.
        parser.showHelp(2);
    }
    const QString command = args[0];
    // value(1) gives an empty string when there is no second argument, which the branches below
    // rely on.
    const QString argument = args.value(1);
    QJsonObject request;
    auto parseObject = [&](const QString& text, QJsonObject& object) {
        // Empty text succeeds and leaves `object` as it is, so operations without parameters need
        // no argument.
        if (text.isEmpty())
            return true;
        QJsonParseError e;
        const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &e);
        // Catches broken JSON as well as valid arrays, since a failed parse yields a document that
        // is no object.
        if (!doc.isObject()) {
            err << "radar-sim-ctl: not a JSON object: " << text << "\n";
            return false;
        }
        object = doc.object();
        return true;
    };
    if (command == "part") {
        if (argument != "on" && argument != "off") {
            err << "radar-sim-ctl: part needs on or off\n";
            return 2;
        }
        request = {{"op", "sim.SetPartPresent"}, {"present", argument == "on"}};
    } else if (command == "fault") {
        QJsonObject fault;
        if (!parseObject(argument, fault))
            return 2;
        request = {{"op", "sim.InjectFault"}, {"fault", fault}};
    } else if (command == "clear") {
        request = {{"op", "sim.ClearFaults"}};
    } else if (command == "move") {
        QJsonObject t;
        if (!parseObject(argument, t))
            return 2;
        request = {{"op", "sim.MoveInstrument"}, {"transform", t}};
    } else if (command == "truth") {
        if (!parseObject(argument, request)) // optional: {"points":[{"point":[x,y,z],"normal":[x,y,z]}]}
            return 2;
        // Set after parsing, so an "op" inside the argument cannot replace the command.
        request["op"] = "sim.Truth";
    } else if (command == "scale") {
        bool ok = false;
        const double value = argument.toDouble(&ok);
        // A missing argument also lands here, because an empty string does not convert to a
        // number.
        if (!ok) {
            err << "radar-sim-ctl: scale needs a number\n";
            return 2;
        }
        request = {{"op", "sim.SetTimeScale"}, {"value", value}};
    } else {
        if (!parseObject(argument, request))
            return 2;
        // The parameters sit beside "op" at the top level: SetPosition '{"reading":[100,0,-30]}'
        // sends "op", "reading" and "id" in one object.
        request["op"] = command;
    }
    // Added last so that it overrides an "id" from the argument; the loop below accepts no reply
    // with another id.
    request["id"] = 1;

    QTcpSocket socket;
    socket.connectToHost(parser.value(hostOption), parser.value(portOption).toUShort());
    // Fractions work: 0.5 becomes 500 ms. This time runs from the sending of the request and does
    // not include the up to 5 seconds allowed for connecting.
    const int timeoutMs = static_cast<int>(parser.value(waitOption).toDouble() * 1000);
    if (!socket.waitForConnected(5000)) {
        err << "radar-sim-ctl: cannot connect: " << socket.errorString() << "\n";
        return 1;
    }
    // The newline ends the request, so the JSON must be compact; the indented form would break it
    // into several lines.
    socket.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
    QElapsedTimer timer;
    timer.start();
    QByteArray buffer;
    while (timer.elapsed() < timeoutMs) {
        // No event loop runs here, so this call also moves the socket's data. Its short wait
        // brings control back to check the total time, and a false result is fatal only if the
        // connection is gone.
        if (!socket.waitForReadyRead(100)) {
            if (socket.state() != QAbstractSocket::ConnectedState) {
                err << "radar-sim-ctl: connection closed\n";
                return 1;
            }
            continue;
        }
        buffer += socket.readAll();
        qsizetype end;
        // One read may bring several lines or part of one; an unfinished line stays in `buffer`
        // until the rest arrives.
        while ((end = buffer.indexOf('\n')) >= 0) {
            const QByteArray line = buffer.left(end);
            buffer.remove(0, end + 1);
            const QJsonObject reply = QJsonDocument::fromJson(line).object();
            // Events reach every connection and can come before the reply. A line that is not a
            // JSON object has no id, reads as -1 and is skipped too.
            if (reply.contains("event") || reply.value("id").toInt(-1) != 1)
                continue;
            out << QJsonDocument(reply).toJson(QJsonDocument::Indented);
            // A refused request is printed as well; only the exit code tells it apart, and a reply
            // without "ok" counts as refused.
            return reply.value("ok").toBool() ? 0 : 1;
        }
    }
    err << "radar-sim-ctl: no reply\n";
    return 1;
}
