#include "ZelProcess.h"
#include "ZelRuntime.h"

#include <QCoreApplication>
#include <QProcess>
#include <QUuid>
#include <gtest/gtest.h>

namespace {
int ProbeLock(const QString& name) {
    QProcess probe;
    probe.start(QStringLiteral(LOCK_PROBE), {name});
    EXPECT_TRUE(probe.waitForFinished(10000));
    return probe.exitCode();
}
} // namespace

TEST(MutexObj, ASecondProcessFindsTheLockHeldUntilItIsReleased) {
    const QString name = "quelt-test-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        CMutexObj lock(name);
        ASSERT_FALSE(lock.AlreadyExisted());
        ASSERT_TRUE(lock.IsHeld());
        EXPECT_EQ(ProbeLock(name), 3);
        CMutexObj again(name); // the same process asking again is refused too
        EXPECT_TRUE(again.AlreadyExisted());
    }
    EXPECT_EQ(ProbeLock(name), 0);
}

TEST(Launcher, StartsWithoutAShellAndReportsFailure) {
    CAppLauncher launcher(0);
    EXPECT_EQ(launcher.Launch("/nonexistent/program", {}, "/tmp"), 0);
    // Shell syntax in an argument reaches the program as plain text.
    EXPECT_EQ(launcher.Launch("/bin/true", {"; exit 1", "$(touch /tmp/never)"}, "/tmp"), 1);
    EXPECT_GT(launcher.LastProcessId(), 0);
}

TEST(Runtime, ProgressIsRecordedWithoutAWindowAndClosesWithItsScope) {
    const int before = ZELProgress::OpenCount();
    {
        ZELProgress progress("Measuring", 0, 0);
        progress.Update(3, 10);
        EXPECT_EQ(ZELProgress::OpenCount(), before + 1);
        EXPECT_EQ(progress.Done(), 3);
        EXPECT_EQ(progress.Total(), 10);
    }
    EXPECT_EQ(ZELProgress::OpenCount(), before);
    TimeScale::Set(0);
    EXPECT_EQ(TimeScale::ScaledMs(100), 0);
    TimeScale::Set(0.5);
    EXPECT_EQ(TimeScale::ScaledMs(2), 1000);
    TimeScale::Set(1);
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
