/*
 * Tests the thickness command on a small archived job: SetUp writes a drive file and an IML and a
 * tool observation file, and each test runs the command on them. The expected report is computed
 * directly from the same point lists in memory, so the way through the files must lose nothing.
 * The other tests change one input or option at a time and check the pairing of points, the
 * reasons for refusal, the usage text and the PDF.
 */
#include "PdfText.h"
#include "QueltCtl.h"
#include "ResultsTestData.h"
#include "results/ThicknessAnalysis.h"
#include "zel/ZelCsvWriter.h"
#include "zel/ZelText.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Outcome {
    int code;
    QString out, err;
};

// An archived job: the drive file and the two scan observation files, written by the station's
// own writers from point lists whose measurements have six decimals (as the files keep them).
class ThicknessCtlTest : public ::testing::Test {
protected:
    // Builds the lists, shifts and rounds them, and only then writes the files. Rounding has to
    // come last, or the points in memory would hold digits the files do not, and the byte
    // comparison with StepReport could fail.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // A12 and B11 lie outside the tolerance, one on each side. B12 has one scan only and C11
        // has none, which gives the two missing points.
        AddPairs(iml, tool,
                 {{"A11", 0.001},
                  {"A12", 0.0316},
                  {"A13", -0.004},
                  {"B11", -0.0203},
                  {"B12", 0, true, false},
                  {"C11", 0, false, false}});
        const auto sixDecimals = [](Vector& v) { v = Vector(prec(v.x, 6), prec(v.y, 6), prec(v.z, 6)); };
        for (int i = 0; i < iml.GetSize(); ++i) {
            iml.GetAt(i)->measured.x += 0.000123; // off the normal: only the part along it counts
            tool.GetAt(i)->measured.y -= 0.000456;
            sixDecimals(iml.GetAt(i)->measured);
            sixDecimals(tool.GetAt(i)->measured);
            iml.GetAt(i)->serialNumber = tool.GetAt(i)->serialNumber = "RV9-SIM-0042";
        }
        ASSERT_TRUE(WriteDriveFile(drive, iml));
        ASSERT_TRUE(iml.saveObservations(imlFile));
        ASSERT_TRUE(tool.saveObservations(toolFile));
    }
    // Takes the arguments by value, because the command name is put in front of them here.
    Outcome Run(QStringList args) {
        args.prepend("thickness");
        Outcome o;
        QTextStream out(&o.out), err(&o.err);
        o.code = QueltCtl::Run(args, out, err);
        return o;
    }
    QByteArray Bytes(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The expected report, computed from the lists in memory without reading any file. It depends
    // on SetUp having rounded them.
    QByteArray StepReport(double film) {
        ThicknessAnalysis a;
        a.computeThickness(iml, tool, film);
        return a.ThicknessFile().Bytes().toByteArray();
    }

    // Declared before the file names, since members are initialised in this order and the paths
    // below are made from it.
    QTemporaryDir dir;
    ScanPointList iml, tool;
    // The template, serial and date in these names are data too: the PDF test expects to find
    // QD-100, S1 and 12-16-26 in the heading.
    QString drive = dir.filePath("QD-100_VGLR_R01.csv");
    QString imlFile = dir.filePath("QUELT_QD-100_S1_P0_12-16-26.csv");
    QString toolFile = dir.filePath("QUELT_QD-100_S1_T0_12-16-26.csv");
};

TEST_F(ThicknessCtlTest, TheReportIsByteForByteWhatTheAnalysisWritesForTheSamePoints) {
    const QString report = dir.filePath("report.csv");
    const Outcome o = Run({imlFile, toolFile, drive, "--out", report});
    ASSERT_EQ(o.code, QueltCtl::kOk) << o.err.toStdString();
    EXPECT_EQ(Bytes(report), StepReport(kFilm));
    // 0.25 + 0.0316 = 0.2816, an excess above the upper limit. B11 goes the other way: 0.25 -
    // 0.0203 = 0.2297.
    EXPECT_TRUE(Bytes(report).contains("A12,0.281600,0.250000,0.031600,OUT> Thick\r\n"));
    EXPECT_TRUE(Bytes(report).contains("B11,0.229700,0.250000,-0.020300,OUT> Thin\r\n"));
    // The 0.032 is A12's 0.0316 rounded, and the 0.020 is the size of B11's -0.0203, the only
    // measured B point. B12 and C11 are the two missing.
    EXPECT_EQ(o.out, "Film Thickness: 0.002800 in.\n"
                     "1 GROUPS out of tolerance.  Max error = 0.020.  1 missing\n"
                     "2 points out of tolerance.  Max error = 0.032.  2 missing\n"
                     "Thickness report written to " +
                         report + "\n");
    EXPECT_TRUE(o.err.isEmpty());
}

TEST_F(ThicknessCtlTest, WithoutOutTheReportGoesToStandardOutputAndTheFilmIsTheOneGiven) {
    const Outcome o = Run({imlFile, toolFile, drive, "--film", "0.0031"});
    ASSERT_EQ(o.code, QueltCtl::kOk) << o.err.toStdString();
    // With the report on standard output, the summary moves to the error stream, so the output can
    // be redirected to a file as it stands.
    EXPECT_EQ(o.out.toUtf8(), StepReport(0.0031));
    // Guards the line above: if the film made no difference to the report, that comparison would
    // prove nothing about the option.
    EXPECT_NE(o.out.toUtf8(), StepReport(kFilm));
    EXPECT_TRUE(o.err.startsWith("Film Thickness: 0.003100 in.\n")) << o.err.toStdString();
}

TEST_F(ThicknessCtlTest, ScansOfDifferentOrderAndLengthPairByName) {
    ScanPointList reordered;
    // Runs backwards and stops at 1, so the order is reversed and A11, at index 0, is left out.
    for (int i = tool.GetSize() - 1; i >= 1; --i) {
        // The new list gets copies, and the fixture's own list keeps its points.
        ScanPoint* p = tool.GetAt(i)->CreateSameClass();
        p->copyFrom(*tool.GetAt(i));
        reordered.Add(p);
    }
    // Replaces the tool file from SetUp, so the usual path now leads to the shorter scan.
    ASSERT_TRUE(reordered.saveObservations(toolFile));
    const Outcome o = Run({imlFile, toolFile, drive});
    ASSERT_EQ(o.code, QueltCtl::kOk) << o.err.toStdString();
    EXPECT_TRUE(o.out.contains("A11,,0.250000,,\r\n"));
    // A12 has the same result as in the original order, which pairing by position could not give.
    EXPECT_TRUE(o.out.contains("A12,0.281600,0.250000,0.031600,OUT> Thick\r\n"));
    EXPECT_TRUE(
        o.err.contains("Point A11 is in the IML scan but not in the tool scan.  Counted as missing.\n"));
    // B12 and C11 as before, and now A11.
    EXPECT_TRUE(o.err.contains("3 missing\n"));
}

TEST_F(ThicknessCtlTest, UnreadableOrMismatchedInputExitsWithAReason) {
    // Z99 is measured and its file can be read, so the only thing wrong is that the drive file
    // does not know it.
    ScanPointList stranger;
    stranger.Add(Measured(FlatPoint("Z99"), 0.25));
    const QString strangerFile = dir.filePath("stranger.csv");
    ASSERT_TRUE(stranger.saveObservations(strangerFile));
    ScanPointList moved;
    // The name is right but x is 0.5 instead of 0, the distance given in the error. A matching
    // name alone is not enough.
    moved.Add(Measured(FlatPoint("A11", 0.5), 0.25)); // A11 is at x = 0 in the drive file
    const QString movedFile = dir.filePath("moved.csv");
    ASSERT_TRUE(moved.saveObservations(movedFile));
    const QString empty = dir.filePath("empty.csv");
    // This file exists and can be read but holds no point, which has a different message from a
    // file that is missing.
    ASSERT_TRUE(TextFileContainer(QStringList{"nothing,here"}).SaveToFile(empty));
    const QString missing = dir.filePath("missing.csv");
    const QString badModel = dir.filePath("model.ini");
    // 95 is outside the range 1 to 89, so the model file is read and then refused for its value.
    ASSERT_TRUE(TextFileContainer(QStringList{"[balls]", "ballCapDeg=95"}).SaveToFile(badModel));

    const struct {
        QStringList args;
        QString reason;
    } cases[] = {
        {{missing, toolFile, drive}, "queltctl: cannot read the scan observation file " + missing + "\n"},
        {{imlFile, missing, drive}, "queltctl: cannot read the scan observation file " + missing + "\n"},
        {{imlFile, toolFile, missing}, "queltctl: cannot read the drive file " + missing + "\n"},
        {{imlFile, empty, drive}, "queltctl: no scan point in the scan observation file " + empty + "\n"},
        {{imlFile, toolFile, empty}, "queltctl: no scan point in the drive file " + empty + "\n"},
        {{strangerFile, toolFile, drive},
         "queltctl: point Z99 of " + strangerFile + " is not in the drive file " + drive + "\n"},
        {{imlFile, movedFile, drive},
         "queltctl: point A11 of " + movedFile + " lies 0.5000 in from its nominal in the drive file " +
             drive + "\n"},
        {{imlFile, toolFile, drive, "--out", dir.filePath("no folder/r.csv")},
         "queltctl: cannot write " + dir.filePath("no folder/r.csv") + "\n"},
        {{imlFile, toolFile, drive, "--balls", missing, missing, "--uncertainty", dir.filePath("u.csv")},
         "queltctl: cannot read the tooling ball measurements " + missing + "\n"},
        {{imlFile, toolFile, drive, "--balls", empty, empty, "--uncertainty", dir.filePath("u.csv")},
         "queltctl: The IML locate cannot be fitted again from its tooling balls (fewer than three measured "
         "and "
         "used, or all in one line).\n"},
        {{imlFile, toolFile, drive, "--error-model", missing},
         "queltctl: There is no error model file " + missing + ".\n"},
        {{imlFile, toolFile, drive, "--error-model", badModel},
         "queltctl: balls/ballCapDeg: \"95\" is not a number from 1 to 89; 60 is used.\n"},
    };
    for (const auto& c : cases) {
        const Outcome o = Run(c.args);
        EXPECT_EQ(o.code, QueltCtl::kBadInput) << c.args.join(' ').toStdString();
        // Compared whole and not by a part of the text, so each case must stop with exactly one
        // reason.
        EXPECT_EQ(o.err, c.reason);
        // A failed run prints no report and no summary, not even the part it had finished.
        EXPECT_TRUE(o.out.isEmpty());
    }
}

TEST_F(ThicknessCtlTest, UsageErrors) {
    // The named files exist, so only the form of the arguments can fail. The film must be a number
    // and not negative, --balls takes two files, and --balls and --uncertainty are each refused
    // without the other.
    for (const QStringList& args :
         {QStringList{}, QStringList{imlFile, toolFile}, QStringList{imlFile, toolFile, drive, "x"},
          QStringList{imlFile, toolFile, drive, "--film"},
          QStringList{imlFile, toolFile, drive, "--film", "thin"},
          QStringList{imlFile, toolFile, drive, "--film", "-0.1"},
          QStringList{imlFile, toolFile, drive, "--bogus"},
          QStringList{imlFile, toolFile, drive, "--balls", imlFile},
          QStringList{imlFile, toolFile, drive, "--uncertainty", dir.filePath("u.csv")},
          QStringList{imlFile, toolFile, drive, "--balls", imlFile, toolFile}}) {
        const Outcome o = Run(args);
        EXPECT_EQ(o.code, QueltCtl::kUsage) << args.join(' ').toStdString();
        EXPECT_TRUE(o.err.contains("usage: queltctl thickness")) << o.err.toStdString();
    }
}

TEST_F(ThicknessCtlTest, WritesThePdfBesideTheReport) {
    const QString pdf = dir.filePath("report.pdf");
    // Here --pdf comes before --out, while the message about the PDF is still expected as the last
    // line of output.
    const Outcome o = Run({imlFile, toolFile, drive, "--pdf", pdf, "--out", dir.filePath("report.csv")});
    ASSERT_EQ(o.code, QueltCtl::kOk) << o.err.toStdString();
    EXPECT_TRUE(Bytes(pdf).startsWith("%PDF-"));
    EXPECT_TRUE(o.out.endsWith("Thickness PDF written to " + pdf + "\n"));
    // From files, what the names and rows tell; the rest is not known.
    const QStringList lines = SimplifiedLines(PdfText(pdf)).split('\n');
    // The list is searched for whole lines, so a value printed in place of "not known" would fail
    // the test as well.
    EXPECT_TRUE(lines.contains("Part: not known Template: QD-100 Serial: S1 Tool: not known Type: Pre-Comp"))
        << lines.join('\n').toStdString();
    // The instrument is the serial number SetUp gave the points, read back from the observation
    // files.
    EXPECT_TRUE(lines.contains("Date: 12-16-26 Time: not known Operator: not known Instrument: RV9-SIM-0042"))
        << lines.join('\n').toStdString();
    // No --film was given, so the default of 0.0028 applies.
    EXPECT_TRUE(lines.contains("Settings: not known Film: 0.0028 in, u 0.0000 in"));
    EXPECT_TRUE(lines.contains("IML locate: not known Tool locate: not known"));
    EXPECT_TRUE(lines.contains("Report file: report.csv"));
    EXPECT_TRUE(lines.contains("Uncertainty: not known"));
}

} // namespace
