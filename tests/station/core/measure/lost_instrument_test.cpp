// The instrument lost in the middle of a loop (the simulator closes the connection unanswered, as a
// pulled cable does): the loop stops at once with one line naming the loss and the driver's reason,
// keeps everything measured, and after a reconnect goes on with what is left.
#include "MeasureFixture.h"

#include "locate/LocateFit.h"
#include "measure/DriftCheck.h"
#include "measure/LocateBallPass.h"
#include "measure/LocateRecheck.h"

#include <QJsonArray>

namespace {

class LostInstrumentTest : public MeasureFixture {
protected:
    void DropAfter(int requests) { InjectFault({{"kind", "dropConnection"}, {"after", requests}}); }
    void Reconnect() {
        ASSERT_EQ(radar->Connect("127.0.0.1", sim->Port()), 1) << radar->LastError().toStdString();
    }
    int LostLines() const { return log.Count("The connection to the instrument was lost: "); }
};

TEST_F(LostInstrumentTest, AScanStopsAtALostInstrumentAndGoesOnAfterAReconnect) {
    const int total = points.GetSize();
    ScanPass pass{points};
    DropAfter(10);

    ASSERT_EQ(pass.Run(ImlRun()), ScanPass::Result::InstrumentLost);
    EXPECT_EQ(pass.CountMeasured(), 10);
    EXPECT_EQ(LostLines(), 1);
    EXPECT_EQ(log.Count("Scan Point "), 10 + 1) << "the ten measured and the one that failed, no more";
    EXPECT_FALSE(pass.lostReason.isEmpty());
    EXPECT_FALSE(pass.secondPassDone) << "nothing judged";

    Reconnect();
    ASSERT_EQ(pass.Run(ImlRun()), ScanPass::Result::Finished);
    EXPECT_EQ(pass.CountMeasured(), total);
    EXPECT_EQ(LostLines(), 1);
}

// Both ball loops leave the ball they were measuring as it was (never failed) and stop.
TEST_F(LostInstrumentTest, TheBallLoopsStopAtALostInstrumentWithoutFailingBalls) {
    LocateFit fit;
    LoadBalls(fit.points);
    fit.locateTransform = scene.instrumentToTool;
    DropAfter(3);
    MeasureLocateBalls(fit, Balls(settings.locateQualityThreshold));
    EXPECT_EQ(fit.points.measuredCount(), 3);
    for (int i = 0; i < fit.points.GetSize(); ++i)
        EXPECT_NE(fit.points.GetAt(i)->status, LocPoint::kFailed) << fit.points.GetAt(i)->name.toStdString();
    EXPECT_EQ(LostLines(), 1);

    Reconnect();
    MeasureLocateBalls(fit, Balls(settings.locateQualityThreshold));
    EXPECT_EQ(fit.points.measuredCount(), fit.points.GetSize());

    LocPointList drift;
    LoadDriftReferences(drift);
    DropAfter(2);
    DriftCheck check(drift);
    EXPECT_EQ(check.Run(Balls(settings.driftQualityThreshold), settings), DriftCheck::Result::InstrumentLost);
    EXPECT_EQ(LostLines(), 2);
    Reconnect();
    EXPECT_EQ(check.Run(Balls(settings.driftQualityThreshold), settings), DriftCheck::Result::Judged);
    EXPECT_EQ(check.evaluation.verdict, DriftEvaluation::Verdict::Passed);
}

// After a reconnect the locate's balls are measured where they were: the locate holds when the
// head stayed, is solved again from the balls when it was nudged, and is refused when the balls
// are no longer where the check looks for them.
TEST_F(LostInstrumentTest, TheLocateIsCheckedAfterAReconnect) {
    struct Case {
        const char* what;
        double moved; // inches along X
        LocateRecheck::Verdict verdict;
    };
    const std::vector<Case> cases{
        {"the head stayed", 0.0, LocateRecheck::Verdict::Holds},
        {"the head was nudged", 0.004, LocateRecheck::Verdict::Relocated},
        {"the head was moved away", 3.0, LocateRecheck::Verdict::NotLocated},
    };
    LocateFit fit;
    LoadBalls(fit.points);
    fit.locateTransform = scene.instrumentToTool;
    ASSERT_TRUE(MeasureLocateBalls(fit, Balls(settings.locateQualityThreshold)));
    double moved = 0.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MoveInstrument(c.moved - moved);
        moved = c.moved;
        const LocateRecheck recheck =
            RecheckLocate(fit.points, Balls(settings.driftQualityThreshold), settings);
        EXPECT_EQ(recheck.verdict, c.verdict);
        if (c.verdict == LocateRecheck::Verdict::Relocated) {
            const Vector shift =
                recheck.instrumentToPart.GetTranslation() - scene.instrumentToTool.GetTranslation();
            EXPECT_GT(shift.Length(), 0.002) << "the new locate follows the head";
        }
    }
}

} // namespace
