// Waiting for an answer of the analysis application: Cancel on the waiting window ends the wait,
// and a Stop left over from an earlier loop does not.
#include "ReValueFixture.h"

#include "revalue/AnalysisWait.h"
#include "zel/ZelRuntime.h"

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

namespace {
struct RecordingLog : LogSink {
    QStringList entries;
    void AddLogEntry(const QString& text) override { entries << text; }
    void AddLogEntries(const QStringList& lines) override { entries << lines.join('\n'); }
};

// Clicks Cancel on the open waiting window once it is shown.
void ClickCancelWhenShown() {
    QTimer::singleShot(20, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QProgressDialog*>(w); dialog && dialog->isVisible())
                for (QPushButton* button : dialog->findChildren<QPushButton*>())
                    if (button->text().contains("Cancel")) {
                        button->click();
                        return;
                    }
        ClickCancelWhenShown();
    });
}
} // namespace

TEST(AnalysisWait, CancelOnTheWaitingWindowEndsTheWait) {
    InstallProgressWindows();
    TimeScale::Set(0);
    QTemporaryDir dir;
    RecordingLog log;
    TextFileContainer file;
    ClickCancelWhenShown();
    EXPECT_FALSE(WaitForAnalysisFile(dir.filePath("nominals.dat"),
                                     "Waiting for Tessaly to extract nominals...", &log, file));
    EXPECT_TRUE(StopNow);
    EXPECT_EQ(ZELProgress::OpenCount(), 0);
    EXPECT_EQ(log.entries, QStringList{"Watching for file: " + dir.filePath("nominals.dat")});
    StopNow = false;
}

TEST(AnalysisWait, AStopLeftFromAnEarlierLoopDoesNotEndTheNextWait) {
    TimeScale::Set(0);
    QTemporaryDir dir;
    ASSERT_TRUE(TextFileContainer({"0,Status"}).SaveToFile(dir.filePath("registration results.csv")));
    StopNow = true;
    TextFileContainer file;
    EXPECT_TRUE(WaitForAnalysisFile(dir.filePath("registration results.csv"), "Waiting", nullptr, file));
    EXPECT_EQ(file.Lines(), QStringList{"0,Status"});
}

using ReValueWait = ReValueFixture;

TEST_F(ReValueWait, ACancelledRegistrationReportsTheAbortedProcess) {
    ASSERT_TRUE(reValue->ExtractNominals());
    MeasureEverythingAtTheModel();
    InstallProgressWindows();
    // An analysis program that never answers: the operator gives up waiting.
    reValue->analysisExe = "/bin/true";
    ClickCancelWhenShown();
    EXPECT_FALSE(reValue->RegisterToPart());
    EXPECT_EQ(runner.messages, QStringList{"Aborted process."});
    StopNow = false;
}
