#include "StepsFixture.h"

#include "SimDemo.h"
#include "SimServer.h"
#include "steps/ProcStep.h"
#include "zel/ZelRuntime.h"
#include "zel/ZelText.h"

#include <QJsonDocument>
#include <QTcpSocket>

ReplyRewriter::ReplyRewriter(quint16 instrumentPort, Rewrite rewrite)
    : instrumentPort(instrumentPort), rewrite(std::move(rewrite)) {
    connect(&server, &QTcpServer::newConnection, this, &ReplyRewriter::Accept);
    server.listen(QHostAddress::LocalHost, 0);
}

void ReplyRewriter::Accept() {
    while (QTcpSocket* client = server.nextPendingConnection()) {
        auto* upstream = new QTcpSocket(client);
        upstream->connectToHost(QHostAddress::LocalHost, instrumentPort);
        connect(client, &QTcpSocket::readyRead, upstream,
                [client, upstream] { upstream->write(client->readAll()); });
        auto buffer = std::make_shared<QByteArray>();
        connect(upstream, &QTcpSocket::readyRead, client, [this, client, upstream, buffer] {
            buffer->append(upstream->readAll());
            qsizetype end;
            while ((end = buffer->indexOf('\n')) >= 0) {
                QByteArray line = buffer->left(end);
                buffer->remove(0, end + 1);
                QJsonObject message = QJsonDocument::fromJson(line).object();
                if (!message.isEmpty()) {
                    rewrite(message);
                    line = QJsonDocument(message).toJson(QJsonDocument::Compact);
                }
                client->write(line + '\n');
            }
        });
        connect(client, &QTcpSocket::disconnected, upstream, &QTcpSocket::disconnectFromHost);
        connect(upstream, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    }
}

void StepsFixture::SetUp() {
    TimeScale::Set(0);
    ASSERT_TRUE(dir.isValid());
    root = dir.path() + "/";
    context = std::make_unique<ActionWrapper>(root);
    context->Initialize();
}

void StepsFixture::TearDown() {
    CloseWindow();
    context.reset();
    sim.reset();
}

void StepsFixture::StartInstrument() {
    StartInstrument(SimDemo::BuildScene());
}

void StepsFixture::StartInstrument(SimScene scene) {
    scene.timeScale = 0;
    sim = std::make_unique<SimServer>(scene);
    sim->SetFrameSize(32, 24);
    QString error;
    ASSERT_TRUE(sim->Listen(QHostAddress::LocalHost, 0, error)) << error.toStdString();
}

void StepsFixture::InjectFault(const QJsonObject& fault) {
    const SimOutcome outcome = sim->Instrument().Execute("sim.InjectFault", {{"fault", fault}});
    ASSERT_TRUE(outcome.ok) << outcome.reason.toStdString();
}

quint16 StepsFixture::InstrumentPort() const {
    return sim ? sim->Port() : 0;
}

void StepsFixture::WriteConnectionFile(const QStringList& lines) {
    TextFileContainer file;
    for (const QString& line : lines)
        file.AddLine(line);
    ASSERT_TRUE(file.SaveToFile(ConnectionFilePath()));
}

QStringList StepsFixture::ReadConnectionFile() const {
    TextFileContainer file;
    if (!file.LoadFromFile(ConnectionFilePath()))
        return {};
    return file.Lines();
}

quint16 StepsFixture::DeadPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort(); // closed again when the probe goes
}

void StepsFixture::BuildPlan(bool reValuePlan) {
    context->ResetProcess(reValuePlan);
    context->partNumber = "PN";
    context->serialNumber = "S1";
    context->toolNumber = "T7";
    context->userName = "Ann";
    QStringList errors;
    for (ProcStep* step : context->steps)
        ASSERT_TRUE(step->LoadData(errors));
}

DMain& StepsFixture::OpenWindow() {
    window = std::make_unique<DMain>(*context);
    context->processWindow = window.get();
    context->processRunning = true;
    robot = std::make_unique<OperatorRobot>(*window);
    robot->Open();
    return *window;
}

void StepsFixture::CloseWindow() {
    robot.reset();
    window.reset();
    if (context) {
        context->processRunning = false;
        context->processWindow = nullptr;
    }
}

QStringList StepsFixture::LogEntries() const {
    TextFileContainer file;
    QStringList entries;
    if (!file.LoadFromFile(root + "log.csv", TextFileContainer::LineMode::CsvRecords))
        return entries;
    for (const QString& line : file.Lines()) {
        QStringList items;
        StringHelper::GetCSVItems(line, items);
        if (items.value(0).isEmpty() && !entries.isEmpty())
            entries.last() += "\n" + items.value(2);
        else
            entries << items.value(2);
    }
    return entries;
}
