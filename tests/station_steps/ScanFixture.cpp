#include "ScanFixture.h"

#include "steps/ProcScan.h"

#include <QTimerEvent>

void ScanFixture::SetUp() {
    StepsFixture::SetUp();
    drive = SimDemo::DrivePoints(SimDemo::BuildScene());
}

void ScanFixture::PrepareJob() {
    QString error;
    ASSERT_TRUE(SimDemo::Write(dir.path() + "/demo", error, root, InstrumentPort())) << error.toStdString();
    context->ResetProcess(false);
    context->steps.DeleteAll();
    context->partNumber = SimDemo::kPart;
    context->serialNumber = "S1";
    context->toolNumber = SimDemo::kTool;
    context->userName = "Ann";
    context->instrumentToPart = SimDemo::BuildScene().instrumentToTool;
}

ProcScan* ScanFixture::AddScan(bool imlPhase, int imlIndex) {
    auto* scan = new ProcScan(*context);
    scan->name = imlPhase ? "Scan IML Surface" : "Scan Tool Surface";
    scan->imlPhase = imlPhase;
    scan->imlScanIndex = imlIndex;
    QStringList errors;
    EXPECT_TRUE(scan->LoadData(errors)) << errors.join('\n').toStdString();
    context->steps.Add(scan);
    return scan;
}

SimScene ScanFixture::CleanScene() {
    SimScene scene = SimDemo::BuildScene();
    scene.thickness.spots.clear();
    return scene;
}

const SimDemo::DrivePoint& ScanFixture::Drive(const QString& name) const {
    for (const SimDemo::DrivePoint& p : drive)
        if (p.name == name)
            return p;
    ADD_FAILURE() << "no drive point " << name.toStdString();
    return drive.front();
}

int ScanFixture::Row(const QString& name) const {
    for (size_t i = 0; i < drive.size(); ++i)
        if (drive[i].name == name)
            return static_cast<int>(i);
    return -1;
}

QJsonObject ScanFixture::PointFault(const QString& kind, const QStringList& names, bool iml,
                                    int times) const {
    QJsonArray points;
    for (const QString& name : names) {
        const Vector v = iml ? Drive(name).iml : Drive(name).tool;
        points.append(QJsonArray{v.x, v.y, v.z});
    }
    return {{"kind", kind}, {"points", points}, {"pointRadius", 0.3}, {"times", times}};
}

int ScanFixture::CountEntries(const QString& prefix) const {
    int count = 0;
    for (const QString& entry : LogEntries())
        if (entry.startsWith(prefix))
            ++count;
    return count;
}

PressWhen::PressWhen(const std::unique_ptr<OperatorRobot>& robot, std::function<bool()> condition, int action)
    : robot(robot), condition(std::move(condition)), action(action) {
    startTimer(0);
}

void PressWhen::timerEvent(QTimerEvent* event) {
    if (pressed || !robot || !condition())
        return;
    killTimer(event->timerId());
    pressed = robot->Press(action);
}
