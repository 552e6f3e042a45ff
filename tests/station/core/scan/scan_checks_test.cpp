/*
 * Checks the judgements made on finished scans: the outlier band, the IML and tool outlier checks
 * built on it, the sub-group check, the thickness of a point pair and the pairing of two scans by
 * name. The tool check joins most of these: it pairs the points, computes the excess thickness of
 * the pairs, builds a band from those values and flags the tool points beyond it. Both outlier
 * checks clear old flags, write their steps to a log and can be cancelled through a progress
 * window. Expected values are worked out by hand from small lists.
 */
#include "ScanTestData.h"
#include "points/OutlierBand.h"
#include "points/ScanPairing.h"
#include "scan/ThicknessItem.h"
#include "scan/ToolOutlierCheck.h"
#include "zel/ZelRuntime.h"

#include <QRegularExpression>
#include <QThread>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// The film adds to the height measured on the IML side, so the thickness is IML height less tool
// height less film: 0.2528 - 0 - 0.0028 = 0.25.
constexpr double kFilm = 0.0028;

DoubleArray Values(std::initializer_list<double> list) {
    DoubleArray values;
    for (double v : list)
        values.Add(v);
    return values;
}

// For 1, 2, 3 the squares add up to 14, and 14 / (3 - 1) = 7 gives a spread of about 2.646. At
// sigma 2 the band runs from about -3.29 to 7.29. A spread about the mean would be 1 and give 0 to
// 4.
TEST(OutlierBand, MeanPlusMinusSigmaTimesTheSpreadAboutZero) {
    const OutlierBand band = OutlierBand::FromValues(Values({1.0, 2.0, 3.0}), 2.0);
    const double spread = std::sqrt((1.0 + 4.0 + 9.0) / 2.0); // about zero, not about the mean
    EXPECT_DOUBLE_EQ(band.mean, 2.0);
    EXPECT_DOUBLE_EQ(band.deviation, spread);
    EXPECT_DOUBLE_EQ(band.low, 2.0 - 2.0 * spread);
    EXPECT_DOUBLE_EQ(band.high, 2.0 + 2.0 * spread);
    EXPECT_EQ(
        band.LogLine().toStdString(),
        QString::asprintf("Outlier Filter Level:  Mean = 2.000000, Std Dev = %f, Sigma Level = 2.000000, "
                          "Low Threshold = %f, High Threshold = %f",
                          spread, 2.0 - 2.0 * spread, 2.0 + 2.0 * spread)
            .toStdString());
}

// The band here is about -0.0026 to 0.0039, so nextafter towards 1 and -1 steps outwards by the
// smallest possible amount. This pins strict comparisons at both ends.
TEST(OutlierBand, ValuesOnAThresholdAreInsideAndJustBeyondAreOutside) {
    const OutlierBand band = OutlierBand::FromValues(Values({0.001, -0.002, 0.0005, 0.003}), 1.5);
    EXPECT_FALSE(band.IsOutlier(band.high));
    EXPECT_FALSE(band.IsOutlier(band.low));
    EXPECT_TRUE(band.IsOutlier(std::nextafter(band.high, 1.0)));
    EXPECT_TRUE(band.IsOutlier(std::nextafter(band.low, -1.0)));
}

// At sigma zero the band shrinks to the mean, (0.001 + 0.001 + 0.004) / 3 = 0.002, and all three
// measured values lie off it, including the two that agree with each other.
TEST(ImlOutliers, SigmaZeroFlagsEveryMeasuredValueOffTheMean) {
    ScanPointList list;
    list.Add(Measured(FlatPoint("A11"), 0, 0.001));
    list.Add(Measured(FlatPoint("A12"), 0, 0.001));
    list.Add(Measured(FlatPoint("A13"), 0, 0.004));
    list.Add(FlatPoint("A14")); // unmeasured: no value, never flagged
    list.GetAt(3)->outlier = true;
    list.GetAt(3)->outlierReason = "stale";
    // Were this value read in spite of the missing measurement, the mean would jump from 0.002 to
    // about 24.75 and the expected reason below would not match.
    list.GetAt(3)->error = 99.0;
    LogRecorder log;
    EXPECT_TRUE(list.checkImlOutliers(0.0, &log));
    // Which check flagged the point, its value and the band, on screen and in the log.
    EXPECT_EQ(list.GetAt(2)->outlierReason,
              "A13: distance to nominal 0.0040 beyond the band 0.0020 to 0.0020");
    EXPECT_TRUE(log.Has(list.GetAt(2)->outlierReason));
    EXPECT_EQ(list.GetAt(3)->outlierReason, "");
    EXPECT_TRUE(list.GetAt(0)->outlier && list.GetAt(1)->outlier && list.GetAt(2)->outlier);
    EXPECT_FALSE(list.GetAt(3)->outlier) << "every flag is cleared first";
    EXPECT_EQ(log.entries.first(), "** IML measurement outlier check (based on distance to nominal) **");
    EXPECT_TRUE(log.Has("Point: A13, error = 0.004000"));
    EXPECT_FALSE(log.Has("Point: A14, error = 99.000000"));
    EXPECT_TRUE(log.Has("OUTLIER Detected:  'A13':  Error = 0.004000"));
    // Index 4 leaves room for the heading and one line for each of the three measured points, so
    // the band is logged after the values it comes from.
    EXPECT_TRUE(log.entries[4].startsWith("Outlier Filter Level:  Mean = 0.002000,"));
}

// The mean of two equal values is exactly that value, so both thresholds coincide with it. The
// second list has no value to average and must still give a plain false. Both calls also run
// without a log.
TEST(ImlOutliers, EqualValuesAndNoValuesFlagNothing) {
    ScanPointList list;
    list.Add(Measured(FlatPoint("A11"), 0, 0.002));
    list.Add(Measured(FlatPoint("A12"), 0, 0.002));
    EXPECT_FALSE(list.checkImlOutliers(0.0, nullptr)) << "a value equal to both thresholds is inside";
    ScanPointList none;
    none.Add(FlatPoint("A11"));
    EXPECT_FALSE(none.checkImlOutliers(4.0, nullptr));
}

// A deviant value widens the band that judges it, so the list must be long enough. Here the band
// ends near 0.013 and 0.02 lies beyond it. With the other values at zero, one deviant could pass
// level 4 only from 19 points on.
TEST(ImlOutliers, OneDeviantPointAmongManyAtTheDefaultLevel) {
    ScanPointList list;
    for (int i = 0; i < 40; ++i)
        list.Add(Measured(FlatPoint(QString("P%1").arg(i)), 0, 0.0004 * std::sin(i * 1.7)));
    list.GetAt(17)->error = 0.02;
    EXPECT_TRUE(list.checkImlOutliers(4.0, nullptr));
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(list.GetAt(i)->outlier, i == 17) << i;
}

// A11 and A12 share sub-group A1, and neither is measured, so the same line appears twice. B11
// gives no line because b12 counts for its group.
TEST(SubGroups, OneLinePerUnmeasuredPointOfAGroupWithNothingMeasured) {
    ScanPointList list;
    list.Add(FlatPoint("A11"));
    list.Add(FlatPoint("A12"));
    list.Add(FlatPoint("B11"));
    list.Add(Measured(FlatPoint("b12"), 0)); // the same sub-group in other letters
    list.Add(FlatPoint("C"));                // one character: no sub-group, never critical
    list.Add(Measured(FlatPoint("D11"), 0));
    // The line already present must survive: the check appends to the caller's list and does not
    // clear it.
    QStringList messages{"earlier line"};
    EXPECT_TRUE(list.checkSubGroups(messages));
    EXPECT_EQ(messages, QStringList({"earlier line", "No points measured for sub-group 'A1'",
                                     "No points measured for sub-group 'A1'"}));

    ScanPointList fine;
    fine.Add(FlatPoint("C"));
    fine.Add(Measured(FlatPoint("A11"), 0));
    fine.Add(FlatPoint("A12"));
    QStringList none;
    EXPECT_FALSE(fine.checkSubGroups(none));
    EXPECT_TRUE(none.isEmpty());
}

// Both surfaces lie at their nominal heights, so the excess, which is measured less nominal
// thickness, is zero.
TEST(Thickness, NominalWhenBothSurfacesAreWhereTheyShouldBe) {
    ScanPoint* iml = Measured(FlatPoint("A11", 2, 3, 0.25), 0.25 + kFilm);
    ScanPoint* tool = Measured(FlatPoint("A11", 2, 3, 0.25), 0.0);
    ThicknessItem item;
    item.compute(*iml, *tool, kFilm);
    EXPECT_TRUE(item.BothValid());
    EXPECT_NEAR(item.measuredThickness, 0.25, 1e-12);
    EXPECT_NEAR(item.excessThickness, 0.0, 1e-12);
    EXPECT_EQ(item.excessRounded, 0.0);
    EXPECT_FALSE(item.outOfTolerance);
    EXPECT_EQ(item.name, "A11");
    EXPECT_EQ(item.nominal, iml->nominal);
    // These points were added to no list, so the test frees them itself. The checks above are
    // EXPECTs, which do not return early and skip this.
    delete iml;
    delete tool;
}

// The excess is put on the IML height, and the other two fields are what compute must make of it.
struct ExcessCase {
    double excess;
    double rounded;
    bool out;
};

// Rounding to 0.001 comes before the judgement. Judged raw, 0.0204 and -0.0104 would both be out
// of tolerance.
TEST(Thickness, TheRoundedExcessIsJudgedAgainstTheBand) {
    // Band -0.010 .. 0.020: 0.0204 rounds onto the limit (inside), 0.0206 beyond it.
    const ExcessCase cases[] = {{0.0204, 0.020, false},
                                {0.0206, 0.021, true},
                                {-0.0104, -0.010, false},
                                {-0.0106, -0.011, true},
                                {0.0, 0.0, false}};
    for (const ExcessCase& c : cases) {
        std::unique_ptr<ScanPoint> iml(Measured(FlatPoint("A11"), 0.25 + kFilm + c.excess));
        std::unique_ptr<ScanPoint> tool(Measured(FlatPoint("A11"), 0.0));
        ThicknessItem item;
        item.compute(*iml, *tool, kFilm);
        EXPECT_NEAR(item.excessRounded, c.rounded, 1e-12) << c.excess;
        EXPECT_EQ(item.outOfTolerance, c.out) << c.excess;
    }
}

// The thickness stays 0 and is not judged. Taken as a real thickness, 0 would lie far below
// nominal and be reported out of tolerance.
TEST(Thickness, AnUnmeasuredSideGivesNoThickness) {
    std::unique_ptr<ScanPoint> iml(Measured(FlatPoint("A11"), 0.3));
    std::unique_ptr<ScanPoint> tool(FlatPoint("A11"));
    ThicknessItem item;
    item.compute(*iml, *tool, kFilm);
    EXPECT_TRUE(item.imlValid);
    EXPECT_FALSE(item.toolValid);
    EXPECT_EQ(item.measuredThickness, 0.0);
    EXPECT_FALSE(item.outOfTolerance);
}

// Names match without regard to case or surrounding blanks, and repeats pair in order: the A at 0
// takes the tool's A at 1, and the A at 2 takes " a " at 3. The pairs come out in IML order, and
// leftovers are listed for each side.
TEST(Pairing, NthOccurrenceWithNthWhateverTheOrderAndLength) {
    ScanPointList iml, tool;
    for (const char* n : {"A", "B", "A", "C"})
        iml.Add(FlatPoint(n));
    for (const char* n : {"b", "A", "D", " a "})
        tool.Add(FlatPoint(n));
    const ScanPairing pairing = PairScanPointsByName(iml, tool);
    ASSERT_EQ(pairing.pairs.size(), 3u);
    EXPECT_EQ(pairing.pairs[0].iml, 0);
    EXPECT_EQ(pairing.pairs[0].tool, 1);
    EXPECT_EQ(pairing.pairs[1].iml, 1);
    EXPECT_EQ(pairing.pairs[1].tool, 0);
    EXPECT_EQ(pairing.pairs[2].iml, 2);
    EXPECT_EQ(pairing.pairs[2].tool, 3);
    EXPECT_EQ(pairing.imlOnly, QStringList{"C"});
    EXPECT_EQ(pairing.toolOnly, QStringList{"D"});
    EXPECT_EQ(pairing.UnpairedLines(),
              QStringList({"Point C is in the IML scan but not in the tool scan.  Counted as missing.",
                           "Point D is in the tool scan but not in the IML scan.  Counted as missing."}));
}

// Folding replaces one UTF-16 unit by one other, so a letter whose capital form is two letters
// long stays as it is, and its point ends up unpaired on both sides.
TEST(Pairing, NamesBeyondAsciiFoldLikeTheirAsciiSpellings) {
    ScanPointList iml, tool;
    // "\u00c41" against "\u00e41 ", the Kelvin sign against "k", "\u00df" against "SS" (no single-unit fold).
    for (const QString& n :
         {QString::fromUtf8("\u00c41"), QString::fromUtf8("\u212a2"), QString::fromUtf8("\u00df3")})
        iml.Add(FlatPoint(n));
    for (const QString& n :
         {QString::fromUtf8("SS3"), QString::fromUtf8("k2"), QString::fromUtf8(" \u00e41 ")})
        tool.Add(FlatPoint(n));
    const ScanPairing pairing = PairScanPointsByName(iml, tool);
    ASSERT_EQ(pairing.pairs.size(), 2u);
    EXPECT_EQ(pairing.pairs[0].iml, 0);
    EXPECT_EQ(pairing.pairs[0].tool, 2);
    EXPECT_EQ(pairing.pairs[1].iml, 1);
    EXPECT_EQ(pairing.pairs[1].tool, 1);
    EXPECT_EQ(pairing.imlOnly, QStringList{QString::fromUtf8("\u00df3")});
    EXPECT_EQ(pairing.toolOnly, QStringList{"SS3"});
}

// The eleven usable pairs have excesses of 0, 0.001 or 0.002, except G07 with 0.001 + 0.05 =
// 0.051. Their mean is about 0.0055 and the spread about 0.0162, so at sigma 2 the band runs from
// about -0.027 to 0.038 and only G07 lies beyond it.
TEST(ToolOutliers, PairsByNameAndFlagsTheToolPointOfTheDeviantThickness) {
    ScanPointList iml, tool;
    for (int i = 0; i < 12; ++i) {
        const QString name = QString("G%1").arg(i, 2, 10, QChar('0'));
        iml.Add(Measured(FlatPoint(name), 0.25 + kFilm + 0.001 * (i % 3)));
    }
    // The tool scan in reverse order, one point more, one IML partner unmeasured.
    for (int i = 11; i >= 0; --i)
        tool.Add(Measured(FlatPoint(iml.GetAt(i)->name), 0.0));
    tool.Add(Measured(FlatPoint("X99"), 0.0));
    tool.GetAt(0)->outlier = true; // G11, a stale flag
    tool.GetAt(0)->outlierReason = "stale";
    iml.GetAt(4)->status = false; // G04: no value, never flagged
    // The tool list is reversed, so point i sits at 11 - i. If G04 counted, its excess of 1.001
    // would widen the band to about 0.69 and hide G07.
    tool.GetAt(11 - 4)->measured.z = -1.0;
    tool.GetAt(11 - 7)->measured.z = -0.05; // G07 is 0.05 thicker than the rest

    LogRecorder log;
    EXPECT_TRUE(CheckToolOutliers(tool, iml, 2.0, kFilm, &log));
    // The loop also covers G11, whose stale flag must go, and X99, which has no partner and so no
    // thickness to judge.
    for (int t = 0; t < tool.GetSize(); ++t)
        EXPECT_EQ(tool.GetAt(t)->outlier, tool.GetAt(t)->name == "G07") << tool.GetAt(t)->name.toStdString();
    EXPECT_EQ(log.entries.first(), "** Tool measurement outlier check (based on thickness computation) **");
    EXPECT_TRUE(log.Has("Point X99 is in the tool scan but not in the IML scan.  Counted as missing."));
    EXPECT_TRUE(log.Has("Point: G07, extraThickness (rounded) = 0.051000"));
    EXPECT_TRUE(log.Has("Point: G02, extraThickness (rounded) = 0.002000"));
    EXPECT_FALSE(log.entries.join('\n').contains("Point: G04,"));
    EXPECT_TRUE(log.Has("OUTLIER Detected:  'G07':  Extra Thickness = 0.051000"));
    // The reason names the thickness check's value and its band, the one the log line gives.
    const QRegularExpressionMatch band =
        QRegularExpression("Low Threshold = (\\S+), High Threshold = (\\S+)").match(log.entries.join('\n'));
    ASSERT_TRUE(band.hasMatch());
    const QString reason = tool.GetAt(11 - 7)->outlierReason;
    const QRegularExpressionMatch shown =
        QRegularExpression("^G07: extra thickness 0\\.0510 beyond the band (\\S+) to (\\S+)$").match(reason);
    ASSERT_TRUE(shown.hasMatch()) << reason.toStdString();
    // The reason shows four decimals and the log line six, so the two may differ by half a unit of
    // the fourth decimal.
    EXPECT_NEAR(shown.captured(1).toDouble(), band.captured(1).toDouble(), 0.00005);
    EXPECT_NEAR(shown.captured(2).toDouble(), band.captured(2).toDouble(), 0.00005);
    EXPECT_TRUE(log.Has(reason));
    EXPECT_EQ(tool.GetAt(0)->outlierReason, "") << "a stale reason goes with its flag";
}

// A progress window slow enough that every item of a check reports (the checks report at most every
// 50 ms), whose Cancel is pressed as its N-th report arrives.
class SlowWindowCancelledAt : public ProgressPresenter {
public:
    explicit SlowWindowCancelledAt(int report, bool slow = true) : cancelAt(report), slow(slow) {}
    void Show(const QString&) override {}
    void SetMessage(const QString&) override {}
    // The report is counted before the sleep, so a cancel asked for right after it already sees
    // the new count. Sleeping a whole ticker interval makes the next item's report due again.
    void SetProgress(int, int) override {
        ++reports;
        if (slow)
            QThread::msleep(ProgressTicker::kIntervalMs);
    }
    // Once reached, the count does not fall, so the cancel stays pressed for the rest of the
    // check.
    bool CancelRequested() const override { return reports >= cancelAt; }
    void Close() override {}
    int reports = 0;

private:
    int cancelAt;
    bool slow;
};

// Cancelled at its first report or while it judges (after the far-off point was found), either
// check leaves every point as it was, stale flags and all, and stops at once.
TEST(OutlierChecks, ACancelledCheckLeavesEveryPointAsItWas) {
    // The four points report once while their values are gathered and again while they are judged.
    // Report 6 is therefore the second one of the judging, when G0 has already been found.
    constexpr int kPoints = 4;
    for (const bool imlCheck : {true, false})
        for (const int cancelAt : {1, kPoints + 2}) {
            ScanPointList iml, tool;
            for (int i = 0; i < kPoints; ++i) {
                const QString name = QString("G%1").arg(i);
                const double off = i == 0 ? 0.02 : 0.0001 * i; // G0 far off
                // The offset goes into both the height and the error, because the tool check works
                // from the height and the IML check from the error.
                iml.Add(Measured(FlatPoint(name), 0.25 + kFilm + off, off));
                tool.Add(Measured(FlatPoint(name), 0.0));
            }
            ScanPointList& judged = imlCheck ? iml : tool;
            judged.GetAt(3)->outlier = true;
            judged.GetAt(3)->outlierReason = "stale";
            SlowWindowCancelledAt window(cancelAt);
            LogRecorder log;
            // At sigma zero all four points lie off the mean of about 0.005, so a check that ran
            // to its end would flag them all. Flags set before the cancel would show up below.
            const bool found = imlCheck ? iml.checkImlOutliers(0.0, &log, &window)
                                        : CheckToolOutliers(tool, iml, 0.0, kFilm, &log, &window);
            // A cancelled check returns the same false as one that found nothing, so the result
            // alone does not tell a caller which it was.
            EXPECT_FALSE(found) << imlCheck << cancelAt;
            EXPECT_EQ(window.reports, cancelAt) << "no item after the Cancel: " << imlCheck << cancelAt;
            for (int i = 0; i < kPoints; ++i) {
                const ScanPoint& p = *judged.GetAt(i);
                // G0 must stay unflagged even when the log already names it: judging may write to
                // the log, but the points change only once the check is complete.
                EXPECT_EQ(p.outlier, i == 3) << imlCheck << cancelAt << i;
                EXPECT_EQ(p.outlierReason, i == 3 ? "stale" : "") << imlCheck << cancelAt << i;
            }
            if (cancelAt > kPoints) {
                EXPECT_TRUE(log.entries.join('\n').contains("OUTLIER Detected:  'G0'")) << "G0 was judged";
            }
        }
    // Not cancelled, a window changes nothing of what the check finds.
    ScanPointList list;
    for (int i = 0; i < kPoints; ++i)
        list.Add(Measured(FlatPoint(QString("G%1").arg(i)), 0, i == 0 ? 0.02 : 0.0001 * i));
    // Without the sleep the four items finish well within one ticker interval, so only the first
    // report gets through. At sigma 1 the band ends near 0.0167, between G0's 0.02 and the others.
    SlowWindowCancelledAt never(1000, false);
    EXPECT_TRUE(list.checkImlOutliers(1.0, nullptr, &never));
    EXPECT_EQ(never.reports, 1);
    for (int i = 0; i < kPoints; ++i)
        EXPECT_EQ(list.GetAt(i)->outlier, i == 0) << i;
}

} // namespace
