#include "CancelAfterReports.h"
#include "MeasureFixture.h"

#include "locate/LocateFit.h"
#include "measure/LocateBallPass.h"
#include "zel/ZelRuntime.h"

#include <QJsonArray>

namespace {

// The locate's automatic balls, aimed from the true transform with the demo's nominals (a few
// thousandths off the true centres).
class LocateBallPassTest : public MeasureFixture {
protected:
    void SetUp() override {
        MeasureFixture::SetUp();
        LoadBalls(fit.points);
        fit.locateTransform = scene.instrumentToTool;
    }
    int Row(const QString& name) const {
        for (int i = 0; i < fit.points.GetSize(); ++i)
            if (fit.points.GetAt(i)->name == name)
                return i;
        ADD_FAILURE() << "no ball " << name.toStdString();
        return 0;
    }
    LocateFit fit;
};

TEST_F(LocateBallPassTest, EveryBallIsMeasuredAtItsTrueCentreAndTheFitFollows) {
    RecordingObserver observer;
    ASSERT_TRUE(MeasureLocateBalls(fit, Balls(settings.locateQualityThreshold, &observer)));

    EXPECT_EQ(fit.points.measuredCount(), fit.points.GetSize());
    EXPECT_EQ(Requests("MeasureToolingBallThere"), fit.points.GetSize());
    for (int i = 0; i < fit.points.GetSize(); ++i) {
        const LocPoint& ball = *fit.points.GetAt(i);
        EXPECT_LT(ball.measured.Distance(TrueCentre(ball.name)), BallBound(ball.name))
            << ball.name.toStdString();
        EXPECT_TRUE(log.Has(QString::asprintf("Measuring point %s - SUCCEEDED - quality of %.1f",
                                              qUtf8Printable(ball.name), ball.quality)));
        EXPECT_EQ(observer.events.count(QString("reached %1").arg(i)), 1);
        EXPECT_EQ(observer.events.count(QString("changed %1").arg(i)), 1);
    }
    EXPECT_TRUE(fit.haveFit && fit.FitSolved());
    EXPECT_EQ(observer.Count("failed"), 0);
}

// A ball the instrument refuses and one whose return is too poor both fail, each with its reason
// for the log and the line under the prompt; the others are measured, and a second pass tries only
// the failed ones.
TEST_F(LocateBallPassTest, FailedBallsGiveTheirReasonAndOnlyTheyAreTriedAgain) {
    InjectFault({{"kind", "measureFail"}, {"balls", QJsonArray{"TB2"}}});
    InjectFault({{"kind", "lowQuality"}, {"balls", QJsonArray{"TB5"}}, {"quality", 20.0}});
    ASSERT_GT(settings.locateQualityThreshold, 20.0 + 5 * scene.qualitySigma);
    RecordingObserver observer;
    const BallRun run = Balls(settings.locateQualityThreshold, &observer);

    ASSERT_TRUE(MeasureLocateBalls(fit, run));

    const int tb2 = Row("TB2"), tb5 = Row("TB5");
    EXPECT_EQ(fit.points.GetAt(tb2)->status, LocPoint::kFailed);
    EXPECT_EQ(fit.points.GetAt(tb5)->status, LocPoint::kFailed);
    EXPECT_EQ(fit.points.measuredCount(), fit.points.GetSize() - 2);
    const QStringList refused = log.entries.filter("Auto Measuring point TB2 failed - ");
    ASSERT_EQ(refused.size(), 1);
    EXPECT_TRUE(refused[0].startsWith("Auto Measuring point TB2 failed - Command Failed.\n"))
        << refused[0].toStdString();
    const QStringList poor = log.entries.filter("Auto Measuring point TB5 failed - ");
    ASSERT_EQ(poor.size(), 1);
    EXPECT_TRUE(poor[0].startsWith("Auto Measuring point TB5 failed - Quality of ")) << poor[0].toStdString();
    EXPECT_TRUE(poor[0].endsWith(" is below threshold"));
    EXPECT_TRUE(observer.events.contains(QString("failed %1: %2").arg(tb2).arg(refused[0].mid(34))));
    EXPECT_TRUE(observer.events.contains(QString("failed %1: %2").arg(tb5).arg(poor[0].mid(34))));

    const int requests = Requests("MeasureToolingBallThere");
    EXPECT_FALSE(MeasureLocateBalls(fit, run)) << "nothing accepted the second time";
    EXPECT_EQ(Requests("MeasureToolingBallThere") - requests, 2) << "only the failed balls";
}

// Cancel on the ball-measuring window: the window that came up cancelled sends no request, and the
// pass ends keeping what was accepted; the next pass measures only the balls still missing.
TEST_F(LocateBallPassTest, CancelOnTheMeasuringWindowEndsThePassWithoutAnotherRequest) {
    const int cancelAt = 3;
    {
        CancelProgressWindowsAfter cancel(cancelAt);
        StopNow = false;
        EXPECT_TRUE(MeasureLocateBalls(fit, Balls(settings.locateQualityThreshold)));
        EXPECT_TRUE(cancel.Presenter().Pressed());
    }
    EXPECT_TRUE(StopNow);
    EXPECT_EQ(Requests("MeasureToolingBallThere"), cancelAt - 1);
    EXPECT_EQ(fit.points.measuredCount(), cancelAt - 1);
    EXPECT_EQ(fit.points.GetAt(cancelAt - 1)->status, LocPoint::kNone) << "neither measured nor failed";

    StopNow = false;
    EXPECT_TRUE(MeasureLocateBalls(fit, Balls(settings.locateQualityThreshold)));
    EXPECT_EQ(fit.points.measuredCount(), fit.points.GetSize());
    EXPECT_EQ(Requests("MeasureToolingBallThere"), fit.points.GetSize());
}

} // namespace
