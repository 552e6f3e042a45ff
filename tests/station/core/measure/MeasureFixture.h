#pragma once
// The core's measuring loops on the demo part: the simulator with the demo scene (noise on, no
// thickness spots, no instrument delays) serving on an ephemeral loopback port in this process, the
// driver connected to it, the loops' instrument over the driver, the demo's data root (drive file
// and tool definition) in a temporary folder, default settings and a log kept in memory. Time
// scale 0: every wait returns at once.

#include "RadarInstrument.h"
#include "SimDemo.h"
#include "SimServer.h"
#include "log/LogSink.h"
#include "measure/BallObserver.h"
#include "measure/ScanPass.h"
#include "points/LocPointList.h"
#include "points/ScanPointList.h"
#include "settings/QueltSettings.h"

#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

class MemoryLog : public LogSink {
public:
    void AddLogEntry(const QString& text) override { entries << text; }
    void AddLogEntries(const QStringList& lines) override {
        if (!lines.isEmpty())
            entries << lines.join('\n');
    }
    int Count(const QString& prefix) const;
    bool Has(const QString& entry) const { return entries.contains(entry); }
    QStringList entries;
};

// What the loops told the window, in order ("reached 3", "taken 3", "failed 2: why", ...).
class RecordingObserver : public ScanObserver, public BallObserver {
public:
    void PassStarted() override { events << "pass"; }
    void PointReached(int index) override { events << QString("reached %1").arg(index); }
    void PointTaken(int index) override { events << QString("taken %1").arg(index); }
    void PassCompleted() override { events << "completed"; }
    void BallReached(int index) override { events << QString("reached %1").arg(index); }
    void BallChanged(int index) override { events << QString("changed %1").arg(index); }
    void BallFailed(int index, const QString& reason) override {
        events << QString("failed %1: %2").arg(index).arg(reason);
    }
    int Count(const QString& prefix) const;
    QStringList events;
};

class MeasureFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Injects a simulator fault, as the control channel would.
    void InjectFault(const QJsonObject& fault);
    // A fault at the named drive points' inner-surface positions.
    QJsonObject PointFault(const QString& kind, const QStringList& names, int times = -1) const;
    // Moves the instrument on its stand by `inches` along X, at once.
    void MoveInstrument(double inches);
    int Requests(const QString& op) const { return sim->Instrument().OperationCount(op); }

    // The IML scan's run against the instrument, told to `observer` and `progress`.
    ScanRun ImlRun(ScanObserver* observer = nullptr, ProgressPresenter* progress = nullptr);
    BallRun Balls(double qualityThreshold, BallObserver* observer = nullptr);
    // The demo tool definition's balls, none measured.
    void LoadBalls(LocPointList& balls) const;
    // The balls as an accepted locate leaves them to its drift check: each ball's reference is its
    // true centre (instrument frame), none measured in the check yet.
    void LoadDriftReferences(LocPointList& balls) const;

    // What the instrument truly sees of the inner surface (the film's face) at the point's nominal
    // along its normal, as its error along that normal less the film thickness setting; and the
    // stated repeatability of the point's measurement.
    double TrueImlError(const ScanPoint& point) const;
    double PointSigma(const ScanPoint& point) const;
    // The true centre of the ball, instrument frame, and five times the root sum of its stated
    // repeatability over the three coordinates.
    Vector TrueCentre(const QString& ball) const;
    double BallBound(const QString& ball) const;
    int Row(const QString& name) const;

    QTemporaryDir dir;
    QString root;
    SimScene scene;
    std::unique_ptr<SimServer> sim;
    std::unique_ptr<CRadar> radar;
    std::unique_ptr<RadarInstrument> instrument;
    QueltSettings settings;
    MemoryLog log;
    ScanPointList points; // the demo drive file
    std::vector<SimDemo::DrivePoint> drive;
};
