#pragma once
// Planning one surface scan point: where the beam is aimed, the angle at which it meets the
// surface, the two instrument-frame positions the measurement runs between, and the scan
// parameters (region) that angle selects. Also the incidence pre-check of a whole list and the
// error of a measured point along its normal. Lengths in inches, angles in degrees; the
// instrument frame is Cartesian, the instrument at its origin. The station side turns the
// positions into instrument readings with the driver's conversion (instrument/ScanMeasurement).

#include "zel/ZelGeometry.h"

#include <QString>
#include <QStringList>

class QueltSettings;
class ScanPoint;
class ScanPointList;

// The scan parameters of one region of the settings, or none when the angle is beyond every
// region's limit.
struct ScanRegionChoice {
    int region = 0; // 1 to 3; 0 beyond the measurement limit
    double boxDimension = 0.0;
    int stacking = 0;  // truncated toward zero
    int numPoints = 0; // truncated toward zero

    bool BeyondLimit() const { return region == 0; }
};

// Regions are tested in the order 1, 2, 3 and every one whose limit is at least the angle
// replaces the choice so far: the last qualifying region wins. With limits 20, 45, 60 every angle
// up to 60 selects region 3; with 60, 45, 20 an angle of 30 selects region 2.
ScanRegionChoice ChooseScanRegion(double incidenceDeg, const QueltSettings& settings);

struct ScanPointPlan {
    double incidenceDeg = 0.0; // 0 when the beam meets the surface head-on
    Vector start;              // the aim origin, instrument frame
    Vector end;                // one ray length (Ray's default) further along the normal
    ScanRegionChoice region;
};

// The point every aim, error and re-aim of a scan starts from: the IML nominal for a step of the
// IML phase, the tool-surface nominal otherwise.
Vector ScanAimOrigin(const ScanPoint& point, bool imlPhase);

// `partToInstrument` is the inverse of the context's instrument-to-part transform; callers that
// plan many points invert it once. The instrument sits at the origin of its frame.
double ScanIncidenceAngle(const ScanPoint& point, bool imlPhase, const Transform& partToInstrument);
ScanPointPlan PlanScanPoint(const ScanPoint& point, bool imlPhase, const Transform& partToInstrument,
                            const QueltSettings& settings);
// The aim origin in the instrument frame, where the beam is sent to point at the point.
Vector ScanAimPoint(const ScanPoint& point, bool imlPhase, const Transform& partToInstrument);

// The log line of a planned point: its scan parameters, or that it is skipped.
QString ScanPlanLogLine(const QString& name, const ScanPointPlan& plan);

// Every point, measured or not, whose incidence angle is beyond all region limits, one line each
// ("Pt: <name>, incidence angle = <angle> deg."), in list order.
QStringList PointsBeyondIncidenceLimit(const ScanPointList& points, bool imlPhase,
                                       const Transform& instrumentToPart, const QueltSettings& settings);

// Deviation of `measuredPart` from the aim origin along the point's normal (signed, inches); the
// IML phase measures the release film on the part, so its thickness is taken off.
double ScanErrorAlongNormal(const ScanPoint& point, const Vector& measuredPart, bool imlPhase,
                            double filmThickness);
