#include "PdfText.h"
#include "TrendArchive.h"
#include "TrendPdf.h"
#include "trend/TrendRun.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Forty jobs of the small test template: group B1 steps up by ten sigma at the 25th serial, the
// rest alternate around their level, so exactly one group is out of control.
TEST(TrendPdf, RunChartsOfTheWorstGroupsAndTheCapabilityMapSayWhatTheTrendFound) {
    TrendArchive a;
    a.WriteDrive(1);
    for (int j = 0; j < 40; ++j)
        a.WriteJob(QString("P-%1").arg(j + 1, 2, 10, QChar('0')), j, [j](int i) {
            const double wobble = (j % 2 ? 0.0004 : -0.0004) * (1 + (j % 3) * 0.3);
            return wobble + (i / 3 == 1 && j >= 24 ? 0.008 : 0.0);
        });
    TrendRequest request;
    request.root = a.root;
    request.part = a.part;
    request.cacheFolder = a.cache;
    TrendOutcome o;
    QString error;
    ASSERT_TRUE(TrendRun::Compute(request, o, error)) << error.toStdString();

    const std::vector<const TrendSeries*> worst = TrendPdf::WorstGroups(o.result);
    ASSERT_EQ(worst.size(), 3u);
    EXPECT_EQ(worst[0]->name, "B1");
    EXPECT_TRUE(worst[0]->OutOfControl());
    EXPECT_FALSE(worst[1]->OutOfControl());

    const QString pdf = a.dir.filePath("trend.pdf");
    ASSERT_TRUE(TrendPdf::Write(pdf, o.result, "Thickness Trend TP-7 Pre-Comp"));
    const QString text = SimplifiedLines(PdfText(pdf));
    EXPECT_TRUE(text.contains("Thickness Trend TP-7 Pre-Comp")) << text.toStdString();
    EXPECT_TRUE(text.contains("40 jobs, serials P-01 to P-40; baseline serials P-01 to P-20"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("1 groups out of control")) << text.toStdString();
    EXPECT_TRUE(text.contains("Capability of the points")) << text.toStdString();
    EXPECT_TRUE(text.contains("ringed: not capable")) << text.toStdString();
    // The stepped group's chart first, saying where it went out of control, with its lines and
    // serials; the other groups follow without that line.
    const qsizetype b1 = text.indexOf("Group B1"), a1 = text.indexOf("Group A1"),
                    c1 = text.indexOf("Group C1");
    ASSERT_GE(b1, 0);
    EXPECT_GT(a1, b1);
    EXPECT_GT(c1, b1);
    EXPECT_TRUE(text.contains(
        QRegularExpression("Group B1 Cpk [0-9.-]+ out of control from serial P-25 \\(beyond 3 sigma\\)")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QRegularExpression("Group [AC]1 .*out of control")));
    for (const char* line :
         {"UCL", "LCL", "centre", "upper tol. +0.0200", "lower tol. -0.0100", "P-01", "P-40"})
        EXPECT_TRUE(text.contains(line)) << line;
}

} // namespace
