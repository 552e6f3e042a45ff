// The instrument's operational checks: linearization, self test, flip test and the others.
#include "SimInstrument.h"

#include "SimParams.h"

#include <cmath>

// Callers build both sets of fields beforehand, so the random numbers drawn do not depend on
// whether a fault is present. The outcome is not marked as a measurement, so checks do not advance
// drift or moved-ball counts.
SimOutcome SimInstrument::OpCheckOutcome(const QString& op, double seconds, QJsonObject good,
                                         QJsonObject bad) {
    SimOutcome o;
    o.timed = true;
    o.seconds = seconds;
    o.fields = good;
    if (const std::optional<SimFault> f = faults.Find(
            SimFault::Kind::OpCheckFail, [&](const SimFault& x) { return x.MatchesOp(op); }, o.faultUses)) {
        o.fields = bad;
        // With valuesOnly the call succeeds and only the values look bad; otherwise it fails and
        // still carries the bad values.
        if (!f->valuesOnly) {
            o.ok = false;
            o.reason = QString("%1 failed").arg(op);
        }
    }
    return o;
}

SimOutcome SimInstrument::OpCheckLinearization(const QJsonObject&) {
    // The absolute value lets noise only raise the figure, so a healthy result does not fall below
    // 2.0 nor a bad one below 14.5.
    return OpCheckOutcome("OpCheckLinearization", 4.0, {{"linearity", 2.0 + std::fabs(Gauss(0.4))}},
                          {{"linearity", 14.5 + std::fabs(Gauss(0.5))}});
}

SimOutcome SimInstrument::OpCheckSelfTest(const QJsonObject&) {
    QJsonObject good{{"RefArmLength", 11.811 + Gauss(0.00005)},
                     {"RefArmQuality", 92.0 + Gauss(1.0)},
                     {"MirrorMeasurementCount", 100},
                     {"MirrorMeasurementRangeMean", 3.937 + Gauss(0.00005)},
                     {"MirrorMeasurementRangeStdDev", 0.00008 + std::fabs(Gauss(0.00001))},
                     {"MirrorMeasurementQualityMean", 90.0 + Gauss(1.0)},
                     {"MirrorMeasurementQualityStdDev", 1.2 + std::fabs(Gauss(0.1))},
                     {"PassedRefArmQuality", 1},
                     {"PassedMirrorOffsetDelta", 1},
                     {"PassedMirrorOffsetStdDev", 1},
                     {"PassedMirrorMeanQuality", 1},
                     {"PassedOverall", 1}};
    // Starting from a copy keeps the lengths and spreads equal in both sets. Each lowered quality
    // has its own flag cleared, and the overall flag goes with them, so the record agrees with
    // itself.
    QJsonObject bad = good;
    bad["RefArmQuality"] = 31.0 + Gauss(1.0);
    bad["MirrorMeasurementQualityMean"] = 38.0 + Gauss(1.0);
    bad["PassedRefArmQuality"] = 0;
    bad["PassedMirrorMeanQuality"] = 0;
    bad["PassedOverall"] = 0;
    return OpCheckOutcome("OpCheckSelfTest", 8.0, good, bad);
}

// Both sights are noisy readings of the same point, the first hit along the current aim. A flip
// fault alone leaves the call successful and shows only in the values and the text.
SimOutcome SimInstrument::OpCheckFlipTest(const QJsonObject&) {
    const SimHit h = world.CastRay(BeamOrigin(), BeamDirection(aim), 0.0, 5000.0, true);
    if (!h.hit)
        return SimOutcome::Fail("no target in the beam for the flip test");
    const Vector truth = XYZToRangeAzEl(ToInstrument(h.point));
    const double incidence = SimWorld::IncidenceDeg(BeamOrigin(), h.point, h.normal);
    // Front and back sights of a healthy instrument agree within a few tenths of a thousandth.
    const Vector front = truth + Vector(Gauss(0.00012), Gauss(0.00015), Gauss(0.00015));
    Vector back = truth + Vector(Gauss(0.00012), Gauss(0.00015), Gauss(0.00015));
    // Kept apart because the outcome that will carry the uses is not built until the end.
    SimFaultUses uses;
    const std::optional<SimFault> bad = faults.Find(
        SimFault::Kind::FlipOutOfTolerance, [](const SimFault&) { return true; }, uses);
    Vector diff = front - back;
    if (bad && bad->hasDifference) {
        // Exactly the difference asked for, so that a limit can be hit to the last digit.
        diff = bad->difference;
        back = front - diff;
    } else if (bad) {
        // The difference is front minus back, so its signs come out opposite: about -0.0042,
        // 0.0031 and -0.0024, plus noise.
        back += Vector(0.0042, -0.0031, 0.0024);
        diff = front - back;
    }
    const QJsonObject fields{{"front", MeasurementJson(front, errors.SurfaceQuality(incidence, 1.0))},
                             {"back", MeasurementJson(back, errors.SurfaceQuality(incidence, 1.0))},
                             {"difference", ZelJson::VectorToJson(diff)},
                             {"text", bad ? "front/back difference exceeds the instrument's limits"
                                          : "front/back difference within the instrument's limits"}};
    // An injected op-check failure fails the call and keeps the readings in the record.
    SimOutcome o = OpCheckOutcome("OpCheckFlipTest", 6.0, fields, fields);
    // Appended rather than assigned, since the list may already hold an op-check failure that must
    // be spent as well.
    o.faultUses.insert(o.faultUses.end(), uses.begin(), uses.end());
    return o;
}

SimOutcome SimInstrument::OpCheckStareTest(const QJsonObject&) {
    // There are no values to spoil, so a fault shows only as a failed call; one with valuesOnly
    // changes nothing in the reply but is still spent.
    return OpCheckOutcome("OpCheckStareTest", 5.0, {}, {});
}

SimOutcome SimInstrument::OpCheckFullComp(const QJsonObject&) {
    return OpCheckOutcome("OpCheckFullComp", 15.0, {}, {});
}

SimOutcome SimInstrument::OpCheckLOSeparation(const QJsonObject& p) {
    QString error;
    int region = 0;
    SIM_REQUIRE(SimParams::ReadInt(p, "region", region, error));
    if (region < 1 || region > 3)
        return SimOutcome::Fail("region must be 1, 2 or 3");
    // Builds one side's statistics under its own key prefix, drawing fresh noise at each call.
    auto side = [&](const char* prefix, double range) {
        QJsonObject o;
        o[QString("%1MeasurementCount").arg(prefix)] = 50;
        o[QString("%1MeasurementRangeMean").arg(prefix)] = range + Gauss(0.0001);
        o[QString("%1MeasurementRangeStdDev").arg(prefix)] = 0.0002 + std::fabs(Gauss(0.00002));
        o[QString("%1MeasurementQualityMean").arg(prefix)] = 88.0 + Gauss(1.0);
        o[QString("%1MeasurementQualityStdDev").arg(prefix)] = 1.5 + std::fabs(Gauss(0.1));
        return o;
    };
    // Region 2 pairs 2 with 3: the primary mean lies near 787.4 and the secondary near 787.42.
    QJsonObject good{{"PrimaryLO", region}, {"SecondaryLO", region + 1}};
    for (const QJsonObject& part :
         {side("PrimaryLO", 393.7 * region), side("SecondaryLO", 393.7 * region + 0.02)})
        for (auto it = part.begin(); it != part.end(); ++it)
            good[it.key()] = it.value();
    QJsonObject bad = good;
    // Set from the primary's noisy mean, so the gap is 1.7 whatever the noise, against about 0.02
    // in a good result.
    bad["SecondaryLOMeasurementRangeMean"] = good["PrimaryLOMeasurementRangeMean"].toDouble() + 1.7;
    return OpCheckOutcome("OpCheckLOSeparation", 5.0, good, bad);
}
