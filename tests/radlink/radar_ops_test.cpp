// Every driver operation against the simulator: replies, records, measurements, conversions and the
// owner's callbacks.
#include "RadlinkFixture.h"

#include <QDateTime>
#include <cmath>

// The table checks that the listed operations return 1. The lines after it set values and read
// them back, which shows that the arguments arrive and not just that a reply comes.
TEST_F(RadlinkTest, EveryOperationIsAnswered) {
    const struct {
        const char* name;
        std::function<int(CRadar&)> call;
    } ops[] = {
        {"Initialize kRV7", [](CRadar& r) { return r.Initialize(nullptr, CRadar::kRV7); }},
        {"Initialize kRV8", [](CRadar& r) { return r.Initialize(nullptr, CRadar::kRV8); }},
        {"Initialize kRV9", [](CRadar& r) { return r.Initialize(nullptr, CRadar::kRV9); }},
        {"SetPosition", [](CRadar& r) { return r.SetPosition(Vector(110, 12.5, -40)); }},
        {"WaitBusy", [](CRadar& r) { return r.WaitBusy(5.0); }},
        {"SetRedLaserIntensity", [](CRadar& r) { return r.SetRedLaserIntensity(100); }},
        {"SetFocusLimits", [](CRadar& r) { return r.SetFocusLimits(0.0, 600.0); }},
        {"SetCameraAutoFocus on", [](CRadar& r) { return r.SetCameraAutoFocus(1); }},
        {"SetCameraAutoFocus off", [](CRadar& r) { return r.SetCameraAutoFocus(0); }},
        {"SetCameraFocusDistance", [](CRadar& r) { return r.SetCameraFocusDistance(120.0); }},
        {"OpCheckLinearization", [](CRadar& r) { return r.OpCheckLinearization(); }},
        {"OpCheckSelfTest", [](CRadar& r) { return r.OpCheckSelfTest(); }},
        {"OpCheckStareTest", [](CRadar& r) { return r.OpCheckStareTest(); }},
        {"OpCheckFullComp", [](CRadar& r) { return r.OpCheckFullComp(); }},
        {"OpCheckLOSeparation 1", [](CRadar& r) { return r.OpCheckLOSeparation(1); }},
        {"Stop with nothing running", [](CRadar& r) { return r.Stop(); }},
        {"Home", [](CRadar& r) { return r.Home(); }},
    };
    for (const auto& op : ops)
        EXPECT_EQ(op.call(radar), 1) << op.name << ": " << radar.LastError().toStdString();

    Vector aim;
    // The table ended with Home, so the aim is set afresh here before it is read back.
    ASSERT_EQ(radar.SetPosition(Vector(95, -20, -35)), 1);
    ASSERT_EQ(radar.GetPosition(aim), 1);
    EXPECT_LT(aim.Distance(Vector(95, -20, -35)), 1e-9);
    double mn = 0, mx = 0;
    ASSERT_EQ(radar.SetFocusLimits(80, 500), 1);
    ASSERT_EQ(radar.GetFocusLimits(mn, mx), 1);
    // Exact comparison is fine: 80 and 500 are whole numbers, which a double holds and JSON
    // carries without rounding.
    EXPECT_EQ(mn, 80);
    EXPECT_EQ(mx, 500);
    QString host;
    int port = 0;
    ASSERT_EQ(radar.GetRadarConnectionInfo(host, port), 1);
    EXPECT_EQ(host, "127.0.0.1");
    // The server was started on port 0, so the expected number is the one the system assigned.
    EXPECT_EQ(port, server->Port());
    EXPECT_EQ(radar.GetSerialNumber(), "RV9-SIM-0042");
}

TEST_F(RadlinkTest, RefusedRequestsFailWithTheInstrumentsReason) {
    // Several rows sit just past a value that is accepted elsewhere in this file: intensity 100
    // and LO region 3 pass, 101 and 4 do not. The limits 80 and 500 pass in order and fail when
    // reversed.
    const struct {
        const char* name;
        std::function<int(CRadar&)> call;
        const char* reason;
    } ops[] = {
        {"intensity 101", [](CRadar& r) { return r.SetRedLaserIntensity(101); }, "0 to 100"},
        {"LO region 4", [](CRadar& r) { return r.OpCheckLOSeparation(4); }, "region"},
        {"focus limits reversed", [](CRadar& r) { return r.SetFocusLimits(500, 80); }, "focus limits"},
        {"hardware class 5", [](CRadar& r) { return r.Initialize(nullptr, 5); }, "hardware class 5"},
        {"elevation 95", [](CRadar& r) { return r.SetPosition(Vector(10, 0, 95)); }, "elevation"},
        {"WaitBusy negative", [](CRadar& r) { return r.WaitBusy(-1); }, "0 seconds or more"},
    };
    for (const auto& op : ops) {
        EXPECT_EQ(op.call(radar), 0) << op.name;
        EXPECT_TRUE(radar.LastError().contains(op.reason))
            << op.name << " gave: " << radar.LastError().toStdString();
        // A refusal is an ordinary reply, so it must not be treated as a lost connection.
        EXPECT_TRUE(radar.IsConnected());
    }
}

TEST_F(RadlinkTest, OpCheckRecordsHoldRealisticValuesAndPrintAsTheBenchShowsThem) {
    CRadar::OpCheckLinearizationResults lin;
    ASSERT_EQ(radar.OpCheckLinearization(1, lin), 1);
    EXPECT_GT(lin.linearity, 0.0);
    // The same bound of 10 separates the outcomes in the fault test below, where a failed
    // linearization has to report more than 10.
    EXPECT_LT(lin.linearity, 10.0);
    // The count is asserted because the next line takes the first element. The format prints six
    // decimals, so 2.5 would read "linearity=2.500000 kHz".
    ASSERT_EQ(lin.ToLines().size(), 1);
    EXPECT_EQ(lin.ToLines()[0], QString::asprintf("linearity=%f kHz", lin.linearity));

    CRadar::OpCheckSelfTestResults self;
    ASSERT_EQ(radar.OpCheckSelfTest(1, self), 1);
    EXPECT_EQ(self.PassedOverall, 1);
    EXPECT_GT(self.MirrorMeasurementCount, 0);
    const QStringList selfLines = self.ToLines();
    ASSERT_EQ(selfLines.size(), 12);
    EXPECT_EQ(selfLines[2], QString("MirrorMeasurementCount=%1").arg(self.MirrorMeasurementCount));
    EXPECT_EQ(selfLines[11], "PassedOverall=TRUE");

    // The flip test needs a target in the beam.
    ASSERT_EQ(radar.SetPosition(TruthReading(1)), 1);
    CRadar::OpCheckFlipTestResults flip;
    ASSERT_EQ(radar.OpCheckFlipTest(1, flip), 1) << radar.LastError().toStdString();
    EXPECT_LT(std::fabs(flip.difference.x), 0.001);
    EXPECT_LT(std::fabs(flip.difference.y), 0.00125);
    // Both readings are turned into x, y, z before they are compared, so the bound of 0.3 is a
    // plain distance in inches. Between raw readings the distance would mix inches with degrees.
    EXPECT_LT(
        CRadar::TYMeasToXYZInches(flip.front.reading).Distance(CRadar::TYMeasToXYZInches(TruthReading(1))),
        0.3);
    // The reported difference must be front minus back, in that order and component by component.
    EXPECT_LT((flip.front.reading - flip.back.reading - flip.difference).Length(), 1e-9);
    const QStringList flipLines = flip.ToLines();
    ASSERT_EQ(flipLines.size(), 3);
    EXPECT_TRUE(flipLines[0].startsWith("front measurement: r="));
    EXPECT_TRUE(flipLines[2].startsWith("front/back difference: r="));

    CRadar::OpCheckLOSeparationResults lo;
    ASSERT_EQ(radar.OpCheckLOSeparation(3, 1, lo), 1);
    EXPECT_EQ(lo.PrimaryLO, 3);
    EXPECT_GT(lo.PrimaryLOMeasurementCount, 0);
    EXPECT_EQ(lo.ToLines().size(), 12);
    EXPECT_EQ(lo.ToLines()[0], "PrimaryLO=3");

    // The flip test with nothing in the beam fails with the instrument's reason.
    ASSERT_EQ(radar.SetPosition(Vector(100, 180, 60)), 1);
    EXPECT_EQ(radar.OpCheckFlipTest(1, flip), 0);
    EXPECT_TRUE(radar.LastError().contains("no target"));
}

// The record and the return value are separate results: a check may fail and still deliver its
// numbers, and an operator needs them to see how far off it was. The faults below cover both ways
// in which a failure can be reported.
TEST_F(RadlinkTest, FailedOpChecksStillFillTheirRecords) {
    Inject({{"kind", "opCheckFail"}, {"op", "OpCheckLinearization"}, {"times", 1}});
    CRadar::OpCheckLinearizationResults lin;
    EXPECT_EQ(radar.OpCheckLinearization(1, lin), 0);
    EXPECT_GT(lin.linearity, 10.0);
    EXPECT_TRUE(radar.LastError().contains("failed"));
    // The fault was limited to one use, so the same record is now filled by a passing check and
    // must show the new value.
    EXPECT_EQ(radar.OpCheckLinearization(1, lin), 1); // once only
    EXPECT_LT(lin.linearity, 10.0);

    // In this mode the failure sits in the values: the call returns 1 because the test ran, while
    // PassedOverall is 0. A caller that looks at the return value alone would miss it.
    Inject({{"kind", "opCheckFail"}, {"op", "OpCheckSelfTest"}, {"mode", "values"}});
    CRadar::OpCheckSelfTestResults self;
    EXPECT_EQ(radar.OpCheckSelfTest(1, self), 1);
    EXPECT_EQ(self.PassedOverall, 0);
    EXPECT_EQ(self.ToLines()[11], "PassedOverall=FALSE");

    Inject({{"kind", "opCheckFail"}, {"op", "OpCheckStareTest"}});
    EXPECT_EQ(radar.OpCheckStareTest(), 0);

    ASSERT_EQ(radar.SetPosition(TruthReading(1)), 1) << radar.LastError().toStdString();
    // The beam was put on the ball before this fault is set, so the failure cannot come from an
    // empty beam, which gives a different error.
    Inject({{"kind", "opCheckFail"}, {"op", "OpCheckFlipTest"}, {"times", 1}});
    CRadar::OpCheckFlipTestResults flip;
    EXPECT_EQ(radar.OpCheckFlipTest(1, flip), 0);
    EXPECT_TRUE(radar.LastError().contains("OpCheckFlipTest failed")) << radar.LastError().toStdString();
    EXPECT_GT(flip.front.quality, 0.0) << "the failed flip test keeps its record";
    EXPECT_GT(flip.back.reading.x, 0.0);
    EXPECT_LT((flip.front.reading - flip.back.reading - flip.difference).Length(), 1e-9);
    EXPECT_FALSE(flip.text.isEmpty());
}

TEST(RadarConversions, RoundTripAndFollowTheStatedAxes) {
    // A reading is range, azimuth and elevation, with both angles in degrees. For (1, 1, √2) the
    // range is √(1+1+2) = 2, the azimuth 45 and the elevation asin(√2/2) = 45. The origin has no
    // direction and gives zeros, and a point on the negative x axis gives +180.
    const struct {
        Vector xyz, reading;
    } known[] = {{{0, 0, 0}, {0, 0, 0}},
                 {{10, 0, 0}, {10, 0, 0}},
                 {{0, 10, 0}, {10, 90, 0}},
                 {{0, -10, 0}, {10, -90, 0}},
                 {{-10, 0, 0}, {10, 180, 0}},
                 {{0, 0, -7}, {7, 0, -90}},
                 {{1, 1, std::sqrt(2.0)}, {2, 45, 45}}};
    for (const auto& k : known) {
        EXPECT_LT(CRadar::XYZInchesToTYMeas(k.xyz).Distance(k.reading), 1e-9)
            << k.xyz.x << " " << k.xyz.y << " " << k.xyz.z;
        EXPECT_LT(CRadar::TYMeasToXYZInches(k.reading).Distance(k.xyz), 1e-9);
    }
    // The grid covers both signs of all three axes. Its points with negative x and y = 0 lie on
    // the seam of the azimuth, where 180 is allowed and -180 is not; that is why one bound below
    // is strict and the other is not.
    for (double x : {-150.0, -3.0, 0.5, 80.0})
        for (double y : {-200.0, -0.25, 0.0, 60.0})
            for (double z : {-90.0, -12.0, 0.0, 33.0}) {
                const Vector p(x, y, z);
                const Vector r = CRadar::XYZInchesToTYMeas(p);
                EXPECT_GT(r.y, -180.0);
                EXPECT_LE(r.y, 180.0);
                EXPECT_GE(r.z, -90.0);
                EXPECT_LE(r.z, 90.0);
                // The tolerance grows with the distance, because rounding in the angles shifts a
                // far point more. For (-150, -200, -90) the length is about 266 and the tolerance
                // about 2.7e-7.
                EXPECT_LT(CRadar::TYMeasToXYZInches(r).Distance(p), 1e-9 * (1 + p.Length()));
            }
}

TEST_F(RadlinkTest, BallsMeasuredHereAndThereLandWithinTheNoiseOfTheTruth) {
    for (int i = 0; i < static_cast<int>(scene.balls.size()); ++i) {
        const Vector truth = TruthReading(i);
        const Vector truthXyz = CRadar::TYMeasToXYZInches(truth);
        // Up to two radii off: the instrument searches around the expected centre.
        const Vector expected = CRadar::XYZInchesToTYMeas(truthXyz + Vector(0.3, -0.2, 0.1));
        CRadarMeasurement there;
        ASSERT_EQ(radar.MeasureToolingBallThere(expected, 0.25, there), 1) << radar.LastError().toStdString();
        // The bound depends on the ball's range and its noise factor, so it is worked out anew for
        // each ball.
        const double bound = BallBound(i);
        EXPECT_LT(CRadar::TYMeasToXYZInches(there.reading).Distance(truthXyz), bound)
            << scene.balls[i].name.toStdString();
        EXPECT_GE(there.quality, 40.0);
        EXPECT_EQ(there.serialNumber, "RV9-SIM-0042");
        EXPECT_EQ(there.temperatureValid, 1);
        EXPECT_NEAR(there.temperature, scene.temperatureC, 0.2);
        // The absolute value accepts a time stamp on either side of the present by up to a minute.
        EXPECT_LT(std::llabs(there.time.secsTo(QDateTime::currentDateTime())), 60);

        // The beam now rests on the ball: measure it here.
        CRadarMeasurement here;
        // This call is given no position. It relies on the beam that the call above left on the
        // ball, so the two measurements cannot be swapped.
        ASSERT_EQ(radar.MeasureToolingBallHere(0.25, here), 1) << radar.LastError().toStdString();
        EXPECT_LT(CRadar::TYMeasToXYZInches(here.reading).Distance(truthXyz), bound);
    }
    CRadarMeasurement none;
    // The same empty direction as in the flip test: without a ball there the call has to fail and
    // not return a made-up centre.
    ASSERT_EQ(radar.SetPosition(Vector(100, 180, 60)), 1);
    EXPECT_EQ(radar.MeasureToolingBallHere(0.25, none), 0);
    EXPECT_TRUE(radar.LastError().contains("no tooling ball"));
}

TEST_F(RadlinkTest, SviFindsTheInnerSurfaceWithThePartOnAndTheToolWithItOff) {
    const Transform toInstrument = !scene.instrumentToTool;
    SimDemo::DrivePoint point;
    for (const SimDemo::DrivePoint& p : SimDemo::DrivePoints(scene))
        if (p.name == "C22")
            point = p;
    // Ends the test when the loop found no such point, since the lines below would otherwise work
    // with an unfilled one.
    ASSERT_EQ(point.name, "C22");
    // The step from the tool surface to the inner surface, divided by the nominal thickness, is
    // the direction of measurement with length one. Dot products with it are therefore distances
    // in inches.
    const Vector n = (point.iml - point.tool) / point.thickness;
    // True thickness minus nominal thickness at this point, so a part that is too thick gives a
    // positive value.
    const double trueExcess = scene.thickness.True(point.tool.x, point.tool.y) - point.thickness;

    CRadarMeasurement m;
    // The line runs from the nominal inner point outward along n. The real surface lies off that
    // nominal point by the excess plus the film, and the measurement has to find it within its
    // search box.
    ASSERT_EQ(radar.MeasureSVI(Reading(toInstrument, point.iml), Reading(toInstrument, point.iml + n), 0.118,
                               8, 50, m),
              1)
        << radar.LastError().toStdString();
    // The film's outer face, within five times the stated repeatability of this point.
    const double bound =
        5 * Sim().ErrorModel().SurfacePointSigma(m.reading.x, SimDemo::PlannedIncidence(scene, point), 8, 50);
    // Back from the instrument's reading to the tool frame, in which the drive point and n are
    // given.
    const Vector inner = scene.instrumentToTool * CRadar::TYMeasToXYZInches(m.reading);
    // The distance along n from the nominal inner point. With an excess of 0.010 and a film of
    // 0.003, for example, 0.013 would be expected.
    EXPECT_NEAR((inner - point.iml).Dot(n), trueExcess + scene.filmThickness, bound);
    // Takes away the part along n and checks what is left, the sideways distance from the line. A
    // result with the right depth but beside the line would pass the check above and fail here.
    EXPECT_LT((inner - point.iml - n * (inner - point.iml).Dot(n)).Length(), 0.002); // on the line
    EXPECT_GE(m.quality, 70.0);

    // Removing the part uncovers the tool surface, which is then measured at the point's tool
    // position along the same direction.
    Sim().Execute("sim.SetPartPresent", {{"present", false}});
    ASSERT_EQ(radar.MeasureSVI(Reading(toInstrument, point.tool), Reading(toInstrument, point.tool + n),
                               0.118, 8, 50, m),
              1)
        << radar.LastError().toStdString();
    const Vector tool = scene.instrumentToTool * CRadar::TYMeasToXYZInches(m.reading);
    // The tool carries neither part nor film, so the expected offset is 0. The bound is the one
    // worked out for the inner surface.
    EXPECT_NEAR((tool - point.tool).Dot(n), 0.0, bound);

    // With the part gone, the inner surface's line holds nothing within the box.
    EXPECT_EQ(radar.MeasureSVI(Reading(toInstrument, point.iml), Reading(toInstrument, point.iml + n), 0.118,
                               8, 50, m),
              0);
    EXPECT_TRUE(radar.LastError().contains("no surface in range"));
    EXPECT_TRUE(radar.IsConnected());
}

TEST_F(RadlinkTest, DriftFaultMovesLaterMeasurements) {
    Inject({{"kind", "drift"},
            {"after", 2},
            {"transform", QJsonObject{{"translation", QJsonArray{0.05, 0, 0}}}}});
    // Taken before the fault acts, so it stays the undisturbed position for comparison while the
    // instrument later sees the ball elsewhere.
    const Vector truth = TruthReading(1);
    const Vector truthXyz = CRadar::TYMeasToXYZInches(truth);
    CRadarMeasurement m;
    // The fault lets two measurements pass unchanged, and both must still agree with the old
    // truth.
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(radar.MeasureToolingBallThere(truth, 0.25, m), 1);
        EXPECT_LT(CRadar::TYMeasToXYZInches(m.reading).Distance(truthXyz), BallBound(1))
            << "measurement " << i + 1;
    }
    ASSERT_EQ(radar.MeasureToolingBallThere(truth, 0.25, m), 1);
    // From the third measurement on the shift is in force: the ball appears 0.05 inch from its old
    // place, give or take the noise.
    EXPECT_NEAR(CRadar::TYMeasToXYZInches(m.reading).Distance(truthXyz), 0.05, BallBound(1));
    // TruthReading is asked again here and now includes the drift, so the measurement must agree
    // with it. That shows the drift moves the scene as the instrument sees it and is not an error
    // added to the measurement.
    EXPECT_LT(CRadar::TYMeasToXYZInches(m.reading).Distance(CRadar::TYMeasToXYZInches(TruthReading(1))),
              BallBound(1));
}

TEST_F(RadlinkTest, CallbacksFollowTheInstrumentsEvents) {
    EXPECT_EQ(radar.connected, 1);
    // Nothing has been requested yet in this test, so the position has to come from an event the
    // instrument sends by itself.
    ASSERT_TRUE(WaitFor([&] { return radar.positions > 0; }));
    ASSERT_EQ(radar.SetPosition(TruthReading(0)), 1);
    EXPECT_TRUE(WaitFor([&] { return radar.lastPosition.Distance(TruthReading(0)) < 1e-9; }));
    // Earlier operations have already raised these counters, so the check is made against their
    // present values and not against 0.
    const int busyBefore = radar.busy, availableBefore = radar.available;
    CRadarMeasurement m;
    ASSERT_EQ(radar.MeasureToolingBallHere(0.25, m), 1);
    // The events may be delivered after the reply that ends the call, so they are waited for and
    // not read at once.
    EXPECT_TRUE(WaitFor([&] { return radar.busy > busyBefore && radar.available > availableBefore; }));
    ASSERT_EQ(radar.SetFocusLimits(12, 345), 1);
    EXPECT_TRUE(WaitFor([&] { return radar.focusMin == 12 && radar.focusMax == 345; }));
    // The beam rests on a ball: a healthy return.
    EXPECT_TRUE(WaitFor([&] { return radar.snrs > 0; }, 3000));
    EXPECT_GT(radar.lastSnr, 10.0);
    radar.Disconnect();
    EXPECT_EQ(radar.disconnected, 1);
    // Read after Disconnect has returned, so events delivered before that point do not count
    // against the check.
    const int positions = radar.positions;
    // The condition is never true, so this simply keeps the event loop running for 300 ms and
    // gives a late event time to arrive. The result is of no interest.
    WaitFor([] { return false; }, 300);
    EXPECT_EQ(radar.positions, positions); // nothing arrives after a disconnect
}
