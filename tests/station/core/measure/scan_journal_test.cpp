/*
 * Runs scans and a ball pass with a journal attached, then reads the journal file back and
 * compares it with the points in memory. The main test cancels a scan, loads its journal into an
 * untouched copy of the drive points and lets a second scan finish them. The simulator's request
 * count then shows whether a point was measured twice or left out.
 */
#include "CancelAfterReports.h"
#include "MeasureFixture.h"

#include "job/ScanJournal.h"
#include "locate/LocateFit.h"
#include "measure/LocateBallPass.h"

#include <QFile>

namespace {

// Journals made by NewJournal in one test share a path, which is how the second scan carries on
// the first one's file.
class ScanJournalTest : public MeasureFixture {
protected:
    QString JournalPath() const { return dir.filePath("Scan journal P_S_IML1.txt"); }
    ScanJournal NewJournal() { return ScanJournal(JournalPath(), JobPhase::Iml, "Pre-Comp", &log); }
};

// A scan stopped part way (the operator's Stop, a crash after the point) keeps every accepted point
// in its journal, exactly; a new scan that takes the journal up measures only the others and ends
// with every point measured once.
TEST_F(ScanJournalTest, AStoppedScanIsContinuedFromItsJournalMeasuringOnlyTheRest) {
    ScanPointList fresh;
    // The copy has to be taken before the pass runs, because the pass marks its results in points
    // itself.
    fresh.copyFrom(points); // the drive file as the next launch loads it
    const int total = points.GetSize();
    ScanJournal journal = NewJournal();
    // Cancel is pressed at the 20th report, and the pass is expected to stop with exactly 20
    // points measured.
    CancelAfterReports progress(20);
    ScanRun run = ImlRun(nullptr, &progress);
    run.journal = &journal;
    ScanPass pass{points};
    ASSERT_EQ(pass.Run(run), ScanPass::Result::Stopped);
    const int measured = pass.CountMeasured();
    ASSERT_EQ(measured, 20);

    const JournalContents contents = ReadScanJournal(JournalPath());
    ASSERT_TRUE(contents.read);
    EXPECT_EQ(contents.total, total);
    EXPECT_EQ(contents.locates, 1);
    EXPECT_EQ(contents.unreadRows, 0);
    ASSERT_EQ(int(contents.points.size()), measured);
    for (int i = 0; i < total; ++i) {
        const ScanPoint& p = *points.GetAt(i);
        const auto found = contents.points.find(p.name);
        // A point is in the journal exactly when it was measured. This must be an ASSERT, as found
        // is dereferenced below.
        ASSERT_EQ(found != contents.points.end(), p.status) << p.name.toStdString();
        if (!p.status)
            continue;
        const JournalPoint& j = found->second;
        // Exact comparison is intended: the journal's text has to carry enough digits to restore
        // each double unchanged.
        EXPECT_EQ(j.error, p.error) << "read back to the same double";
        EXPECT_EQ(j.measured.x, p.measured.x);
        EXPECT_EQ(j.measuredInstrument.z, p.measuredInstrument.z);
        EXPECT_EQ(j.reading.y, p.reading.y);
        EXPECT_EQ(j.quality, p.quality);
        EXPECT_EQ(j.serialNumber, p.serialNumber);
        EXPECT_EQ(j.locate, 1);
    }
    EXPECT_EQ(JournalSummary(contents).left(QString("IML scan: 20 of %1 points measured before the station "
                                                    "stopped at ")
                                                .arg(total)
                                                .size()),
              QString("IML scan: 20 of %1 points measured before the station stopped at ").arg(total));

    // Starting at -1 makes the 0 expected below proof that the call set it.
    int unknown = -1;
    ASSERT_EQ(TakeJournalInto(contents, fresh, &unknown), measured);
    EXPECT_EQ(unknown, 0);
    ScanJournal again = NewJournal();
    // The report count only rises from 0, so it never equals -1 and this presenter never cancels.
    CancelAfterReports never(-1);
    ScanRun continued = ImlRun(nullptr, &never);
    continued.journal = &again;
    ScanPass rest{fresh};
    ASSERT_EQ(rest.Run(continued), ScanPass::Result::Finished);
    // The count covers both scans: 20 requests from the first and total - 20 from the second.
    EXPECT_EQ(Requests("MeasureSVI"), total) << "no point measured twice, none left out";
    for (int i = 0; i < total; ++i) {
        EXPECT_TRUE(fresh.GetAt(i)->status);
        if (points.GetAt(i)->status) {
            EXPECT_EQ(fresh.GetAt(i)->error, points.GetAt(i)->error)
                << "the journal's reading, not a new one";
        }
    }
    // The file now holds both scans: 20 points and one locate from the first, the remaining points
    // and a second locate from the other.
    const JournalContents whole = ReadScanJournal(JournalPath());
    EXPECT_EQ(int(whole.points.size()), total);
    EXPECT_EQ(whole.locates, 2) << "the continued scan names the locate it measures under";
}

// Accepted balls go to the journal as the locate takes them; a refused one does not.
TEST_F(ScanJournalTest, AcceptedBallsAreJournalled) {
    LocateFit fit;
    LoadBalls(fit.points);
    fit.locateTransform = scene.instrumentToTool;
    ScanJournal journal = NewJournal();
    BallRun run = Balls(settings.locateQualityThreshold);
    run.journal = &journal;
    ASSERT_TRUE(MeasureLocateBalls(fit, run));
    EXPECT_EQ(ReadScanJournal(JournalPath()).balls, fit.points.measuredCount());
    // Keeps the comparison above from passing on zero balls on both sides.
    EXPECT_GT(fit.points.measuredCount(), 2);
}

} // namespace
