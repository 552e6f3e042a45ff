/*
 * Checks the planning done before a scan: which region's box, stacking and point count suit an
 * incidence angle, where the measuring ray starts and ends, and which points lie beyond the limit.
 * Points are given in part coordinates and planned in instrument coordinates, so most tests carry
 * one fixed, turned transform between the two. The last test covers the step after measuring, the
 * signed error along a point's normal.
 */
#include "ScanTestData.h"
#include "scan/ScanPlanning.h"
#include "settings/QueltSettings.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

struct RegionCase {
    double limits[3];
    double angle;
    int region; // 0 beyond the limit
};

// Limits are inclusive and the last region whose limit is not exceeded wins. With limits 60, 45
// and 20, an angle of 30 fits regions 1 and 2 but not 3, so region 2 is chosen; 20.0 still fits
// region 3. With rising limits the third region covers everything up to 60.
const RegionCase kRegionCases[] = {
    {{20, 45, 60}, 10.0, 3}, {{20, 45, 60}, 0.0, 3},  {{20, 45, 60}, 60.0, 3}, {{20, 45, 60}, 60.5, 0},
    {{60, 45, 20}, 10.0, 3}, {{60, 45, 20}, 20.0, 3}, {{60, 45, 20}, 30.0, 2}, {{60, 45, 20}, 45.0, 2},
    {{60, 45, 20}, 50.0, 1}, {{60, 45, 20}, 60.0, 1}, {{60, 45, 20}, 61.0, 0}, {{20, 45, 60}, 90.0, 0},
};

class RegionChoice : public ::testing::TestWithParam<RegionCase> {};

TEST_P(RegionChoice, LastQualifyingRegionWins) {
    QueltSettings s;
    for (int i = 0; i < 3; ++i) {
        s.scanIncidenceAngle[i] = GetParam().limits[i];
        // Each region gets its own values, so parameters taken from the wrong region show up.
        s.scanBoxDimension[i] = 0.1 * (i + 1);
        s.scanStacking[i] = 2.9 + i; // whole numbers for the instrument, truncated
        // The products 10.7, 21.4 and 32.1 must come out as 10, 21 and 32.
        s.scanNumPoints[i] = 10.7 * (i + 1);
    }
    const ScanRegionChoice choice = ChooseScanRegion(GetParam().angle, s);
    ASSERT_EQ(choice.region, GetParam().region);
    // Region 0 has no parameters, and the index below would become -1.
    if (choice.BeyondLimit())
        return;
    const int i = choice.region - 1;
    EXPECT_DOUBLE_EQ(choice.boxDimension, 0.1 * (i + 1));
    EXPECT_EQ(choice.stacking, 2 + i);
    EXPECT_EQ(choice.numPoints, static_cast<int>(10.7 * (i + 1)));
}

INSTANTIATE_TEST_SUITE_P(Limits, RegionChoice, ::testing::ValuesIn(kRegionCases));

TEST(RegionChoice, DefaultsUseTheThirdRegionUpToTheLimit) {
    const QueltSettings s;
    const ScanRegionChoice choice = ChooseScanRegion(12.0, s);
    EXPECT_EQ(choice.region, 3);
    EXPECT_DOUBLE_EQ(choice.boxDimension, 0.118);
    EXPECT_EQ(choice.stacking, 8);
    EXPECT_EQ(choice.numPoints, 50);
}

// The instrument stands away from the part frame's origin, turned: planning must look from the
// instrument, not from the part frame's origin.
const Transform kInstrumentToPart = Transform::FromEulerXYZ(10.0, -5.0, 90.0, Vector(-6.0, -64.0, 100.0));

// The direction is normalized before it is used, so the tool nominal lies exactly 0.25 behind the
// IML nominal, whatever length the caller's vector has.
std::unique_ptr<ScanPoint> PointFacing(const Vector& iml, const Vector& direction) {
    auto p = std::make_unique<ScanPoint>();
    p->name = "P1";
    p->direction = direction;
    p->direction.Normalize();
    p->imlNominal = iml;
    p->nominal = iml - p->direction * 0.25;
    return p;
}

TEST(ScanIncidence, HeadOnIsZeroAndGrazingIsNinety) {
    // The instrument sits at its own frame's origin, so transforming the zero vector gives its
    // position in part coordinates.
    const Vector instrument = kInstrumentToPart * Vector(0, 0, 0);
    const Vector iml(5.0, 3.0, 0.5);
    const Transform partToInstrument = !kInstrumentToPart;

    EXPECT_NEAR(ScanIncidenceAngle(*PointFacing(iml, instrument - iml), true, partToInstrument), 0.0, 1e-9);

    // A cross product is perpendicular to both its factors, so this normal stands square to the
    // line of sight.
    const Vector sight = iml - instrument;
    EXPECT_NEAR(ScanIncidenceAngle(*PointFacing(iml, sight.Cross(Vector(0, 0, 1))), true, partToInstrument),
                90.0, 1e-9);
}

TEST(ScanIncidence, ToolPhaseAimsAtTheToolSurfaceNominal) {
    // The IML nominal is head-on; the tool nominal lies beside it on a slanted normal, so the two
    // phases see different angles from the same point record.
    const Vector instrument = kInstrumentToPart * Vector(0, 0, 0);
    const auto owner = PointFacing(Vector(5.0, 3.0, 0.5), instrument - Vector(5.0, 3.0, 0.5));
    ScanPoint& p = *owner;
    // Moving the tool nominal 20 sideways, at a distance of about 120 from the instrument, turns
    // the line of sight by roughly 9 degrees, well above the 1 degree asked for below.
    p.nominal = p.imlNominal + Vector(20, 0, 0);
    const Transform partToInstrument = !kInstrumentToPart;
    EXPECT_EQ(ScanAimOrigin(p, true), p.imlNominal);
    EXPECT_EQ(ScanAimOrigin(p, false), p.nominal);
    EXPECT_NEAR(ScanIncidenceAngle(p, true, partToInstrument), 0.0, 1e-9);
    EXPECT_GT(ScanIncidenceAngle(p, false, partToInstrument), 1.0);
}

TEST(ScanPlan, TheMeasurementRunsOneRayLengthAlongTheNormalFromTheAimOrigin) {
    const Vector iml(5.0, 3.0, 0.5);
    const auto owner = PointFacing(iml, Vector(0.2, 0.1, 1.0));
    const ScanPoint& p = *owner;
    const Transform partToInstrument = !kInstrumentToPart;
    const ScanPointPlan plan = PlanScanPoint(p, true, partToInstrument, QueltSettings());

    // The plan is in instrument coordinates, so both ends are carried back to the part frame
    // before they are compared with the point.
    EXPECT_NEAR((kInstrumentToPart * plan.start).Distance(iml), 0.0, 1e-9);
    EXPECT_NEAR((kInstrumentToPart * plan.end).Distance(iml + p.direction * Ray::kDefaultLength), 0.0, 1e-9);
    // The normal is about 43 degrees off the line of sight here, within the third region's default
    // limit.
    EXPECT_EQ(plan.region.region, 3);
    EXPECT_NEAR(ScanAimPoint(p, true, partToInstrument).Distance(plan.start), 0.0, 1e-12);
}

TEST(ScanPlan, LogLineNamesTheParametersOrTheSkip) {
    ScanPointPlan plan;
    plan.incidenceDeg = 12.5;
    plan.region = {3, 0.118, 8, 50};
    EXPECT_EQ(ScanPlanLogLine("A11", plan),
              "Pt: A11, Incidence Angle = 12.500000, so BoxDim = 0.118000, Stacking = 8, numPts = 50");
    plan.incidenceDeg = 61.0;
    // An empty choice is the beyond-limit case, which replaces the parameters in the line with the
    // skip text.
    plan.region = {};
    EXPECT_EQ(ScanPlanLogLine("A11", plan),
              "Pt: A11, Incidence Angle = 61.000000.  Beyond measurement limit.  Skipped.");
}

TEST(IncidencePreCheck, ListsOnlyThePointsBeyondTheLimitMeasuredOrNot) {
    const Vector instrument = kInstrumentToPart * Vector(0, 0, 0);
    ScanPointList points;
    for (int i = 0; i < 4; ++i) {
        const Vector iml(5.0 + i, 3.0, 0.5);
        // PointFacing returns an owning pointer; release() gives it up so that the point is not
        // deleted while the list still refers to it.
        points.Add(PointFacing(iml, instrument - iml).release());
        points.GetAt(i)->name = QString("P%1").arg(i + 1);
    }
    // P3 turned nearly edge-on (beyond 60 degrees); P4 measured and also edge-on.
    for (int i : {2, 3}) {
        ScanPoint& p = *points.GetAt(i);
        Vector across = (p.imlNominal - instrument).Cross(Vector(0, 0, 1));
        Vector toward = instrument - p.imlNominal;
        // Both vectors need unit length before they are mixed, or 0.3 would not be the ratio that
        // sets the angle: the arctangent of 1 / 0.3 is about 73 degrees.
        across.Normalize();
        toward.Normalize();
        p.direction = across + toward * 0.3; // about 73 degrees off head-on
        p.direction.Normalize();
    }
    points.GetAt(3)->status = true;
    // The pre-check takes the instrument-to-part transform, while the planning functions above
    // take its inverse.
    const QStringList lines = PointsBeyondIncidenceLimit(points, true, kInstrumentToPart, QueltSettings());
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("Pt: P3, incidence angle = 7")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith(" deg."));
    EXPECT_TRUE(lines[1].startsWith("Pt: P4, incidence angle = "));
}

TEST(ScanError, FilmBeyondTheImlNominalAndTheToolNominalItselfAreZero) {
    const double film = 0.0028;
    // The normal is the z axis, so the IML nominal is at z 3.25 and the tool nominal at 3.0, and
    // errors can be read straight from z.
    const auto owner = PointFacing(Vector(1, 2, 3.25), Vector(0, 0, 1));
    const ScanPoint& p = *owner;
    // In the IML phase the film thickness is taken off the distance: a reading 0.01 above the
    // nominal gives 0.01 - 0.0028 = 0.0072. The tool phase leaves the film out.
    EXPECT_NEAR(ScanErrorAlongNormal(p, p.imlNominal + p.direction * film, true, film), 0.0, 1e-15);
    EXPECT_NEAR(ScanErrorAlongNormal(p, p.nominal, false, film), 0.0, 1e-15);
    // Off the normal sideways changes nothing; along it counts with its sign.
    EXPECT_NEAR(ScanErrorAlongNormal(p, p.nominal + Vector(0.5, 0, -0.004), false, film), -0.004, 1e-12);
    EXPECT_NEAR(ScanErrorAlongNormal(p, p.imlNominal + Vector(0, 0, 0.01), true, film), 0.01 - film, 1e-12);
}

} // namespace
