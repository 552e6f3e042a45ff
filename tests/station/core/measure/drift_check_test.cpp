#include "CancelAfterReports.h"
#include "MeasureFixture.h"

#include "measure/DriftCheck.h"
#include "zel/ZelRuntime.h"

#include <QJsonArray>

namespace {

// The drift check of balls an accepted locate measured where the instrument truly sees them.
class DriftCheckTest : public MeasureFixture {
protected:
    void SetUp() override {
        MeasureFixture::SetUp();
        LoadDriftReferences(balls);
    }
    LocPointList balls;
    DriftCheck check{balls};
};

// Judged against the truth: an instrument that stayed passes with every drift within the stated
// repeatability; one whose stand moved fails with every ball's drift the distance it moved.
TEST_F(DriftCheckTest, EachBallsDriftIsHowFarTheInstrumentMoved) {
    const struct {
        double moved;
        DriftEvaluation::Verdict verdict;
        const char* logged;
    } cases[] = {{0.0, DriftEvaluation::Verdict::Passed, "Drift test PASSED!"},
                 {0.004, DriftEvaluation::Verdict::MaxExceeded, "Max Drift Tolerance EXCEEDED!"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.moved);
        LoadDriftReferences(balls);
        check.secondPassDone = false;
        log.entries.clear();
        if (c.moved != 0.0)
            MoveInstrument(c.moved);
        RecordingObserver observer;

        ASSERT_EQ(check.Run(Balls(settings.driftQualityThreshold, &observer), settings),
                  DriftCheck::Result::Judged);

        EXPECT_EQ(check.evaluation.verdict, c.verdict);
        EXPECT_EQ(balls.measuredCount(), balls.GetSize());
        for (int i = 0; i < balls.GetSize(); ++i) {
            const LocPoint& ball = *balls.GetAt(i);
            EXPECT_NEAR(ball.delta.Length(), c.moved, BallBound(ball.name)) << ball.name.toStdString();
            EXPECT_TRUE(log.Has(QString("Measuring point %1 - SUCCEEDED - quality of %2 - drift %3")
                                    .arg(ball.name, QString::asprintf("%.1f", ball.quality),
                                         QString::asprintf("%f", ball.delta.Length()))));
            EXPECT_EQ(observer.events.count(QString("changed %1").arg(i)), 1);
        }
        EXPECT_EQ(log.Count("Drift Completed.  RMS = "), 1);
        EXPECT_TRUE(log.Has(c.logged));
    }
}

// Cancel on the ball-measuring window ends the pass before the next request and nothing is judged;
// the next run measures only the missing balls and judges them all.
TEST_F(DriftCheckTest, CancelOnTheMeasuringWindowEndsTheCheckUnjudged) {
    const int cancelAt = 4;
    {
        CancelProgressWindowsAfter cancel(cancelAt);
        EXPECT_EQ(check.Run(Balls(settings.driftQualityThreshold), settings), DriftCheck::Result::Stopped);
        EXPECT_TRUE(cancel.Presenter().Pressed());
    }
    EXPECT_EQ(Requests("MeasureToolingBallThere"), cancelAt - 1);
    EXPECT_EQ(balls.measuredCount(), cancelAt - 1);
    EXPECT_FALSE(check.secondPassDone);
    EXPECT_EQ(log.Count("Drift Completed."), 0) << "nothing judged";

    ASSERT_EQ(check.Run(Balls(settings.driftQualityThreshold), settings), DriftCheck::Result::Judged);
    EXPECT_EQ(Requests("MeasureToolingBallThere"), balls.GetSize()) << "no ball measured twice";
    EXPECT_EQ(check.evaluation.verdict, DriftEvaluation::Verdict::Passed);
}

} // namespace
