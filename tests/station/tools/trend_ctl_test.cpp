/*
 * Runs queltctl commands inside the test process and checks their exit codes and printed text
 * against an archive of 300 simulated jobs. The suite writes the data root once and its tests
 * share it, while each test has its own empty cache folder, so the first trend run in a test reads
 * the reports afresh. Expected values come from the archive's planting options and from a plain
 * recomputation over the report files. A test that adds a file to the shared root must remove it
 * again.
 */
#include "QueltCtl.h"
#include "SimDemo.h"
#include "TestFiles.h"
#include "trend/DemoArchive.h"
#include "zel/ZelText.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace {

struct Outcome {
    int code;
    QString out, err;
};

// The demo's data root with its archive of earlier jobs, written by the commands an administrator
// types; every test reads it through `queltctl trend` as a person would.
class TrendCtlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        shared = new QTemporaryDir;
        QString error;
        ASSERT_TRUE(SimDemo::Write(shared->filePath("demo"), error, shared->filePath("root")))
            << error.toStdString();
        const Outcome o = Run({"demo", "archive", shared->filePath("root")});
        ASSERT_EQ(o.code, 0) << o.err.toStdString();
    }
    static void TearDownTestSuite() {
        delete shared;
        shared = nullptr;
    }
    static Outcome Run(const QStringList& args) {
        Outcome o;
        QTextStream out(&o.out), err(&o.err);
        o.code = QueltCtl::Run(args, out, err);
        return o;
    }
    QString Root() const { return shared->filePath("root"); }
    // Options in `more` follow the fixed arguments. The cache path stays the same within one test,
    // so a second call meets the index that the first one left.
    Outcome Trend(QStringList more = {}) {
        return Run(QStringList{"trend", Root(), SimDemo::kPart, "--cache", cache.path()} + more);
    }
    static QStringList Matching(const QString& text, const QString& word) {
        QStringList lines;
        for (const QString& line : text.split('\n'))
            if (line.contains(word))
                lines << line;
        return lines;
    }
    static QTemporaryDir* shared;
    QTemporaryDir cache;
};
QTemporaryDir* TrendCtlTest::shared = nullptr;

// Turns a serial into the zero-based job index that the planting options are compared with: SN0001
// gives 0 and SN0300 gives 299. Text without a number after its first two characters gives -1.
int SerialIndex(const QString& serial) {
    return serial.mid(2).toInt() - 1;
}

TEST_F(TrendCtlTest, TheDemoArchivesCreepingAndSteppedGroupsAreFoundFromTheirFirstSerialsAndNothingElse) {
    // These defaults serve as the expected values, so the test holds only while the archive
    // command plants with the same ones.
    const DemoArchive::Options planted;
    const Outcome o = Trend();
    ASSERT_EQ(o.code, 0) << o.err.toStdString();
    EXPECT_TRUE(o.out.contains("Trend of QD-100 Pre-Comp: 300 jobs, serials SN0001 to SN0300"))
        << o.out.toStdString();
    EXPECT_TRUE(o.out.contains("the newest drive file: no job's files tell")) << o.out.toStdString();
    const QStringList out = Matching(o.out, "OUT OF CONTROL");
    ASSERT_EQ(out.size(), 2) << o.out.toStdString();
    const QRegularExpression from("^Group (\\S+): .*OUT OF CONTROL from serial (SN\\d+)");
    // The report must print the stepped group before the creeping one, since Matching keeps the
    // order of the text.
    const QRegularExpressionMatch stepped = from.match(out[0]), crept = from.match(out[1]);
    ASSERT_TRUE(stepped.hasMatch() && crept.hasMatch());
    EXPECT_EQ(stepped.captured(1), planted.steppedGroup);
    EXPECT_EQ(crept.captured(1), planted.creepingGroup);
    // A step of about four sigma is seen at once; a creep of a tenth of a sigma per serial within
    // a few dozen serials, and neither before it began.
    EXPECT_GE(SerialIndex(stepped.captured(2)), planted.stepAt - 3) << out[0].toStdString();
    EXPECT_LE(SerialIndex(stepped.captured(2)), planted.stepAt + 5) << out[0].toStdString();
    EXPECT_GT(SerialIndex(crept.captured(2)), planted.creepFrom) << out[1].toStdString();
    EXPECT_LE(SerialIndex(crept.captured(2)), planted.creepFrom + 60) << out[1].toStdString();
    // Only the jobs' tree was read, not the backup copies beside it.
    EXPECT_TRUE(QDir(Root() + "/QUELT_Backup/Serial_Jobs/QD-100/SN0001/QUELT").exists());
    EXPECT_TRUE(o.out.contains("Index: 300 reports read")) << o.out.toStdString();
}

// The textbook Cp and Cpk of one group, from the reports' own rows, without the trend's code.
struct PlainCapability {
    double cp = 0, cpk = 0;
};
// Gathers one deviation per matching row over all serial folders, then takes the sample standard
// deviation, dividing by the count less one. With limits -0.005 and 0.005, a mean of 0.001 and a
// standard deviation of 0.001, Cp is 0.010 / 0.006 = 1.67, and Cpk uses the nearer limit: 0.004 /
// 0.003 = 1.33. The group needs at least two rows that differ, or there is no spread to divide by.
PlainCapability Recompute(const QString& root, const QString& group, double lower, double upper) {
    std::vector<double> v;
    for (const QString& serial :
         QDir(root + "/Serial_Jobs/QD-100").entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        for (const QString& name :
             QDir(root + "/Serial_Jobs/QD-100/" + serial + "/QUELT").entryList({"*THICKNESS0*.csv"}))
            for (const QString& line : ReadLines(root + "/Serial_Jobs/QD-100/" + serial + "/QUELT/" + name))
                if (line.startsWith(group + ",")) {
                    // The comma in the prefix test above keeps B3 from matching a name such as
                    // B30.
                    const QStringList cells = line.split(',');
                    v.push_back(cells[1].toDouble() - cells[3].toDouble());
                }
    double mean = 0, ss = 0;
    for (double x : v)
        mean += x / v.size();
    for (double x : v)
        ss += (x - mean) * (x - mean);
    const double sd = std::sqrt(ss / (v.size() - 1));
    return {(upper - lower) / (6 * sd), std::min(upper - mean, mean - lower) / (3 * sd)};
}

TEST_F(TrendCtlTest, TheStatisticsFileAgreesWithAPlainRecomputationFromTheReports) {
    const QString csv = cache.filePath("stats.csv");
    const Outcome o = Trend({"--csv", csv});
    ASSERT_EQ(o.code, 0) << o.err.toStdString();
    const QStringList rows = ReadLines(csv);
    ASSERT_FALSE(rows.isEmpty());
    const QStringList header = rows[0].split(',');
    const qsizetype cp = header.indexOf("Cp"), cpk = header.indexOf("Cpk"),
                    lower = header.indexOf("Tolerance Lower"), upper = header.indexOf("Tolerance Upper");
    // indexOf gives -1 for a missing column, which must not be used as an index into the cells
    // below.
    ASSERT_GE(std::min({cp, cpk, lower, upper}), 0);
    int checked = 0;
    for (const QString& group : {QString("B3"), QString("D1"), QString("A1")}) {
        for (const QString& row : rows) {
            const QStringList cells = row.split(',');
            if (cells.value(0) != "Group" || cells.value(1) != group)
                continue;
            const PlainCapability plain =
                Recompute(Root(), group, cells[lower].toDouble(), cells[upper].toDouble());
            EXPECT_NEAR(cells[cp].toDouble(), plain.cp, 1e-5) << group.toStdString();
            EXPECT_NEAR(cells[cpk].toDouble(), plain.cpk, 1e-5) << group.toStdString();
            ++checked;
        }
    }
    // Without this count the test would pass even if no row matched a group.
    EXPECT_EQ(checked, 3);
    // The creeping group ends beyond its band's reach: not capable, and printed as such.
    EXPECT_TRUE(o.out.contains(QRegularExpression("Group D1: .*NOT CAPABLE"))) << o.out.toStdString();
}

TEST_F(TrendCtlTest, ANewReportIsReadAloneAndADamagedOneIsNamedWithoutStoppingTheRun) {
    ASSERT_EQ(Trend().code, 0);
    // A job measured after the archive, and one whose report was cut short on the share.
    const QString folder = Root() + "/Serial_Jobs/QD-100/";
    const QString added = folder + "SN9001/QUELT/QUELT_QD-100_SN9001_THICKNESS0_06-01-26.csv";
    WriteFixture(added, ReadBytes(folder + "SN0300/QUELT/" +
                                  QDir(folder + "SN0300/QUELT").entryList({"*.csv"}).value(0)));
    // The first run filled this test's cache, so only the added file is new to the index.
    const Outcome next = Trend();
    EXPECT_TRUE(next.out.contains("Index: 1 reports read, 300 unchanged")) << next.out.toStdString();
    EXPECT_TRUE(next.out.contains("301 jobs")) << next.out.toStdString();

    // The same path now holds other bytes, so its index entry no longer fits. The row stops before
    // its third column and has no line end; the job must drop out again, taking the count from 301
    // back to 300.
    WriteFixture(added, "// Group,Average Thickness,Number of Points\r\nB3,0.25");
    const Outcome damaged = Trend();
    EXPECT_EQ(damaged.code, 0) << damaged.err.toStdString();
    EXPECT_EQ(Matching(damaged.out, "Skipped").size(), 1);
    EXPECT_TRUE(damaged.out.contains("Skipped " + added)) << damaged.out.toStdString();
    EXPECT_TRUE(damaged.out.contains("300 jobs")) << damaged.out.toStdString();
    // The root serves the whole suite, so a leftover report would upset the counts in other tests.
    QFile::remove(added);
}

TEST_F(TrendCtlTest, UsageAndInputErrorsSayWhat) {
    // Exit code 2 stands for a command line that is wrong as typed, 1 for a well-formed one whose
    // data or values are refused, as in the two runs after the loop. The arguments r and p name no
    // real root or part, because these errors must be reported from the command line alone.
    const struct {
        QStringList args;
        int code;
        const char* says;
    } cases[] = {
        {{"trend"}, 2, "trend needs DATA_ROOT TEMPLATE"},
        {{"trend", "r", "p", "--since", "yesterday"}, 2, "--since needs a date"},
        {{"trend", "r", "p", "--baseline", "SN1"}, 2, "--baseline needs two values"},
        {{"trend", "r", "p", "--colour"}, 2, "unknown option --colour"},
        {{"demo", "archive"}, 2, "usage: queltctl demo archive"},
    };
    for (const auto& c : cases) {
        const Outcome o = Run(c.args);
        EXPECT_EQ(o.code, c.code) << c.args.join(' ').toStdString();
        EXPECT_TRUE(o.err.contains(c.says)) << o.err.toStdString();
    }
    const Outcome nothing = Trend({"--post-comp"});
    EXPECT_EQ(nothing.code, 1);
    EXPECT_TRUE(nothing.err.contains("no readable Post-Comp thickness report of QD-100"))
        << nothing.err.toStdString();
    const Outcome baseline = Trend({"--baseline", "SN0050", "SN0010"});
    EXPECT_EQ(baseline.code, 1);
    EXPECT_TRUE(baseline.err.contains("comes before its first")) << baseline.err.toStdString();
}

} // namespace
