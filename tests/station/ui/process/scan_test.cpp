/*
 * Runs the scan step against a simulated instrument and checks which points get measured, retried,
 * flagged and logged, and when the step ends or hands back to the operator. A test first sets the
 * scene, starts the instrument, prepares the job and adds the scan, then injects its faults or
 * queues its dialogs, because OpenWindow starts measuring at once. OpenWindow returns either with
 * the window closed, meaning the plan ended, or with it waiting for a button, and the robot then
 * presses on. Anything that must happen in the middle of a pass is set up beforehand with a When,
 * whose condition is watched while the pass runs. Results are read from three places that must
 * agree: the scan's points, the window's texts and the log.
 */
#include "ProgressCancel.h"
#include "ScanFixture.h"

#include "process/ProcScan.h"
#include "settings/QueltSettings.h"
#include "widgets/DIncidenceAngle.h"
#include "zel/ZelWindows.h"

#include <QDir>
#include <QJsonArray>
#include <QListWidget>
#include <algorithm>

namespace {

// Rewrites the measurement of scan replies: `edit` gets the reply's measurement and the number of
// successful scan replies before it.
std::unique_ptr<ReplyRewriter> ScanReplies(quint16 port, std::function<void(QJsonObject&, int)> edit) {
    // The counter lives on the heap because the lambda is copied into the rewriter and goes on
    // running after this function has returned. A local captured by reference would dangle by
    // then.
    auto count = std::make_shared<int>(0);
    return std::make_unique<ReplyRewriter>(port, [edit, count](QJsonObject& m) {
        // A reply counts as a successful scan only if it carries both keys. Other replies pass
        // through unedited and do not advance the count, so the first scan reply gives `edit` a 0.
        if (!m.contains("incidence") || !m.contains("measurement"))
            return;
        // toObject gives a copy, so the edited measurement has to be put back into the reply below
        // or the edit would be lost.
        QJsonObject measurement = m["measurement"].toObject();
        edit(measurement, (*count)++);
        m["measurement"] = measurement;
    });
}

class ScanStep : public ScanFixture {
protected:
    // Names a port on this machine in the connection file, so that a test can put a rewriter
    // between the station and the instrument.
    void Connect(quint16 port) { WriteConnectionFile({QString("127.0.0.1,%1").arg(port)}); }
    // Gives a job whose only step is an IML scan of `scene`, ready for OpenWindow. The returned
    // scan belongs to the context, and tests keep the pointer to look at its points afterwards.
    // The parameter hides the fixture's member of the same name, hence `this->scene`.
    ProcScan* ImlScanOf(SimScene scene) {
        this->scene = std::move(scene);
        StartInstrument();
        PrepareJob();
        return AddScan(true);
    }
    QStringList Statuses() const { return robot->ListColumn(1); }
};

TEST_F(ScanStep, ACleanSurfaceIsMeasuredWholeAndTheStepFinishesWithoutWritingFiles) {
    ProcScan* scan = ImlScanOf(CleanScene());
    const int total = static_cast<int>(drive.size());
    OpenWindow();

    ASSERT_TRUE(robot->Closed()) << "the only step finished, so the plan did";
    EXPECT_EQ(robot->Result(), QDialog::Accepted);
    EXPECT_EQ(robot->ListHeaders(), QStringList({"Scan Point", "Status", "Error"}));
    EXPECT_EQ(robot->ListRowCount(), total);
    EXPECT_EQ(Statuses(), QStringList(total, "Measured"));
    EXPECT_EQ(robot->StatusLine1(), QString("Measured %1 of %1 points (100%).  0 remaining.").arg(total));
    EXPECT_TRUE(robot->StatusLine2().startsWith("Time Elapsed: "));
    for (int i = 0; i < total; ++i) {
        const ScanPoint& p = *scan->points.GetAt(i);
        EXPECT_TRUE(p.status && !p.outlier);
        // The error is the inner surface's distance from its nominal: what the instrument sees (the
        // film's face) less the Film Thickness setting. The bound is the stated repeatability, far
        // below the film, so a missing or doubled film correction fails.
        const double truth = (TrueSeen(p.imlNominal, p.direction) - p.imlNominal).Dot(p.direction) -
                             context->settings->filmThickness;
        const double bound = 5 * PointSigma(*scan, i) + 0.00025;
        ASSERT_LT(bound, context->settings->filmThickness);
        EXPECT_NEAR(p.error, truth, bound) << p.name.toStdString();
        EXPECT_EQ(robot->ListRow(i)[2], QString::asprintf("%.4f", p.error));
    }
    // The seconds per point are worked out from the pass's own totals, so they match on a fast or
    // a slow machine. The total is literal and holds only while measuring takes no whole second.
    EXPECT_TRUE(Logged(QString("Scan finished.  Measured %1 of %1 points.  0 missing.\n").arg(total) +
                       "Total Scan Measurement Time: 0:00:00, Seconds per point: " +
                       QString::asprintf("%.4f", scan->pass.measureSeconds / scan->pass.timedPoints)));
    EXPECT_TRUE(Logged("** IML measurement outlier check (based on distance to nominal) **"));
    EXPECT_TRUE(Logged("Scan data checked for outliers.  None found."));
    EXPECT_TRUE(Logged("Scan data will be saved once drift test passes."));
    EXPECT_EQ(CountEntries("Scan Point "), total) << "one SUCCEEDED line per point";
    EXPECT_EQ(Attempts("A11"), 1);
    // Only files directly in the job folder are looked for. The measurements exist in memory alone
    // at this point, since saving waits for the drift test.
    EXPECT_TRUE(QDir(context->Paths().jobFolder()).entryList(QDir::Files).isEmpty());
}

TEST_F(ScanStep, OnePointBeyondTheIncidenceLimitEndsTheProcessBeforeAnythingIsMeasured) {
    ImlScanOf(CleanScene());
    const SimScene scene = SimDemo::BuildScene();
    std::vector<std::pair<double, QString>> angles;
    for (const SimDemo::DrivePoint& p : drive)
        angles.push_back({SimDemo::PlannedIncidence(scene, p), p.name});
    // Sorting through reverse iterators puts the largest angle first.
    std::sort(angles.rbegin(), angles.rend());
    // The limit lies halfway between the two largest planned angles, so exactly one point exceeds
    // it: with 40 and 30 degrees it would be 35. This needs the two largest to differ; if they
    // were equal, neither would be beyond the limit.
    context->settings->scanIncidenceAngle = {20.0, 45.0, (angles[0].first + angles[1].first) / 2};
    QStringList shown;
    QString caption;
    // Queued before OpenWindow because the step shows this dialog while the window opens. The
    // texts are copied out here, as the dialog need not exist once the handler has returned.
    runner.QueueDialog([&](QDialog& dialog) {
        auto& d = dynamic_cast<DIncidenceAngle&>(dialog);
        caption = d.captionText->text();
        for (int i = 0; i < d.pointList->count(); ++i)
            shown << d.pointList->item(i)->text();
        // Accepting the list does not let the process continue: the window's result below is still
        // Rejected.
        return int(QDialog::Accepted);
    });
    OpenWindow();

    ASSERT_TRUE(robot->Closed());
    EXPECT_EQ(robot->Result(), QDialog::Rejected);
    EXPECT_EQ(runner.dialogTitles, QStringList{"Points with excessive incidence angle"});
    EXPECT_EQ(caption, "1 points beyond incidence limit.");
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith("Pt: " + angles[0].second + ", incidence angle = "))
        << shown[0].toStdString();
    EXPECT_TRUE(shown[0].endsWith(" deg."));
    EXPECT_EQ(CountEntries("Pt: "), 0) << "nothing planned for measuring";
    EXPECT_EQ(CountEntries("Scan Point "), 0);
}

struct QualityCase {
    double quality;
    bool accepted;
};

class ScanQuality : public ScanStep, public ::testing::WithParamInterface<QualityCase> {};

TEST_P(ScanQuality, AMeasurementOnTheThresholdIsAccepted) {
    // The steps of ImlScanOf are spelled out here because the rewriter needs the port of a running
    // instrument, and the connection file must name the rewriter's port before the window opens.
    scene = CleanScene();
    StartInstrument();
    const double quality = GetParam().quality;
    auto rewriter = ScanReplies(InstrumentPort(), [quality](QJsonObject& m, int) { m["quality"] = quality; });
    PrepareJob();
    Connect(rewriter->Port());
    ProcScan* scan = AddScan(true);
    // Both cases are chosen around a threshold of 70: 70.0 must pass and 69.9 must not. With
    // another default they would no longer test the boundary, so the test stops here.
    ASSERT_EQ(context->settings->scanQualityThreshold, 70.0);
    OpenWindow();

    const ScanPoint& first = *scan->points.GetAt(0);
    // A point flagged as an outlier has its status cleared although its measurement was accepted,
    // so either flag shows that the quality check let it through.
    EXPECT_EQ(first.status || first.outlier, GetParam().accepted);
    if (GetParam().accepted) {
        EXPECT_DOUBLE_EQ(first.quality, quality);
        EXPECT_TRUE(robot->Closed());
        EXPECT_TRUE(
            LogEntries().join('\n').contains("Scan Point A11 -  SUCCEEDED - quality of 70.0, error of "));
    } else {
        EXPECT_FALSE(robot->Closed()) << "nothing measured: the operator is asked to check the part";
        EXPECT_EQ(CountEntries("Scan Point A11 - quality 69.9 - below threshold"), 2) << "both passes tried";
        EXPECT_EQ(robot->StatusLine2(), "Missing critical scan data.  Check surface and press Auto Measure.");
    }
}

INSTANTIATE_TEST_SUITE_P(Threshold, ScanQuality,
                         ::testing::Values(QualityCase{70.0, true}, QualityCase{69.9, false}),
                         // Named by the case: a parameter printed as its bytes shows its padding too.
                         [](const ::testing::TestParamInfo<QualityCase>& info) {
                             return std::string(info.param.accepted ? "OnTheThreshold" : "JustBelowIt");
                         });

TEST_F(ScanStep, TheSecondPassRetriesOnlyTheMissedPoints) {
    ImlScanOf(CleanScene());
    // The last argument limits the fault to one failure: B12 fails in the first pass and succeeds
    // in the second. Without it, as in the next test, the points fail at each try.
    InjectFault(PointFault("measureFail", {"B12"}, true, 1));
    OpenWindow();

    ASSERT_TRUE(robot->Closed());
    EXPECT_EQ(Attempts("B12"), 2);
    EXPECT_EQ(Attempts("B11"), 1);
    EXPECT_EQ(Attempts("F33"), 1);
    EXPECT_EQ(CountEntries("Scan Point B12 - command failed."), 1);
    EXPECT_TRUE(Logged("Scan data checked for outliers.  None found."));
}

TEST_F(ScanStep, AWholeSubGroupMissingPromptsOnceAPointAndALaterAutoMeasureMakesOnePass) {
    ImlScanOf(CleanScene());
    InjectFault(PointFault("measureFail", {"A11", "A12", "A13"}, true));
    OpenWindow();

    ASSERT_FALSE(robot->Closed());
    EXPECT_TRUE(Logged("Missing critical data.  Prompting the user to check part"));
    // The same line appears three times because each of the three missing points reports its
    // sub-group; the repeats are not merged.
    EXPECT_TRUE(Logged("No points measured for sub-group 'A1'\nNo points measured for sub-group 'A1'\n"
                       "No points measured for sub-group 'A1'"));
    EXPECT_EQ(robot->ActionCaption(1), "Auto Measure");
    // The percentage is literal and fits a drive file of about fifty points. It has to be worked
    // out again if the demo part gains or loses many.
    EXPECT_EQ(
        robot->StatusLine1(),
        QString("Measured %1 of %2 points (94%).  3 remaining.").arg(drive.size() - 3).arg(drive.size()));
    EXPECT_EQ(robot->StatusLine2(), "Missing critical scan data.  Check surface and press Auto Measure.");
    EXPECT_FALSE(Logged("** IML measurement outlier check (based on distance to nominal) **"));
    // Opening the window makes two passes, so a point that keeps failing has been tried twice
    // before the operator is asked.
    EXPECT_EQ(Attempts("A12"), 2);

    ASSERT_TRUE(robot->Press("Auto Measure"));
    EXPECT_EQ(Attempts("A12"), 3) << "one pass only";
    EXPECT_EQ(Attempts("B11"), 1) << "measured points are not measured again";
    EXPECT_EQ(CountEntries("Missing critical data."), 2);
}

TEST_F(ScanStep, AnOutlierAndAnUnmeasuredPointAreBothFlaggedAndOfferedInListOrder) {
    ProcScan* scan = ImlScanOf(CleanScene());
    const int biased = Row("B12");
    // One reading a twentieth of an inch long, as a passing reflection gives; the re-measurement
    // reads true.
    QJsonObject bias = PointFault("bias", {"B12"}, true, 1);
    bias["offset"] = 0.05;
    InjectFault(bias);
    // C21 fails in both passes, but the rest of its sub-group is measured, so this is not critical
    // missing data. The outlier check therefore still runs, and C21 is offered together with the
    // outlier.
    InjectFault(PointFault("measureFail", {"C21"}, true));
    OpenWindow();

    ASSERT_FALSE(robot->Closed());
    const int unmeasured = Row("C21");
    EXPECT_TRUE(Logged("OUTLIER Detected:  'B12':  Error = " +
                       QString::asprintf("%f", scan->points.GetAt(biased)->error)));
    // The logged count covers B12 alone. C21 is shown as OUTLIER in the list as well, but having
    // no measurement it is not counted as found.
    const QStringList found = LogEntries().filter("Scan data checked for outliers.  ");
    ASSERT_EQ(found.size(), 1);
    EXPECT_TRUE(found[0].startsWith("Scan data checked for outliers.  1 found.\nPoint: B12, error = "));
    QStringList expected(static_cast<int>(drive.size()), "Measured");
    expected[biased] = expected[unmeasured] = "OUTLIER";
    EXPECT_EQ(Statuses(), expected);
    EXPECT_EQ(robot->ActionCaption(1), "ReMeasure Point");
    EXPECT_EQ(robot->StatusLine2(), "Outliers Detected.  Check highlighted point, and press ReMeasure");
    EXPECT_EQ(robot->SelectedRow(), biased) << "the first flagged point in list order";
    EXPECT_FALSE(scan->points.GetAt(biased)->status)
        << "a flagged point counts as unmeasured until re-measured";
    // Which check flagged it, with its value: below the buttons, as the row's tooltip, in the log.
    const QString reason = scan->points.GetAt(biased)->outlierReason;
    EXPECT_TRUE(reason.startsWith("B12: distance to nominal " +
                                  QString::number(scan->points.GetAt(biased)->error, 'f', 4) +
                                  " beyond the band "))
        << reason.toStdString();
    EXPECT_EQ(robot->NoteLine(), reason);
    EXPECT_EQ(robot->RowToolTip(biased), reason);
    EXPECT_EQ(robot->RowToolTip(Row("A11")), "") << "a point not flagged has no note";
    EXPECT_TRUE(Logged(reason));

    // Kept before the button is pressed, because the new measurement overwrites the error that the
    // log entry quotes.
    const double previous = scan->points.GetAt(biased)->error;
    ASSERT_TRUE(robot->Press("ReMeasure Point"));
    EXPECT_TRUE(
        Logged("Scan Point B12 -  Remeasured.  Previous error was " + QString::asprintf("%f", previous)));
    EXPECT_TRUE(scan->points.GetAt(biased)->status);
    EXPECT_LT(std::fabs(scan->points.GetAt(biased)->error), 0.01);
    EXPECT_EQ(robot->ListRow(biased)[1], "OUTLIER") << "the row keeps its flag";
    EXPECT_EQ(robot->SelectedRow(), unmeasured);
    EXPECT_EQ(robot->NoteLine(), "C21: not measured");

    // The fault on C21 has no limit, so this try fails too. The step finishes all the same,
    // leaving the point unmeasured but marked as remeasured.
    ASSERT_TRUE(robot->Press("ReMeasure Point"));
    EXPECT_TRUE(robot->Closed()) << "each flagged point is offered once, measured or not";
    EXPECT_FALSE(scan->points.GetAt(unmeasured)->status);
    EXPECT_TRUE(scan->points.GetAt(unmeasured)->remeasured);
}

TEST_F(ScanStep, StopInTheFirstPassEvaluatesNothingAndAutoMeasureGoesOn) {
    ProcScan* scan = ImlScanOf(CleanScene());
    bool stopped = false;
    // `robot` is null until the window is open, so the condition tests it first. Index 5 is the
    // sixth point in the list, which is why at least 6 points are measured below; more may come in
    // before the pass has wound down.
    When stop([&] { return robot && scan->points.GetAt(5)->status; }, [&] { stopped = robot->Press(2); });
    OpenWindow();

    ASSERT_TRUE(stopped);
    ASSERT_FALSE(robot->Closed());
    int measured = 0;
    for (int i = 0; i < scan->points.GetSize(); ++i)
        measured += scan->points.GetAt(i)->status ? 1 : 0;
    EXPECT_GE(measured, 6);
    EXPECT_LT(measured, static_cast<int>(drive.size()));
    EXPECT_EQ(CountEntries("Scan finished."), 0) << "nothing evaluated";
    EXPECT_EQ(robot->StatusLine2(), "Missing critical scan data.  Check surface and press Auto Measure.");
    EXPECT_EQ(robot->ActionCaption(1), "Auto Measure");
    EXPECT_TRUE(robot->ActionEnabled(1));
    // F33 was not reached before the Stop. The single attempt counted after Auto Measure shows
    // that the second pass picks up the points the first one left.
    EXPECT_EQ(Attempts("F33"), 0);

    ASSERT_TRUE(robot->Press("Auto Measure"));
    EXPECT_TRUE(robot->Closed());
    EXPECT_EQ(Attempts("A11"), 1) << "measured points stay measured";
    EXPECT_EQ(Attempts("F33"), 1);
}

} // namespace

namespace {

// A pass started by "Auto Measure" and stopped: while it still waits on the instrument only Stop is
// usable, so a second "Auto Measure" cannot undo the Stop or start a pass inside the first.
TEST_F(ScanStep, StopDuringAPassStartedByAutoMeasureCannotBeUndoneWhileThePassWaits) {
    ProcScan* scan = ImlScanOf(CleanScene());
    bool firstStopped = false;
    // This first Stop only brings the window to the state where Auto Measure is offered. The pass
    // under test is the one started from there.
    When first([&] { return robot && scan->points.GetAt(3)->status; },
               [&] { firstStopped = robot->Press("Stop"); });
    OpenWindow();
    ASSERT_TRUE(firstStopped);
    ASSERT_EQ(robot->ActionCaption(1), "Auto Measure");

    bool stopped = false, secondPassRefused = false, exitRefused = false;
    // Waits for a point further down than the first Stop's, so that it acts inside the second
    // pass. The three presses must happen in this callback: by the time the outer Press returns
    // the pass is over and the buttons are usable again.
    When again([&] { return scan->points.GetAt(10)->status; },
               [&] {
                   stopped = robot->Press("Stop");
                   secondPassRefused = !robot->Press("Auto Measure");
                   exitRefused = !robot->PressExit();
               });
    ASSERT_TRUE(robot->Press("Auto Measure"));
    ASSERT_TRUE(stopped);
    EXPECT_TRUE(secondPassRefused);
    EXPECT_TRUE(exitRefused);
    EXPECT_FALSE(robot->Closed());
    EXPECT_EQ(CountEntries("Scan finished."), 0) << "the stopped pass evaluates nothing";
    EXPECT_EQ(robot->StatusLine2(), "Missing critical scan data.  Check surface and press Auto Measure.");
    // A measurement broken off by Stop must not be logged as a failed command, which would read as
    // a fault of the instrument.
    for (const QString& entry : LogEntries())
        EXPECT_FALSE(entry.contains("command failed")) << entry.toStdString();
    EXPECT_TRUE(robot->ActionEnabled(1)) << "after the pass, Auto Measure is offered again";
    ASSERT_TRUE(robot->Press("Auto Measure"));
    EXPECT_TRUE(robot->Closed());
}

// The outlier checks of a scan whose points are all measured (as the instrument would have left
// them, one point far off), under the progress window a real part's size shows: its Cancel leaves
// the scan as a Stop does, and "Auto Measure" then checks it.
class OutlierCheckCancel : public ScanStep, public ::testing::WithParamInterface<bool> {
protected:
    static constexpr int kFarOff = 10;
    // The scan of the phase, its points measured: distances to nominal a few ten-thousandths, the
    // point kFarOff 0.02 in off.
    ProcScan* MeasuredScan(bool imlPhase) {
        // Builds the data without running a pass. For the tool phase an IML scan is measured first
        // and marked done, because the tool scan follows it in the plan.
        scene = CleanScene();
        StartInstrument();
        PrepareJob();
        ProcScan* iml = AddScan(true);
        MeasureAll(*iml, true);
        if (imlPhase)
            return iml;
        iml->status = 1;
        ProcScan* tool = AddScan(false, 0);
        MeasureAll(*tool, false);
        // The tool scan is the second step added, so the window opens on it and not on the
        // finished IML scan.
        context->currentStep = 1;
        return tool;
    }
    void MeasureAll(ProcScan& scan, bool imlPhase) const {
        // Only the phase under test gets the far-off point. In the tool case the IML data stays
        // clean, so the one outlier found must come from the tool scan.
        const bool farOffHere = imlPhase == GetParam();
        for (int i = 0; i < scan.points.GetSize(); ++i) {
            ScanPoint& p = *scan.points.GetAt(i);
            // The small errors cycle through seven values from -0.0003 to 0.0003. At index 10 the
            // remainder is 3, so the small part is zero and the point is off by exactly 0.02.
            const double off = 0.0001 * (i % 7 - 3) + (farOffHere && i == kFarOff ? 0.02 : 0.0);
            p.status = true;
            p.error = off;
            // The position is made to agree with the error set above. In the IML phase the
            // instrument sees the film's face, so the film thickness is added to the nominal and a
            // positive error lies along the direction. In the tool phase there is no film term and
            // a positive error lies against the direction.
            p.measured =
                (imlPhase ? p.imlNominal + p.direction * context->settings->filmThickness : p.nominal) +
                p.direction * (imlPhase ? off : -off);
        }
    }
};

TEST_P(OutlierCheckCancel, LeavesTheScanAsAStopDoesAndAutoMeasureChecksItAgain) {
    // Held in a named variable so that it lasts for the whole test. The demo scan is checked so
    // quickly that there might otherwise be no progress window to cancel.
    const ProgressWindowsAtOnce atOnce;
    ProcScan* scan = MeasuredScan(GetParam());
    const int step = context->currentStep;
    bool clicked = false;
    When cancel([] { return VisibleProgressWindow("Checking Scan Data for Outliers...") != nullptr; },
                [&] { clicked = ClickProgressCancel("Checking Scan Data for Outliers..."); });
    OpenWindow();

    ASSERT_TRUE(clicked);
    ASSERT_FALSE(robot->Closed());
    EXPECT_EQ(context->currentStep, step);
    EXPECT_EQ(robot->StatusLine2(), "Missing critical scan data.  Check surface and press Auto Measure.");
    EXPECT_EQ(robot->ActionCaption(1), "Auto Measure");
    EXPECT_TRUE(robot->ActionEnabled(1));
    EXPECT_FALSE(scan->remeasureMode);
    // The check was cut short, so no point may keep a partial verdict: a flag left here would take
    // a good point out of the measured ones.
    for (int i = 0; i < scan->points.GetSize(); ++i) {
        const ScanPoint& p = *scan->points.GetAt(i);
        EXPECT_TRUE(p.status && !p.outlier && p.outlierReason.isEmpty()) << p.name.toStdString();
    }
    EXPECT_EQ(Statuses(), QStringList(scan->points.GetSize(), "Measured"));
    EXPECT_TRUE(Logged("Outlier check cancelled.  Nothing judged: press Auto Measure to check again."));
    EXPECT_EQ(CountEntries("Scan data checked for outliers."), 0) << "nothing judged";

    // The points are still measured and the cancel has already acted, so this press runs the check
    // to its end and finds the far-off point.
    ASSERT_TRUE(robot->Press("Auto Measure"));
    ASSERT_FALSE(robot->Closed());
    EXPECT_EQ(CountEntries("Scan data checked for outliers.  1 found."), 1);
    EXPECT_EQ(robot->ActionCaption(1), "ReMeasure Point");
    EXPECT_EQ(robot->StatusLine2(), "Outliers Detected.  Check highlighted point, and press ReMeasure");
    EXPECT_TRUE(scan->points.GetAt(kFarOff)->outlier);
    EXPECT_EQ(Statuses().value(kFarOff), "OUTLIER");
    // Exactly one row changes, which shows that the small errors of the other points stay within
    // the checks' limits.
    EXPECT_EQ(Statuses().count("Measured"), scan->points.GetSize() - 1);
    EXPECT_EQ(robot->SelectedRow(), kFarOff);
}

INSTANTIATE_TEST_SUITE_P(Phases, OutlierCheckCancel, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Iml" : "Tool"; });

} // namespace
