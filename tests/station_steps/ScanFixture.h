#pragma once
// The demo part on the simulator: its data root (drive file, tool definition) written beside the
// station's, the job of the demo part, and the instrument placed where it truly stands (as an
// accepted locate leaves it), so that scan and drift steps can run in small plans of their own.

#include "StepsFixture.h"

#include "SimDemo.h"

#include <QJsonArray>
#include <vector>

class ProcDrift;
class ProcLocate;
class ProcResults;
class ProcScan;

class ScanFixture : public StepsFixture {
protected:
    void SetUp() override;

    // The demo data root for the instrument now serving, and a reset context holding the demo job
    // with an empty plan. Call after StartInstrument.
    void PrepareJob();
    // Appends a scan step loaded from the drive file; the tool scan pairs with `imlIndex`.
    ProcScan* AddScan(bool imlPhase, int imlIndex = -1);
    // Appends a locate step that is done: every ball of the tool definition measured where the
    // instrument truly sees it, as an accepted locate leaves them.
    ProcLocate* AddLocatedBalls(bool imlPhase);
    // Appends the drift check of the locate step at `locateIndex` guarding the scan at `scanIndex`.
    ProcDrift* AddDrift(bool imlPhase, int locateIndex, int scanIndex);
    // Appends the thickness analysis of the two scan steps.
    ProcResults* AddResults(int imlIndex, int toolIndex);
    // Moves the instrument on its stand by `inches` along X, at once.
    void MoveInstrument(double inches);

    // The demo scene without the planted thickness spots, no instrument delays: a surface with no
    // real outliers.
    static SimScene CleanScene();
    const SimDemo::DrivePoint& Drive(const QString& name) const;
    int Row(const QString& name) const;
    // A fault at the named drive points (IML or tool-surface positions).
    QJsonObject PointFault(const QString& kind, const QStringList& names, bool iml, int times = -1) const;
    // The stated repeatability of point `i` of `scan` along its normal (the simulator's error model
    // at the point's range, incidence and region).
    double PointSigma(const ProcScan& scan, int i) const;
    // What the instrument truly sees along the line through `point` along `normal` (tool frame): the
    // film's outer face while the part is on, else the tool.
    Vector TrueSeen(const Vector& point, const Vector& normal) const;
    // Log entries that start with `prefix`.
    int CountEntries(const QString& prefix) const;
    // The planning entries of one point (each measuring attempt logs one).
    int Attempts(const QString& name) const { return CountEntries("Pt: " + name + ", Incidence Angle = "); }

    std::vector<SimDemo::DrivePoint> drive;
};
