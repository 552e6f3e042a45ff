/*
 * Sets up a complete station for each test: data root, context, simulator, window and operator.
 * SetUp makes only the context and the default scene; a test may then change `scene`, call
 * StartInstrument, write the connection and definition files, and go on to BuildPlan and
 * OpenWindow. The port exists only once the simulator listens, so files that name it come after
 * StartInstrument. TearDown takes things apart in the reverse direction. The free functions and
 * the two helper classes work on a simulator or a socket directly and need no fixture.
 */
#include "StepsFixture.h"

#include "SimDemo.h"
#include "SimServer.h"
#include "process/ProcStep.h"
#include "zel/ZelRuntime.h"
#include "zel/ZelText.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>

ReplyRewriter::ReplyRewriter(quint16 instrumentPort, Rewrite rewrite)
    : instrumentPort(instrumentPort), rewrite(std::move(rewrite)) {
    connect(&server, &QTcpServer::newConnection, this, &ReplyRewriter::Accept);
    server.listen(QHostAddress::LocalHost, 0);
}

void ReplyRewriter::Accept() {
    while (QTcpSocket* client = server.nextPendingConnection()) {
        // Being a child of the client, the upstream socket is deleted with it, so one deleteLater
        // on the client frees the pair.
        auto* upstream = new QTcpSocket(client);
        upstream->connectToHost(QHostAddress::LocalHost, instrumentPort);
        connect(client, &QTcpSocket::readyRead, upstream,
                [client, upstream] { upstream->write(client->readAll()); });
        // Shared with the lambda below, so unfinished text survives from one readyRead to the
        // next. If `{"id":1}` and its newline arrive followed by `{"i`, the first line is passed
        // on and `{"i` waits for its rest.
        auto buffer = std::make_shared<QByteArray>();
        connect(upstream, &QTcpSocket::readyRead, client, [this, client, upstream, buffer] {
            buffer->append(upstream->readAll());
            qsizetype end;
            while ((end = buffer->indexOf('\n')) >= 0) {
                QByteArray line = buffer->left(end);
                buffer->remove(0, end + 1);
                QJsonObject message = QJsonDocument::fromJson(line).object();
                // Text that does not parse as a JSON object yields an empty one and goes on byte
                // for byte. Other lines are written out again after `rewrite`, whether or not it
                // changed them.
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

std::unique_ptr<SimServer> StartDemoInstrument(const QString& demoFolder, const QString& dataRoot,
                                               QString& error) {
    SimScene scene = SimDemo::BuildSceneWithBrackets(); // as the demo's scene file
    scene.timeScale = 0;
    auto sim = std::make_unique<SimServer>(scene);
    // Listen has to come first: the port is chosen there, and Write puts it into the data root.
    // The short-circuit also keeps Write from running after a failed Listen.
    if (!sim->Listen(QHostAddress::LocalHost, 0, error) ||
        !SimDemo::Write(demoFolder, error, dataRoot, sim->Port()))
        return nullptr;
    return sim;
}

Vector TrueBallReading(SimServer& sim, const QString& ball) {
    const SimOutcome truth = sim.Instrument().Execute("sim.Truth", {});
    for (const QJsonValue& b : truth.fields.value("balls").toArray())
        if (b.toObject().value("name").toString() == ball) {
            const QJsonArray r = b.toObject().value("reading").toArray();
            return Vector(r[0].toDouble(), r[1].toDouble(), r[2].toDouble());
        }
    ADD_FAILURE() << "no ball " << ball.toStdString();
    return Vector();
}

// Relies on the step selecting the next ball after each "Measure", because the name is read from
// the selected row at the start of each round. The prompt is taken before steering and pressing,
// while it still belongs to that ball.
QStringList SteerAndMeasure(OperatorRobot& robot, SimServer& sim, int balls) {
    QStringList prompts;
    for (int i = 0; i < balls; ++i) {
        const QString name = robot.ListRow(robot.SelectedRow()).value(0);
        prompts << robot.StatusLine1();
        const Vector at = TrueBallReading(sim, name);
        EXPECT_TRUE(robot.SteerBeam(at.y, at.z)) << name.toStdString();
        EXPECT_TRUE(robot.Press("Measure")) << name.toStdString();
    }
    return prompts;
}

void StepsFixture::SetUp() {
    TimeScale::Set(0);
    InstallProgressWindows(); // as the station does: every wait shows its window, with its Cancel
    ASSERT_TRUE(dir.isValid());
    root = dir.path() + "/";
    scene = SimDemo::BuildScene();
    scene.timeScale = 0;
    context = std::make_unique<ActionWrapper>(root);
    context->Initialize();
}

// The order matters: the window refers to the context, and the context talks to the simulator, so
// each goes before what it uses.
void StepsFixture::TearDown() {
    CloseWindow();
    context.reset();
    sim.reset();
    refusingPort.reset();
}

// SetUp and TearDown are virtual, so a derived fixture's own set-up runs again too. `scene`
// returns to the demo scene and no simulator is running afterwards; the test must call
// StartInstrument again.
void StepsFixture::Restart() {
    TearDown();
    QDir(root).removeRecursively();
    // removeRecursively deletes the root directory itself, and the context needs it back.
    QDir().mkpath(root);
    runner.messages.clear();
    runner.dialogTitles.clear();
    SetUp();
}

// Changes to `scene` belong before this call. Each call listens on a newly chosen port, so a
// connection file written earlier has to be written again.
void StepsFixture::StartInstrument() {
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

// The port is taken at the first call and held until TearDown, so repeated calls in one test
// return the same number.
quint16 StepsFixture::DeadPort() {
    if (!refusingPort) {
        refusingPort = std::make_unique<RefusingPort>();
        EXPECT_TRUE(refusingPort->IsBound());
    }
    return refusingPort->Port();
}

void StepsFixture::WriteToolDefinition(const std::map<QString, Vector>& offsets) {
    TextFileContainer file({"Name,X,Y,Z"});
    for (const SimBall& ball : scene.balls) {
        const auto offset = offsets.find(ball.name);
        // A ball without an entry keeps its true centre: with x at 10 and an offset of 0.03 the
        // nominal is 10.03, without one 10. Offsets for names not in the scene have no effect.
        const Vector nominal = ball.centre + (offset == offsets.end() ? Vector() : offset->second);
        QStringList items{ball.name};
        nominal.GetAsStrings(items, true);
        file.AddLine(StringHelper::SetCSVItemsIntoRow(items));
    }
    ASSERT_TRUE(EnsureDirectoryExists(ToolDefinitionFolder()));
    ASSERT_TRUE(file.SaveToFile(ToolDefinitionFolder() + "T7_TB.csv"));
}

void StepsFixture::WriteTransformGuess(const Transform& guess) {
    ASSERT_TRUE(EnsureDirectoryExists(ToolDefinitionFolder()));
    ASSERT_TRUE(guess.SaveToCSVFile(ToolDefinitionFolder() + "instrument to part transform guess.csv"));
}

Transform StepsFixture::GuessOffBy(double rotationDeg, const Vector& shift) const {
    // Multiplying from the left applies the error after the true transform, so it turns about the
    // tool's origin. At 0.01 degrees a ball 38 in. from the Z axis moves by about 0.0066 in.,
    // besides the shift.
    return Transform::FromEulerXYZ(0.0, 0.0, rotationDeg, shift) * scene.instrumentToTool;
}

void StepsFixture::WriteDriveFile() {
    ASSERT_TRUE(EnsureDirectoryExists(root + "Part_Templates/PN"));
    // The file name must keep matching the pattern BuildPlan searches for, or BuildPlan would
    // write this file over again each time.
    ASSERT_TRUE(TextFileContainer({"P1,0,0,0,0,0,0.25,0.25,-0.01,0.01"})
                    .SaveToFile(root + "Part_Templates/PN/PN_VGLR_R01.csv"));
}

JobEntry StepsFixture::TypedJob() {
    JobEntry entry;
    entry.partNumber = "PN";
    entry.serialNumber = "S1";
    entry.toolNumber = "T7";
    entry.userName = "Ann";
    return entry;
}

Vector StepsFixture::TrueReading(const QString& ball) {
    return TrueBallReading(*sim, ball);
}

// Only missing files are written, so a test's own tool definition or drive file must be in place
// before this call to be used.
void StepsFixture::BuildPlan(bool reValuePlan) {
    if (!QFile::exists(ToolDefinitionFolder() + "T7_TB.csv"))
        WriteToolDefinition();
    if (GetFilesInDirectory(root + "Part_Templates/PN/PN_VGLR_R??.csv").isEmpty())
        WriteDriveFile();
    // The reset comes before the job fields are set, and LoadData after them, so the steps load
    // with this job's numbers in the context.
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
    // Window and running flag are set before the robot opens the window, because the steps start
    // working from there.
    context->processRunning = true;
    robot = std::make_unique<OperatorRobot>(*window);
    robot->Open();
    return *window;
}

void StepsFixture::CloseWindow() {
    robot.reset();
    window.reset();
    // TearDown also comes here when SetUp stopped before making the context, or after a test
    // closed the window itself.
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
        // A row with an empty first column continues the entry before it: a row ending in "A"
        // followed by ",,B" becomes "A\nB". At the top of the log there is nothing to continue, so
        // such a row starts an entry.
        if (items.value(0).isEmpty() && !entries.isEmpty())
            entries.last() += "\n" + items.value(2);
        else
            entries << items.value(2);
    }
    return entries;
}

When::When(std::function<bool()> condition, std::function<void()> action)
    : condition(std::move(condition)), action(std::move(action)) {
    // A zero timer fires whenever the event loop runs with nothing else waiting, so the condition
    // is polled only while events are being processed.
    startTimer(0);
}

void When::timerEvent(QTimerEvent* event) {
    if (done || !condition())
        return;
    // The timer is stopped and `done` set before the action runs. An action that processes events
    // itself, such as a button press starting a step, could otherwise enter here again and run
    // twice.
    killTimer(event->timerId());
    done = true;
    action();
}
