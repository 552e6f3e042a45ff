#pragma once
// The demo part on the simulator: its data root (drive file, tool definition) written beside the
// station's, the job of the demo part, and the instrument placed where it truly stands (as an
// accepted locate leaves it), so that scan and drift steps can run in small plans of their own.

#include "StepsFixture.h"

#include "SimDemo.h"

#include <QJsonArray>
#include <vector>

class ProcScan;

class ScanFixture : public StepsFixture {
protected:
    void SetUp() override;

    // The demo data root for the instrument now serving, and a reset context holding the demo job
    // with an empty plan. Call after StartInstrument.
    void PrepareJob();
    // Appends a scan step loaded from the drive file; the tool scan pairs with `imlIndex`.
    ProcScan* AddScan(bool imlPhase, int imlIndex = -1);

    // The demo scene without the planted thickness spots: a surface with no real outliers.
    static SimScene CleanScene();
    const SimDemo::DrivePoint& Drive(const QString& name) const;
    int Row(const QString& name) const;
    // A fault at the named drive points (IML or tool-surface positions).
    QJsonObject PointFault(const QString& kind, const QStringList& names, bool iml, int times = -1) const;
    // Log entries that start with `prefix`.
    int CountEntries(const QString& prefix) const;
    // The planning entries of one point (each measuring attempt logs one).
    int Attempts(const QString& name) const { return CountEntries("Pt: " + name + ", Incidence Angle = "); }

    std::vector<SimDemo::DrivePoint> drive;
};

// Presses a button of the process window as soon as a condition holds while the step works
// (the step lets waiting events run between points).
class PressWhen : public QObject {
public:
    // `robot` is the fixture's, which the window's opening creates.
    PressWhen(const std::unique_ptr<OperatorRobot>& robot, std::function<bool()> condition, int action);
    bool Pressed() const { return pressed; }

private:
    void timerEvent(QTimerEvent*) override;
    const std::unique_ptr<OperatorRobot>& robot;
    std::function<bool()> condition;
    int action;
    bool pressed = false;
};
