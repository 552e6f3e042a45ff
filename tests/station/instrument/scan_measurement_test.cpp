/*
 * Checks the two directions between a planned scan point and the radar: plan positions turned into
 * readings to aim at, and a reading turned back into a part position, an instrument position and
 * an error along the point's normal. Both tests build their point with Face and share one
 * instrument-to-part transform, whose inverse takes part positions to the instrument.
 */
#include "ScanMeasurement.h"
#include "points/ScanPoint.h"
#include "radlink/Radar.h"
#include "scan/ScanPlanning.h"
#include "settings/QueltSettings.h"

#include <gtest/gtest.h>

namespace {

const Transform kInstrumentToPart = Transform::FromEulerXYZ(10.0, -5.0, 90.0, Vector(-6.0, -64.0, 100.0));

// Sets up a point whose tool nominal lies 0.25 behind the IML nominal along the unit direction.
// The direction is taken by value because it is normalised here, and without that the 0.25 would
// be scaled by its length.
void Face(ScanPoint& p, const Vector& iml, Vector direction) {
    direction.Normalize();
    p.name = "P1";
    p.direction = direction;
    p.imlNominal = iml;
    p.nominal = iml - direction * 0.25;
}

TEST(ScanReadings, ThePlannedPositionsAsReadings) {
    ScanPoint p;
    Face(p, Vector(5.0, 3.0, 0.5), Vector(0.2, 0.1, 1.0));
    const ScanPointPlan plan = PlanScanPoint(p, true, !kInstrumentToPart, QueltSettings());
    Vector start, end;
    ScanReadings(plan, start, end);
    EXPECT_NEAR(CRadar::TYMeasToXYZInches(start).Distance(plan.start), 0.0, 1e-9);
    EXPECT_NEAR(CRadar::TYMeasToXYZInches(end).Distance(plan.end), 0.0, 1e-9);
}

TEST(TakeScanMeasurement, TheReadingInBothFramesAndTheErrorAlongTheNormal) {
    const double film = 0.0028;
    ScanPoint p;
    Face(p, Vector(5.0, 3.0, 0.5), Vector(0, 0, 1));
    p.temperatureF = 55.0;
    p.outlier = true;
    // The surface lies film + 0.003 above the IML nominal. With the film taken off, the IML phase
    // must report 0.003.
    const Vector surface = p.imlNominal + Vector(0, 0, film + 0.003);

    CRadarMeasurement m;
    m.reading = CRadar::XYZInchesToTYMeas((!kInstrumentToPart) * surface);
    m.quality = 88.5;
    m.serialNumber = "RV9-1";
    m.time = QDateTime(QDate(2024, 3, 15), QTime(9, 30));
    m.temperatureValid = 0;
    m.temperature = 20.0;
    TakeScanMeasurement(p, m, kInstrumentToPart, true, film);

    EXPECT_TRUE(p.status);
    EXPECT_TRUE(p.outlier) << "flags are the caller's";
    EXPECT_EQ(p.reading, m.reading);
    EXPECT_NEAR(p.measured.Distance(surface), 0.0, 1e-9);
    EXPECT_NEAR(p.measuredInstrument.Distance((!kInstrumentToPart) * surface), 0.0, 1e-9);
    EXPECT_NEAR(p.error, 0.003, 1e-9);
    EXPECT_DOUBLE_EQ(p.quality, 88.5);
    EXPECT_EQ(p.serialNumber, "RV9-1");
    EXPECT_EQ(p.time, m.time);
    EXPECT_DOUBLE_EQ(p.temperatureF, 55.0) << "no temperature reported: the old value stays";

    m.temperatureValid = 1;
    TakeScanMeasurement(p, m, kInstrumentToPart, false, film);
    EXPECT_NEAR(p.temperatureF, 68.0, 1e-12);
    // The tool nominal is 0.25 below the IML nominal, so the same surface is now 0.25 + 0.0028 +
    // 0.003 = 0.2558 away.
    EXPECT_NEAR(p.error, 0.25 + film + 0.003, 1e-9)
        << "the tool phase measures from the tool nominal, no film";
}

} // namespace
