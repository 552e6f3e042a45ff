/*
 * Checks the named lock, the program launcher, the crash reports, and the progress and time-scale
 * state. What shows only from outside a process is tested with helper programs whose paths come in
 * as macros. The lock probe answers by its exit code, the launched program by a file it writes,
 * and the crashing one by the report it leaves in a temporary folder. The progress count and the
 * time scale are shared by the whole process, so their test compares with a starting count and
 * sets the scale again at its end.
 */
#include "ZelProcess.h"
#include "ZelRuntime.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <gtest/gtest.h>

namespace {
// Gives the probe's exit code: 0 when it took the lock, 3 when the lock was held. EXPECT is used
// because ASSERT cannot return from a function that has a result.
int ProbeLock(const QString& name) {
    QProcess probe;
    probe.start(QStringLiteral(LOCK_PROBE), {name});
    EXPECT_TRUE(probe.waitForFinished(10000));
    return probe.exitCode();
}
} // namespace

TEST(MutexObj, ASecondProcessFindsTheLockHeldUntilItIsReleased) {
    // The random part keeps two test runs on one machine from meeting on the same lock.
    const QString name = "quelt-test-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        CMutexObj lock(name);
        ASSERT_FALSE(lock.AlreadyExisted());
        ASSERT_TRUE(lock.IsHeld());
        EXPECT_EQ(ProbeLock(name), 3);
        CMutexObj again(name); // the same process asking again is refused too
        EXPECT_TRUE(again.AlreadyExisted());
    }
    // Both lock objects are gone by now, so the other process can take the name.
    EXPECT_EQ(ProbeLock(name), 0);
}

// Waits for a file another process writes whole (renamed into place); false after ten seconds.
bool WaitForFile(const QString& path) {
    // Launch can return before the program has written anything, so the test has to poll. Because
    // the file appears under its final name only when complete, its existence is enough to start
    // reading.
    QDeadlineTimer deadline(10000);
    while (!QFile::exists(path)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(10);
    }
    return true;
}

TEST(Launcher, StartsWithoutAShellAndReportsFailure) {
    QTemporaryDir dir;
    CAppLauncher launcher(0);
    EXPECT_EQ(launcher.Launch("/nonexistent/program", {}, dir.path()), 0);

    // Shell syntax in an argument reaches the program as plain text and runs nothing; the
    // program runs in the working folder given (it writes to a name relative to it).
    const QString marker = dir.filePath("shell ran");
    const QStringList shellish{"; exit 1",
                               "$(touch '" + marker + "')",
                               "`touch '" + marker + "'`",
                               "> '" + marker + "'",
                               "two words",
                               "*",
                               "'single' \"double\"",
                               ""};
    // The first argument is the name of the record file and is not recorded itself. As it is
    // relative, finding the file in dir shows which working folder was used.
    ASSERT_EQ(launcher.Launch(ARGS_PROBE, QStringList{"arguments"} + shellish, dir.path()), 1);
    EXPECT_GT(launcher.LastProcessId(), 0);
    ASSERT_TRUE(WaitForFile(dir.filePath("arguments")));
    QFile record(dir.filePath("arguments"));
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    // Each argument ends with a zero byte, so eight arguments split into nine pieces. Only the
    // last piece is dropped: the one before it is the empty argument, which must arrive too.
    QList<QByteArray> received = record.readAll().split('\0');
    received.removeLast(); // after the last terminator
    QStringList texts;
    for (const QByteArray& r : received)
        texts << QString::fromLocal8Bit(r);
    EXPECT_EQ(texts, shellish);
    // Three of the arguments would have created this file had a shell interpreted them.
    EXPECT_FALSE(QFile::exists(marker));
}

// Each fatal failure writes exactly one report, with its reason and a backtrace, under a name
// stamped with the local time of the crash; a stack overflow too.
TEST(CrashHandler, EachCrashWritesOneReport) {
    // A stack overflow arrives as a segmentation fault, hence the same reason as "segv". It is a
    // case of its own because the handler cannot run on the exhausted stack.
    const struct {
        const char* kind;
        const char* reason;
    } cases[] = {
        {"segv", "Program crashed: Segmentation fault\n"},
        {"abort", "Program crashed: Aborted\n"},
        {"throw", "Program crashed: uncaught exception: probe failure\n"},
        {"overflow", "Program crashed: Segmentation fault\n"},
    };
    static const QRegularExpression name(R"(^crash (\d{4}-\d{2}-\d{2}_\d{2}-\d{2}-\d{2})\.txt$)");
    for (const auto& c : cases) {
        // A new folder for each kind makes the file count below belong to one crash.
        QTemporaryDir dir;
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        QProcess probe;
        probe.start(QStringLiteral(CRASH_PROBE), {dir.path(), c.kind});
        ASSERT_TRUE(probe.waitForFinished(30000)) << c.kind;
        const QDateTime after = QDateTime::currentDateTime().addSecs(1);
        // After writing its report the process must still die of the failure, not exit normally.
        EXPECT_EQ(probe.exitStatus(), QProcess::CrashExit) << c.kind;

        const QStringList reports = QDir(dir.path()).entryList(QDir::Files);
        ASSERT_EQ(reports.size(), 1) << c.kind << ": " << reports.join(" | ").toStdString();
        const QRegularExpressionMatch m = name.match(reports[0]);
        ASSERT_TRUE(m.hasMatch()) << reports[0].toStdString();
        const QDateTime stamp = QDateTime::fromString(m.captured(1), "yyyy-MM-dd_HH-mm-ss");
        // The name holds whole seconds, so the lower bound loses its milliseconds: 10:00:04.700
        // becomes 10:00:04.000. The stamp is parsed as local time, so one written in UTC falls
        // outside wherever the two differ.
        EXPECT_TRUE(stamp >= before.addMSecs(-before.time().msec()) && stamp <= after)
            << c.kind << ": " << m.captured(1).toStdString() << " is not the local time of the crash";
        QFile report(dir.filePath(reports[0]));
        ASSERT_TRUE(report.open(QIODevice::ReadOnly));
        const QString text = QString::fromLocal8Bit(report.readAll());
        // An uncaught exception ends in abort, which is itself a reported failure; the two must
        // not give two reports.
        EXPECT_EQ(text.count("Program crashed:"), 1) << c.kind << ":\n" << text.toStdString();
        EXPECT_TRUE(text.startsWith(c.reason)) << c.kind << ":\n" << text.toStdString();
        EXPECT_TRUE(text.contains("Backtrace:\n")) << c.kind;
        EXPECT_GT(text.count('\n'), 3) << c.kind << ": the backtrace has frames";
    }
}

TEST(Runtime, ProgressIsRecordedWithoutAWindowAndClosesWithItsScope) {
    // Compared with the count at the start, so a progress left open elsewhere does not matter.
    const int before = ZELProgress::OpenCount();
    {
        ZELProgress progress("Measuring", 0, 0);
        progress.Update(3, 10);
        EXPECT_EQ(ZELProgress::OpenCount(), before + 1);
        EXPECT_EQ(progress.Done(), 3);
        EXPECT_EQ(progress.Total(), 10);
    }
    EXPECT_EQ(ZELProgress::OpenCount(), before);
    // The scale turns seconds into milliseconds to wait: 2 s at 0.5 gives 1000 ms, and a scale of
    // 0 removes the wait.
    TimeScale::Set(0);
    EXPECT_EQ(TimeScale::ScaledMs(100), 0);
    TimeScale::Set(0.5);
    EXPECT_EQ(TimeScale::ScaledMs(2), 1000);
    // The scale outlives this test, so it is set to 1 for whatever runs next.
    TimeScale::Set(1);
}

int main(int argc, char** argv) {
    // The application object is created before the tests and lives until they end, since they use
    // QProcess and other Qt services.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
