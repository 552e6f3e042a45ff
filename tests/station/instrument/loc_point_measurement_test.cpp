/*
 * Calls SetFromMeasurement twice on one LocPoint and checks what each call copies or converts. The
 * first call marks the measured temperature invalid and the second marks it valid, so the two
 * together show the one field that depends on a flag.
 */
#include "LocPointMeasurement.h"
#include "points/LocPoint.h"
#include "radlink/Radar.h"

#include <cmath>
#include <gtest/gtest.h>

TEST(LocPoint, SetFromMeasurementTakesReadingAndOnlyAValidTemperature) {
    LocPoint p;
    // These starting values differ from what the call should leave, so a field that was not
    // written shows up.
    p.temperatureF = 55.0;
    p.status = LocPoint::kFailed;

    CRadarMeasurement m;
    m.reading = Vector(200.0, 30.0, 10.0); // range, azimuth, elevation
    m.quality = 0.8;
    m.serialNumber = "RV9-1";
    m.time = QDateTime(QDate(2026, 2, 3), QTime(4, 5, 6));
    m.temperatureValid = 0;
    m.temperature = 20.0;
    SetFromMeasurement(p, m);

    // The expected position is worked out here from range and angles in degrees, without the
    // conversion under test.
    const double az = 30.0 * M_PI / 180.0, el = 10.0 * M_PI / 180.0;
    const Vector expected(200.0 * std::cos(el) * std::cos(az), 200.0 * std::cos(el) * std::sin(az),
                          200.0 * std::sin(el));
    EXPECT_EQ(p.status, LocPoint::kMeasured);
    EXPECT_TRUE(p.measuredOnce);
    EXPECT_EQ(p.reading, m.reading);
    EXPECT_NEAR(p.measured.Distance(expected), 0.0, 1e-9);
    EXPECT_EQ(p.serialNumber, "RV9-1");
    EXPECT_EQ(p.quality, 0.8);
    EXPECT_EQ(p.time, m.time);
    EXPECT_EQ(p.temperatureF, 55.0) << "an invalid temperature keeps the earlier value";

    m.temperatureValid = 1;
    SetFromMeasurement(p, m);
    // 20.0 Celsius is 20 * 1.8 + 32 = 68 Fahrenheit.
    EXPECT_DOUBLE_EQ(p.temperatureF, 68.0);
}
