/*
 * Checks the switch on the results panel that compares a part with earlier ones. The fixture
 * builds two scans and a results step, then writes twenty simulated reports into the serial
 * folders of the same part number. The test opens the window, clicks the switch on and off, and
 * compares the group list, the history text, the map colouring and the scores in each state. The
 * reports must be on disk before the window opens.
 */
#include "ResultsTestData.h"
#include "ScanFixture.h"

#include "TestFiles.h"
#include "process/ProcResults.h"
#include "process/ProcScan.h"
#include "trend/SimulatedReport.h"
#include "trend/TrendIndex.h"
#include "widgets/ResultsPanel.h"
#include "widgets/ThicknessMapView.h"
#include "zel/ZelCsvWriter.h"
#include "zel/ZelWindows.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {

// The results step of a part whose group B1 came out far thicker than on the twenty parts of the
// template measured before it, while A1 is as it always was.
class ResultsHistory : public ScanFixture {
protected:
    void SetUp() override {
        ScanFixture::SetUp();
        scene = CleanScene();
        StartInstrument();
        PrepareJob();
        iml = AddScan(true);
        tool = AddScan(false, 0);
        // The points AddScan supplied are replaced by the four pairs below, so indexes 0 and 1 are
        // group A1 and 2 and 3 are group B1.
        iml->points.clear();
        tool->points.clear();
        AddPairs(iml->points, tool->points, {{"A11", 0.002}, {"A12", 0.002}, {"B11", 0.012}, {"B12", 0.012}});
        iml->status = tool->status = 1;
        results = AddResults(0, 1);
        results->historyCacheFolder = dir.path() + "/trend-cache";
        // Steps 0 and 1 are the scans that the results step refers to, and step 2 is the results
        // step itself.
        context->currentStep = 2;
        const QString jobs = context->Paths().serialJobsFolder() + context->partNumber + "/";
        for (int j = 0; j < 20; ++j) {
            // Alternates in sign with sizes 0.0005, 0.0006 and 0.0007: j = 0 gives -0.0005, j = 1
            // gives 0.0006, j = 2 gives -0.0007. The earlier parts thus have a small spread to
            // measure against.
            const double wobble = (j % 2 ? 0.0005 : -0.0005) * (1 + (j % 3) * 0.2);
            const QString serial = QString("H-%1").arg(j + 1, 2, 10, QChar('0'));
            const QString path = jobs + serial + "/QUELT/QUELT_" + context->partNumber + "_" + serial +
                                 "_THICKNESS0_01-05-26.csv";
            WriteFixture(path, SimulatedReport::Build(iml->points,
                                                      [&](int i) { return (i < 2 ? 0.002 : 0.0) + wobble; })
                                   .Bytes()
                                   .toByteArray());
            // QFile can set a file time only while the file is open. The times run from 30 days
            // ago for H-01 to 11 days ago for H-20, so serial order and age agree.
            QFile f(path);
            f.open(QIODevice::ReadWrite);
            f.setFileTime(QDateTime::currentDateTime().addDays(j - 30), QFileDevice::FileModificationTime);
        }
    }
    // Null when the current step shows another kind of panel, which the test asserts against
    // before using it.
    ResultsPanel* Panel() const { return dynamic_cast<ResultsPanel*>(window->StepPanel()); }
    void ClickSwitch() {
        QCheckBox* box = Panel()->HistorySwitch();
        // Aims at the check mark near the left edge, since the centre of a box stretched wider
        // than its text would not toggle it.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }
    ProcScan* iml = nullptr;
    ProcScan* tool = nullptr;
    ProcResults* results = nullptr;
};

TEST_F(ResultsHistory, TheSwitchShowsTheMapAndTheGroupsAgainstTheLastPartsAndBackAgain) {
    OpenWindow();
    ASSERT_FALSE(robot->Closed());
    ASSERT_NE(Panel(), nullptr);
    const QStringList plain = {"*** Groups ***", "A1", "B1"};
    // Reads the list afresh on each call, so the same lambda serves before and after a click.
    const auto names = [&] {
        QStringList n;
        for (int row = 0; row < robot->ListRowCount(); ++row)
            n << robot->ListRow(row).value(0);
        return n;
    };
    EXPECT_EQ(names(), plain);
    EXPECT_FALSE(Panel()->HistorySwitch()->isChecked());
    EXPECT_EQ(Panel()->HistorySwitch()->text(), "Against the last 20 parts");
    EXPECT_FALSE(Panel()->HistoryText()->isVisible());

    ClickSwitch();
    ASSERT_TRUE(Panel()->HistorySwitch()->isChecked());
    // This part's own report, written when the step started, is not its own history.
    EXPECT_EQ(Panel()->HistoryText()->text(), "Against 20 earlier parts, serials H-01 to H-20");
    EXPECT_TRUE(Panel()->HistoryText()->isVisible());
    EXPECT_EQ(names(), QStringList({"*** Groups ***", "A1", "B1 - above the last 20 parts' control limits"}));
    // The name is skipped; the rest is measured, nominal and difference: 0.262 - 0.250 = 0.012.
    EXPECT_EQ(robot->ListRow(2).mid(1), QStringList({"0.262", "0.250", "0.012"}));
    EXPECT_TRUE(Panel()->Map()->Recoloured());
    EXPECT_EQ(results->history.pointScore.size(), 4u);
    EXPECT_LT(std::fabs(results->history.pointScore[0]), 1.0);
    // Point 2 is 0.012 off while its history stays within 0.0007 of zero, so its score is large.
    // Point 0 is 0.002 off, as in the earlier parts, and scores below 1.
    EXPECT_GT(results->history.pointScore[2], 10.0);
    // The index is the reader's own, outside the data tree.
    EXPECT_TRUE(QFileInfo::exists(
        TrendIndex::IndexFile(results->historyCacheFolder, context->Paths().Fields().serverPath)));

    ClickSwitch();
    EXPECT_FALSE(Panel()->HistorySwitch()->isChecked());
    EXPECT_EQ(names(), plain);
    EXPECT_FALSE(Panel()->Map()->Recoloured());
    EXPECT_FALSE(Panel()->HistoryText()->isVisible());
}

} // namespace
