// The measuring loops mark each point for the log: a point's plan and accepted measurement reach
// the log file together when the point is done, a refusal or failure at once, and nothing waits
// between points.
#include "MeasureFixture.h"

#include "TestFiles.h"
#include "locate/LocateFit.h"
#include "log/AppLog.h"
#include "measure/DriftCheck.h"
#include "measure/LocateBallPass.h"

#include <QJsonArray>
#include <chrono>

namespace {

// At every call of the loop, what the log file holds against every row the log made so far.
class FileWatch : public ScanObserver, public BallObserver {
public:
    struct Shot {
        QString event;
        QStringList file, made;
        int Waiting() const { return int(made.size() - file.size()); }
    };
    FileWatch(const AppLog& log, QString path) : log(log), path(std::move(path)) {}
    void PassStarted() override {}
    void PointReached(int index) override { Take(QString("reached %1").arg(index)); }
    void PointTaken(int index) override { Take(QString("taken %1").arg(index)); }
    void PassCompleted() override {}
    void BallReached(int index) override { Take(QString("reached %1").arg(index)); }
    void BallChanged(int index) override { Take(QString("changed %1").arg(index)); }
    void BallFailed(int index, const QString&) override { Take(QString("failed %1").arg(index)); }

    // Every shot: the file holds the rows made, in order, less the last `Waiting()`.
    void ExpectFileIsWhatWasMadeSoFar() const {
        for (const Shot& shot : shots)
            EXPECT_EQ(shot.file, shot.made.mid(0, shot.file.size())) << shot.event.toStdString();
    }
    QList<Shot> shots;

private:
    void Take(const QString& event) { shots.append({event, ReadLines(path), log.KeptRows()}); }
    const AppLog& log;
    QString path;
};

QString EntryOf(const QString& row) {
    QStringList items;
    StringHelper::GetCSVItems(row, items);
    return items.value(2);
}

// The first line of the last entry: the last row that carries a time.
QString LastEntry(const QStringList& rows) {
    for (qsizetype i = rows.size() - 1; i >= 0; --i)
        if (!rows[i].startsWith(','))
            return EntryOf(rows[i]);
    return {};
}

class PointLinesTest : public MeasureFixture {
protected:
    void SetUp() override {
        MeasureFixture::SetUp();
        // No point here takes long: whatever waits, waits for the point's end.
        fileLog.SetPointBatchLimit(std::chrono::hours(1));
    }
    QTemporaryDir logDir;
    AppLog fileLog{logDir.path()};
    FileWatch watch{fileLog, logDir.path() + "/log.csv"};
};

TEST_F(PointLinesTest, AScanPointsLinesReachTheFileWhenThePointIsDoneAndARefusalAtOnce) {
    InjectFault(PointFault("measureFail", {"A11"}));
    QJsonObject poor = PointFault("lowQuality", {"B22"});
    poor["quality"] = 20.0;
    InjectFault(poor);
    ScanPass pass(points);
    ScanRun run = ImlRun(&watch);
    run.log = &fileLog;

    ASSERT_EQ(pass.Run(run), ScanPass::Result::Outliers);

    watch.ExpectFileIsWhatWasMadeSoFar();
    int taken = 0;
    for (const FileWatch::Shot& shot : watch.shots) {
        SCOPED_TRACE(shot.event.toStdString());
        if (shot.event.startsWith("reached")) {
            EXPECT_EQ(shot.Waiting(), 0) << "the point before is all in the file";
        } else {
            ++taken;
            const int index = shot.event.section(' ', 1).toInt();
            const QString name = points.GetAt(index)->name;
            ASSERT_EQ(shot.Waiting(), 2) << "the point's plan and measurement wait for its end";
            EXPECT_TRUE(EntryOf(shot.made.at(shot.made.size() - 2)).startsWith("Pt: " + name + ","));
            EXPECT_TRUE(EntryOf(shot.made.last()).startsWith("Scan Point " + name + " -  SUCCEEDED"));
        }
    }
    EXPECT_EQ(taken, points.GetSize() - 2);
    // A refused point: its plan, then the refusal, before the next point begins.
    for (const QString& refusal :
         {QString("Scan Point A11 - command failed."), QString("Scan Point B22 - quality ")}) {
        const FileWatch::Shot* next = nullptr;
        for (const FileWatch::Shot& shot : watch.shots)
            if (shot.event.startsWith("reached") && !shot.file.isEmpty() &&
                EntryOf(shot.file.last()).startsWith(refusal))
                next = &shot;
        ASSERT_NE(next, nullptr) << refusal.toStdString();
        EXPECT_TRUE(
            EntryOf(next->file.at(next->file.size() - 2)).startsWith("Pt: " + refusal.mid(11, 3) + ","));
    }
    EXPECT_EQ(ReadLines(logDir.path() + "/log.csv"), fileLog.KeptRows()) << "nothing left waiting";
}

// A ball's line waits for the ball's end; a failed ball's reason is in the file when the window
// is told.
TEST_F(PointLinesTest, ABallsLineReachesTheFileWhenTheBallIsDoneAndAFailureAtOnce) {
    InjectFault({{"kind", "measureFail"}, {"balls", QJsonArray{"TB2"}}});
    LocateFit fit;
    LoadBalls(fit.points);
    fit.locateTransform = scene.instrumentToTool;
    BallRun run = Balls(settings.locateQualityThreshold, &watch);
    run.log = &fileLog;
    ASSERT_TRUE(MeasureLocateBalls(fit, run));
    const qsizetype locateShots = watch.shots.size();

    LocPointList balls;
    LoadDriftReferences(balls);
    DriftCheck check(balls);
    run.qualityThreshold = settings.driftQualityThreshold;
    ASSERT_EQ(check.Run(run, settings), DriftCheck::Result::Judged);

    watch.ExpectFileIsWhatWasMadeSoFar();
    for (qsizetype i = 0; i < watch.shots.size(); ++i) {
        const FileWatch::Shot& shot = watch.shots[i];
        const QString pass = i < locateShots ? "locate " : "drift check ";
        SCOPED_TRACE((pass + shot.event).toStdString());
        const int index = shot.event.section(' ', 1).toInt();
        const LocPoint& ball = *(i < locateShots ? fit.points : balls).GetAt(index);
        if (shot.event.startsWith("reached")) {
            EXPECT_EQ(shot.Waiting(), 0);
        } else if (shot.event.startsWith("failed")) {
            EXPECT_EQ(shot.Waiting(), 0);
            EXPECT_TRUE(LastEntry(shot.file).startsWith("Auto Measuring point " + ball.name + " failed - "));
        } else if (ball.name != "TB2") { // changed: measured
            ASSERT_EQ(shot.Waiting(), 1) << "its line waits for the ball's end";
            EXPECT_TRUE(
                EntryOf(shot.made.last()).startsWith("Measuring point " + ball.name + " - SUCCEEDED"));
        }
    }
    EXPECT_EQ(ReadLines(logDir.path() + "/log.csv"), fileLog.KeptRows());
}

} // namespace
