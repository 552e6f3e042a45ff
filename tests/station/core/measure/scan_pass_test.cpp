#include "CancelAfterReports.h"
#include "MeasureFixture.h"

#include "measure/ScanPass.h"
#include "zel/ZelRuntime.h"

#include <QJsonArray>

namespace {

class ScanPassTest : public MeasureFixture {
protected:
    int Attempts(const QString& name) const { return log.Count("Pt: " + name + ", Incidence Angle = "); }
    ScanPass pass{points};
};

TEST_F(ScanPassTest, EveryPointIsMeasuredAlongItsNormalToTheSimulatorsTruth) {
    RecordingObserver observer;
    CancelAfterReports progress(-1); // never pressed
    const int total = points.GetSize();

    ASSERT_EQ(pass.Run(ImlRun(&observer, &progress)), ScanPass::Result::Finished);

    EXPECT_EQ(pass.measuredCount, total);
    EXPECT_EQ(pass.timedPoints, static_cast<quint64>(total));
    EXPECT_TRUE(pass.secondPassDone);
    EXPECT_EQ(Requests("MeasureSVI"), total) << "one request a point: the second pass had nothing to do";
    for (int i = 0; i < total; ++i) {
        const ScanPoint& p = *points.GetAt(i);
        ASSERT_TRUE(p.status && !p.outlier) << p.name.toStdString();
        // The bound is the stated repeatability, far below the film, so a missing or doubled film
        // correction fails.
        const double bound = 5 * PointSigma(p) + 0.00025;
        ASSERT_LT(bound, settings.filmThickness);
        EXPECT_NEAR(p.error, TrueImlError(p), bound) << p.name.toStdString();
        EXPECT_EQ(observer.events.count(QString("taken %1").arg(i)), 1) << p.name.toStdString();
    }
    EXPECT_EQ(observer.events.first(), "pass");
    EXPECT_EQ(observer.Count("pass"), 2);
    EXPECT_EQ(observer.Count("completed"), 2);
    EXPECT_EQ(progress.Reports(), total) << "once a measured point";
    EXPECT_EQ(progress.lastDone, total);
    EXPECT_EQ(progress.lastTotal, total);
    EXPECT_TRUE(log.Has(QString("Scan finished.  Measured %1 of %1 points.  0 missing.\n").arg(total) +
                        "Total Scan Measurement Time: 0:00:00, Seconds per point: " +
                        QString::asprintf("%.4f", pass.measureSeconds / total)));
    EXPECT_TRUE(log.Has("Scan data checked for outliers.  None found."));
    EXPECT_EQ(log.Count("Scan Point "), total) << "one SUCCEEDED line a point";
}

// Points the instrument cannot give: a refused command and a return below the Scan Quality
// Threshold are both tried again in the second pass, and end flagged for measuring one by one; the
// quality refusal leaves the point as it was and reports no progress.
TEST_F(ScanPassTest, PointsTheInstrumentCannotMeasureAreTriedTwiceThenFlagged) {
    InjectFault(PointFault("measureFail", {"A11"}));
    QJsonObject poor = PointFault("lowQuality", {"B22"});
    poor["quality"] = 20.0;
    InjectFault(poor);
    ASSERT_GT(settings.scanQualityThreshold, 20.0 + 5 * scene.qualitySigma);
    RecordingObserver observer;
    CancelAfterReports progress(-1);
    const int total = points.GetSize();

    ASSERT_EQ(pass.Run(ImlRun(&observer, &progress)), ScanPass::Result::Outliers);

    EXPECT_EQ(Attempts("A11"), 2);
    EXPECT_EQ(Attempts("B22"), 2);
    EXPECT_EQ(log.Count("Scan Point A11 - command failed."), 2);
    EXPECT_EQ(log.Count("Scan Point B22 - quality "), 2);
    EXPECT_TRUE(log.entries.filter("Scan Point B22 - quality ").first().endsWith(" - below threshold"));
    EXPECT_EQ(observer.events.count(QString("taken %1").arg(Row("B22"))), 0);
    EXPECT_EQ(progress.Reports(), (total - 2) + 2) << "the measured points and A11's two refusals";
    for (const QString& name : {QString("A11"), QString("B22")}) {
        const ScanPoint& p = *points.GetAt(Row(name));
        EXPECT_FALSE(p.status) << name.toStdString();
        EXPECT_TRUE(p.outlier) << name.toStdString();
        EXPECT_EQ(p.outlierReason, name + ": not measured");
        EXPECT_EQ(p.quality, 0.0) << "a refused return is never taken";
    }
    EXPECT_EQ(pass.measuredCount, total - 2);
    EXPECT_EQ(
        log.Count(
            QString("Scan finished.  Measured %1 of %2 points.  2 missing.\n").arg(total - 2).arg(total)),
        1);
}

// Cancel ends the first pass after the point under way: no further request, nothing judged, no
// second pass; the next run goes on with the points still missing and measures none twice.
TEST_F(ScanPassTest, CancelEndsThePassAfterTheCurrentPointAndTheNextRunGoesOn) {
    const int total = points.GetSize();
    for (const int cancelAt : {1, 7}) {
        SCOPED_TRACE(cancelAt);
        for (int i = 0; i < total; ++i)
            points.GetAt(i)->status = false;
        pass.ClearMeasurements();
        pass.ResetTiming();
        log.entries.clear();
        const int requestsBefore = Requests("MeasureSVI");
        RecordingObserver observer;
        CancelAfterReports progress(cancelAt);

        ASSERT_EQ(pass.Run(ImlRun(&observer, &progress)), ScanPass::Result::Stopped);

        EXPECT_TRUE(progress.Pressed());
        EXPECT_TRUE(StopNow);
        EXPECT_EQ(Requests("MeasureSVI") - requestsBefore, cancelAt);
        EXPECT_EQ(pass.measuredCount, cancelAt);
        EXPECT_EQ(pass.CountMeasured(), cancelAt);
        EXPECT_FALSE(pass.secondPassDone);
        EXPECT_EQ(observer.Count("completed"), 0);
        EXPECT_EQ(log.Count("Scan finished."), 0) << "nothing judged";

        ASSERT_EQ(pass.Run(ImlRun()), ScanPass::Result::Finished);
        EXPECT_FALSE(StopNow);
        EXPECT_EQ(Requests("MeasureSVI") - requestsBefore, total) << "no point measured twice";
        EXPECT_EQ(pass.measuredCount, total);
    }
}

} // namespace
