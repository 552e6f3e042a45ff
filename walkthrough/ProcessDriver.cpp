/*
 * Plays the operator of a measuring process: Run opens the process window, waits for its start,
 * then works through a list of stages and stops at the first that fails. A stage checks which step
 * the plan stands at, presses buttons through robot or changes the simulated world through sim,
 * and judges the outcome from the step objects in the window's context. It returns true after
 * reporting one line through say, or false, normally with a reason that Run reports. Stages depend
 * on their order: Scan records lastScanIndex, and the drift stages find their drift check through
 * it. Waiting lets the event loop run, so the plan can move on during a wait or a button press.
 */
#include "ProcessDriver.h"

#include "SimControl.h"
#include "WalkthroughRunner.h"
#include "process/ActionWrapper.h"
#include "process/DMain.h"
#include "process/ProcCheckList.h"
#include "process/ProcDrift.h"
#include "process/ProcLocate.h"
#include "process/ProcOpCheck.h"
#include "process/ProcResults.h"
#include "process/ProcScan.h"
#include "process/ProcToolReValResults.h"
#include "zel/ZelRuntime.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimer>
#include <algorithm>

namespace {

// Adds the unit without converting anything: 0.00512 becomes "0.0051 in".
QString Inches(double value) {
    return QString::number(value, 'f', 4) + QStringLiteral(" in");
}

// The largest distance between a ball's reference and its drift measurement, over the measured
// balls (after a relocation every ball reads unmeasured again, and `measuredOnly` is false).
double LargestDrift(const LocPointList& balls, bool measuredOnly = true) {
    // Stays 0.0 when the list is empty or no ball qualifies, so a result of zero does not prove
    // that anything was measured.
    double largest = 0.0;
    for (int i = 0; i < balls.GetSize(); ++i)
        if (!measuredOnly || balls.GetAt(i)->status == LocPoint::kMeasured)
            largest = std::max(largest, balls.GetAt(i)->delta.Length());
    return largest;
}

} // namespace

// Inside the initialisers the bare names mean the parameters, so say and onScreen must not be used
// again from there after the move. An empty folder writes no picture files and an empty onScreen
// gets no calls; with both empty, Screenshot does nothing.
ProcessDriver::ProcessDriver(DMain& window, SimControl& sim, WalkthroughRunner& runner, Say say,
                             const QString& screenshotFolder, OnScreen onScreen)
    : window(window), robot(window), sim(sim), runner(runner), say(std::move(say)),
      screenshotFolder(screenshotFolder), onScreen(std::move(onScreen)) {}

ActionWrapper& ProcessDriver::Context() const {
    return window.Context();
}

// Tests the condition before the deadline, so one that already holds succeeds even with zero
// seconds, and one that comes true during the last wait still counts. The wait can overrun its
// limit by one turn of the loop. A condition that is constantly false makes this a plain pause,
// which Screenshot uses.
bool WaitForStation(const std::function<bool()>& done, double seconds) {
    const QDeadlineTimer deadline(static_cast<qint64>(seconds * 1000));
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        WaitForMessages(50);
    }
    return true;
}

bool ProcessDriver::Run(const std::vector<Stage>& stages) {
    // Steps that run by themselves between the stages (the drift checks) are pictured in passing,
    // as soon as they are current while the station lets its events run.
    QTimer passing;
    if (!screenshotFolder.isEmpty()) {
        // PictureInPassing sets lastShotStep, so a step is pictured once and not every 10
        // milliseconds. The timer is local to Run, which ends the callbacks before the driver can
        // go away.
        QObject::connect(&passing, &QTimer::timeout, [this] {
            if (!window.Finished() && Context().currentStep != lastShotStep)
                PictureInPassing();
        });
        passing.start(10);
    }
    robot.Open();
    // The window connects and starts its first step half a second (scaled) after it opens; the
    // operational checks then take their own time.
    WaitForStation(
        [this] { return window.Finished() || (window.StartTimerFired() && !window.StartingStep()); }, 300);
    // A timeout of the wait above is not reported by itself. The stages then meet whatever step
    // the window stands at, and their own checks supply the reason.
    for (const Stage& stage : stages) {
        // Taken before the stage acts, so the picture shows the step as the operator finds it.
        Screenshot();
        QString reason;
        if (!stage.run(*this, reason)) {
            say(QStringLiteral("FAILED at %1: %2").arg(stage.name, reason));
            // A stage can fail because the window closed, and then there is no Exit left to press.
            if (!window.Finished())
                robot.PressExit();
            return false;
        }
    }
    // Says that every stage passed, which is also the case for an empty list. Whether the plan
    // itself was completed is for ProcessFinished to establish.
    return true;
}

// The tail of most failure reasons. The closed window is handled first, so the current step, the
// buttons and the status lines are read only from an open one.
QString ProcessDriver::Situation() const {
    if (window.Finished())
        return QStringLiteral("the process window has closed");
    const ProcStep* step = Context().CurrentStep();
    // The strings go in with a single arg call, which does not search text it has just inserted. A
    // step name or status line containing something like %4 therefore stays as it is.
    return QStringLiteral("the process is at step %1 \"%2\" with the buttons [%3], status \"%4\" / \"%5\"")
        .arg(Context().currentStep)
        .arg(step ? step->name : QString(), robot.VisibleActions().join(QStringLiteral(", ")),
             robot.StatusLine1(), robot.StatusLine2());
}

// The entry check of most stages: returns the index of the current step when it is a T with the
// given caption, otherwise -1 with the reason filled in. An empty caption accepts any step of that
// type, so SignChecklist works for whichever checklist comes up.
template <class T> int ProcessDriver::ExpectStep(const QString& caption, QString& reason) {
    const int index = Context().currentStep;
    const T* step = window.Finished() ? nullptr : Context().StepAs<T>(index);
    if (!step || (!caption.isEmpty() && step->name != caption)) {
        reason = QStringLiteral("expected %1, but %2")
                     .arg(caption.isEmpty() ? QStringLiteral("another step") : caption, Situation());
        return -1;
    }
    return index;
}

// Returns silently on success, on timeout and when the window closes, so callers follow it with
// ExpectStep to learn which it was.
template <class T> void ProcessDriver::WaitForStep(double seconds) {
    WaitForStation([this] { return window.Finished() || Context().StepAs<T>(Context().currentStep); },
                   seconds);
}

void ProcessDriver::PictureInPassing() {
    const QString name = ShotName();
    // Set before the early return below: otherwise a step whose name is already taken would bring
    // the timer back here at every tick.
    lastShotStep = Context().currentStep;
    if (shotNames.contains(name) || passingNames.contains(name))
        return;
    // A stage that stops at the step later takes its picture again, under the same name.
    passingNames << name;
    // No waiting here: the station is in the middle of its own work.
    const QString path = QDir(screenshotFolder).filePath(name + QStringLiteral(".png"));
    if (!window.grab().save(path))
        say(QStringLiteral("  (could not save the screenshot %1)").arg(path));
}

// Turns the step into a file name: step 3 "Pre-Tool Measurement Checklist" gives
// "process-03-pre-tool-measurement-checklist". Each run of other characters becomes one dash, and
// the two-digit number keeps the files in plan order. Without a current step, nothing follows the
// last dash.
QString ProcessDriver::ShotName() const {
    const ProcStep* step = Context().CurrentStep();
    QString slug = step ? step->name.toLower() : QString();
    slug.replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("-"));
    return QStringLiteral("process-%1-%2").arg(Context().currentStep, 2, 10, QLatin1Char('0')).arg(slug);
}

void ProcessDriver::Screenshot(const QString& suffix) {
    if ((screenshotFolder.isEmpty() && !onScreen) || window.Finished())
        return;
    // One picture per step the operator meets, named after it; a step met again gets "-again".
    const QString name = ShotName();
    // Tells the timer in Run that this step has its picture, so it does not take another while the
    // waits below let events run.
    lastShotStep = Context().currentStep;
    // Status lines and buttons stand for what the picture would show. If neither they nor the name
    // changed since the last one, a new picture would be a duplicate; a suffix asks for one
    // regardless.
    const QString state = robot.StatusLine1() + robot.StatusLine2() + robot.VisibleActions().join(',');
    if (suffix.isEmpty() && name == lastShot && state == lastShotState)
        return;
    // Only names from this method count as met before. A picture taken in passing is therefore
    // overwritten under its plain name, while a third meeting overwrites the "-again" file of the
    // second.
    const QString file = !suffix.isEmpty()          ? name + suffix
                         : shotNames.contains(name) ? name + QStringLiteral("-again")
                                                    : name;
    lastShot = name;
    lastShotState = state;
    shotNames << name;
    // Lets pending repaints happen first, so that neither the callback nor the file gets an
    // outdated window.
    ProcessWaitingMessages();
    if (onScreen)
        onScreen(window, file);
    // Returns ahead of the pause for the video frame, which matters only to a picture that is
    // saved.
    if (screenshotFolder.isEmpty())
        return;
    // The video pane shows a frame a few times a second: one arrives before the picture.
    WaitForStation([] { return false; }, 0.6);
    const QString path = QDir(screenshotFolder).filePath(file + QStringLiteral(".png"));
    if (!window.grab().save(path))
        say(QStringLiteral("  (could not save the screenshot %1)").arg(path));
}

// Presses nothing: the checks are step 0 and ran during the wait in Run. This stage only reads
// their results, so the plan normally stands at a later step already.
bool ProcessDriver::OperationalChecks(QString& reason) {
    const auto* checks = Context().StepAs<ProcOpCheck>(0);
    if (!checks || !window.StartTimerFired()) {
        reason = QStringLiteral("the operational checks did not run: ") + Situation();
        return false;
    }
    // Both checks may have passed and the stage still fails if the window has closed, since no
    // later stage could work then.
    if (!checks->linearizationPassed || !checks->selfTestPassed || window.Finished()) {
        reason = QStringLiteral("the operational checks failed (linearization %1, self test %2): %3")
                     .arg(checks->linearizationPassed ? "passed" : "failed",
                          checks->selfTestPassed ? "passed" : "failed", Situation());
        return false;
    }
    const ProcStep* next = Context().CurrentStep();
    say(QStringLiteral("%1: Linearization DONE, Self Test DONE; the process goes on at \"%2\"")
            .arg(checks->name, next ? next->name : QString()));
    return true;
}

bool ProcessDriver::SignChecklist(QString& reason) {
    const int index = ExpectStep<ProcCheckList>(QString(), reason);
    if (index < 0)
        return false;
    // The name and the row count are read before signing, because the last signature moves the
    // plan on and the list then belongs to another step or is gone.
    const QString name = Context().CurrentStep()->name;
    const int rows = robot.ListRowCount();
    const int signedRows = robot.SignChecklist(runner);
    if (rows == 0) // nothing to sign: the first "Check Off" completes the list
        robot.Press(QStringLiteral("Check Off"));
    // A complete list is recognised by the plan having left this step, not by counting signatures;
    // a window that closed counts as complete too. If 3 of 5 rows were signed and the step is
    // still current, the reason names both numbers.
    if (!window.Finished() && Context().currentStep == index) {
        reason = QStringLiteral("the checklist is not complete after signing %1 of %2 instructions")
                     .arg(signedRows)
                     .arg(rows);
        return false;
    }
    if (rows == 0) {
        say(QStringLiteral("%1: no instructions in the settings; \"Check Off\" completed it").arg(name));
        return true;
    }
    say(QStringLiteral("%1: %2 %3 signed, the last \"%4\"")
            .arg(name)
            .arg(signedRows)
            .arg(signedRows == 1 ? QStringLiteral("instruction") : QStringLiteral("instructions"))
            .arg(runner.signatures.isEmpty() ? QString() : runner.signatures.last()));
    return true;
}

// Gets the instrument located by doing whatever the step offers next: balls that need a hand are
// steered onto and measured singly, and "Auto Mode" is pressed when that is on offer instead.
// Success means that the plan moved past the step, which is how an accepted fit shows.
bool ProcessDriver::Locate(QString& reason) {
    const int index = ExpectStep<ProcLocate>(QStringLiteral("Measure Tooling Balls"), reason);
    if (index < 0)
        return false;
    // The step object is still read after the plan has moved on, for the count and the fit values
    // in the report.
    const ProcLocate& locate = *Context().StepAs<ProcLocate>(index);
    QStringList byHand;
    // A round presses one button, so 50 rounds bound the work if a locate keeps asking without
    // ever being accepted.
    for (int round = 0; round < 50 && Context().currentStep == index && !window.Finished(); ++round) {
        if (robot.ActionCaption(1) == QStringLiteral("Measure")) {
            // The step selects the ball it wants next; its name is in the first column of that
            // row.
            const QString ball = robot.ListRow(robot.SelectedRow()).value(0);
            Vector reading;
            // The simulator knows where the ball is, which replaces the operator's eye on the
            // video pane. Only y and z are used to steer; the beam direction needs no aiming.
            if (!sim.BallReading(ball, reading, reason))
                return false;
            if (!robot.SteerBeam(reading.y, reading.z)) {
                reason = QStringLiteral("the beam could not be steered onto %1").arg(ball);
                return false;
            }
            robot.Press(QStringLiteral("Measure"));
            byHand << ball;
        } else if (robot.VisibleActions().contains(QStringLiteral("Auto Mode"))) {
            robot.Press(QStringLiteral("Auto Mode"));
        } else {
            reason =
                QStringLiteral("the locate waits for something the walkthrough does not do: ") + Situation();
            return false;
        }
    }
    // Reached with the step still current when the 50 rounds ran out or the window closed at this
    // step.
    if (Context().currentStep == index) {
        reason = QStringLiteral("the locate was not accepted: ") + Situation();
        return false;
    }
    // Counts hand-measured and automatic balls together, hence the subtraction further down: 8
    // measured with 3 by hand reads as "the other 5".
    const int measured = locate.points.measuredCount();
    const QString how =
        byHand.isEmpty()
            ? QStringLiteral("%1 balls measured automatically from the earlier locate").arg(measured)
            : QStringLiteral(
                  "%1 steered onto with the video pane and measured by hand, the other %2 measured "
                  "automatically")
                  .arg(byHand.join(QStringLiteral(", ")))
                  .arg(measured - byHand.size());
    // The order decides: a revaluation step is named as such whatever its imlPhase says.
    const QString phase = locate.reValueStep ? QStringLiteral("revaluation")
                          : locate.imlPhase  ? QStringLiteral("IML phase")
                                             : QStringLiteral("tool phase");
    say(QStringLiteral("%1 (%2): %3; fit RMS %4, max %5, accepted")
            .arg(locate.name, phase, how, Inches(locate.fitRms), Inches(locate.fitMax)));
    return true;
}

// Takes a scan to its end, re-measuring flagged points one by one. beforeLast, if given, runs once
// while a single flagged point is still waiting. That is the last chance to change something
// before the drift check, which can start within the press that follows.
bool ProcessDriver::Scan(const std::function<bool(QString& reason)>& beforeLast, QString& reason) {
    // A scan followed by no drift check and flagging nothing has run through within the press that
    // started it.
    const int previous = Context().currentStep - 1;
    const ProcScan* done = window.Finished() ? nullptr : Context().StepAs<ProcScan>(previous);
    // The shortcut needs a finished scan just behind the current step and no scan at it; otherwise
    // the current scan is the one meant. It is not taken with beforeLast, whose moment would
    // already have passed.
    if (!beforeLast && done && done->status == 1 && !Context().StepAs<ProcScan>(Context().currentStep)) {
        lastScanIndex = previous;
        lastFlagged.clear();
        say(QStringLiteral("%1: %2 points scanned; none flagged")
                .arg(done->name)
                .arg(done->points.GetSize()));
        return true;
    }
    const int index = ExpectStep<ProcScan>(QString(), reason);
    if (index < 0)
        return false;
    // Set before the loop, because beforeLast may be a stage such as DirtyBallForDrift that looks
    // up the drift check of this scan.
    lastScanIndex = index;
    const ProcScan& scan = *Context().StepAs<ProcScan>(index);
    const QString name = scan.name;
    // Remembered to notice a restart: when a drift check flips repeatScan during a press, the loop
    // ends although the step index is unchanged.
    const bool secondAttempt = scan.repeatScan;
    const int total = scan.points.GetSize();
    QStringList reMeasured;
    int autoPresses = 0;
    bool beforeLastDone = false;
    // A drift check that relocates the instrument starts this scan over: that is the next stage's.
    while (Context().currentStep == index && !window.Finished() && scan.repeatScan == secondAttempt) {
        if (robot.ActionCaption(1) == QStringLiteral("ReMeasure Point")) {
            const int row = robot.SelectedRow();
            // The row indexes the scan's points below, so no selection or one beyond the list has
            // to end the stage here.
            if (row < 0 || row >= total) {
                reason = QStringLiteral("no flagged point is selected: ") + Situation();
                return false;
            }
            // With three points flagged and two re-measured this gives 1, and beforeLast is due.
            // beforeLastDone prevents a second call should the same point still be waiting in the
            // next round.
            int waiting = 0;
            for (int i = 0; i < total; ++i)
                if (scan.points.GetAt(i)->outlier && !scan.points.GetAt(i)->remeasured)
                    ++waiting;
            if (waiting == 1 && beforeLast && !beforeLastDone) {
                beforeLastDone = true;
                if (!beforeLast(reason))
                    return false;
            }
            const QString point = scan.points.GetAt(row)->name;
            // Copied before the press, since the new measurement replaces the error that the
            // report shows as the first of its two values.
            const double before = scan.points.GetAt(row)->error;
            robot.Press(QStringLiteral("ReMeasure Point"));
            // After the last one the drift check may have started the scan over: its value is gone.
            const bool kept = scan.repeatScan == secondAttempt && scan.points.GetAt(row)->status;
            // With the value kept, the entry reads like "P7 (error 0.0210 in -> 0.0030 in)";
            // otherwise it has the first error alone.
            reMeasured << (kept ? QStringLiteral("%1 (error %2 -> %3)")
                                      .arg(point, Inches(before), Inches(scan.points.GetAt(row)->error))
                                : QStringLiteral("%1 (error %2)").arg(point, Inches(before)));
        } else if (robot.ActionCaption(1) == QStringLiteral("Auto Measure") && autoPresses < 3) {
            ++autoPresses; // missing critical data: measure again
            robot.Press(QStringLiteral("Auto Measure"));
        } else {
            // Also reached when "Auto Measure" is offered a fourth time: three repeats have not
            // brought in the critical data, and pressing on could go round without end.
            reason =
                QStringLiteral("the scan waits for something the walkthrough does not do: ") + Situation();
            return false;
        }
    }
    // Whoever passes beforeLast counts on its event having happened. With nothing flagged it was
    // not called, so the stage fails rather than let later stages look for effects that cannot be
    // there.
    if (beforeLast && reMeasured.isEmpty()) {
        reason = QStringLiteral("the scan flagged no point, so nothing happened before its drift check");
        return false;
    }
    // Recovers the point's name as the text before the first space, so "P7 (error ...)" gives
    // "P7". This relies on point names without spaces.
    lastFlagged.clear();
    for (const QString& entry : reMeasured)
        lastFlagged << entry.section(' ', 0, 0);
    say(QStringLiteral("%1%2: %3 points scanned; %4")
            .arg(name, secondAttempt ? QStringLiteral(" (second attempt)") : QString())
            .arg(total)
            .arg(reMeasured.isEmpty()
                     ? QStringLiteral("none flagged")
                     : QStringLiteral("flagged and re-measured: ") + reMeasured.join(QStringLiteral(", "))));
    return true;
}

// Searches the plan by the scan a drift check refers to, not by the current step, because the
// check may already be over when it is asked for. The result is null if nothing follows that scan,
// and meaningful only after Scan has set lastScanIndex.
const ProcDrift* ProcessDriver::DriftOfLastScan() const {
    for (int i = 0; i < Context().steps.GetSize(); ++i)
        if (const auto* drift = Context().StepAs<ProcDrift>(i); drift && drift->scanIndex == lastScanIndex)
            return drift;
    return nullptr;
}

// missed is the exact number of balls expected to fail, not an upper limit. A check that measured
// everything although a fault was planned is a failure too, as the planned fault then had no
// effect.
bool ProcessDriver::DriftPassed(int missed, QString& reason) {
    const ProcDrift* drift = DriftOfLastScan();
    if (!drift || drift->status != 1) {
        reason = QStringLiteral("the drift check did not pass: ") + Situation();
        return false;
    }
    QStringList missedBalls;
    for (int i = 0; i < drift->points.GetSize(); ++i)
        if (drift->points.GetAt(i)->status != LocPoint::kMeasured)
            missedBalls << drift->points.GetAt(i)->name;
    if (missedBalls.size() != missed) {
        reason = QStringLiteral("the drift check missed %1 balls (%2), the walkthrough planned %3")
                     .arg(missedBalls.size())
                     .arg(missedBalls.join(QStringLiteral(", ")))
                     .arg(missed);
        return false;
    }
    const int balls = drift->points.GetSize();
    // With 6 balls and 1 missed this reports "5 of 6 balls measured". The largest drift leaves out
    // the missed ball, which has no measurement to compare.
    say(QStringLiteral("%1: %2 of %3 balls measured%4; largest drift %5; passed, the scan's files written")
            .arg(drift->name)
            .arg(balls - missed)
            .arg(balls)
            .arg(missedBalls.isEmpty() ? QString()
                                       : QStringLiteral(", %1 missed (within the miss limit)")
                                             .arg(missedBalls.join(QStringLiteral(", "))),
                 Inches(LargestDrift(drift->points))));
    return true;
}

// Expects the opposite outcome to DriftPassed: the check must have relocated the instrument and
// marked the scan for repetition. The next stage is then another Scan, which finds repeatScan set
// and reports itself as the second attempt.
bool ProcessDriver::DriftRelocated(QString& reason) {
    const ProcDrift* drift = DriftOfLastScan();
    const ProcScan* scan = Context().StepAs<ProcScan>(lastScanIndex);
    if (!drift || !scan || !drift->relocated || !scan->repeatScan) {
        reason = QStringLiteral("the drift check did not relocate the instrument: ") + Situation();
        return false;
    }
    say(QStringLiteral(
            "%1: largest drift %2, beyond the failure limit; the instrument was located again from "
            "the drift measurements and \"%3\" starts over")
            .arg(drift->name, Inches(LargestDrift(drift->points, false)), scan->name));
    return true;
}

// The checklist must be the current step, so that the part comes off after the IML phase and
// before the tool is measured. The plan does not move: the checklist still has to be signed
// afterwards.
bool ProcessDriver::RemovePart(QString& reason) {
    if (ExpectStep<ProcCheckList>(QStringLiteral("Pre-Tool Measurement Checklist"), reason) < 0)
        return false;
    if (!sim.SetPartPresent(false, reason))
        return false;
    say(QStringLiteral("simulator: the part is taken off the tool (sim.SetPartPresent)"));
    return true;
}

bool ProcessDriver::ExitAtToolPhase(QString& reason) {
    if (ExpectStep<ProcCheckList>(QStringLiteral("Pre-Tool Measurement Checklist"), reason) < 0)
        return false;
    // The window may take a few turns of the event loop to close after the press, so pressing Exit
    // and seeing it closed are checked separately.
    if (!robot.PressExit() || !WaitForStation([this] { return window.Finished(); }, 10)) {
        reason = QStringLiteral("Exit did not close the process window");
        return false;
    }
    say(QStringLiteral(
        "Exit at \"Pre-Tool Measurement Checklist\": the IML phase is recorded, the tool phase "
        "waits for the next launch"));
    return true;
}

bool ProcessDriver::ExitAtFirstChecklist(QString& reason) {
    if (ExpectStep<ProcCheckList>(QString(), reason) < 0)
        return false;
    // Read while the window is still open, for use in the report after it has closed.
    const QString name = Context().CurrentStep()->name;
    if (!robot.PressExit() || !WaitForStation([this] { return window.Finished(); }, 10)) {
        reason = QStringLiteral("Exit did not close the process window");
        return false;
    }
    say(QStringLiteral("Exit at \"%1\": the job was only opened").arg(name));
    return true;
}

// Checks that the analysis step wrote its report, exports the PDF, records the outcome in
// thickness and leaves the step with "Done".
bool ProcessDriver::Results(QString& reason) {
    // The step after the last drift check starts once the drift check's files are written.
    WaitForStep<ProcResults>(10);
    const int index =
        ExpectStep<ProcResults>(QStringLiteral("Analyze Measurements to Compute Thickness"), reason);
    if (index < 0)
        return false;
    const ProcResults& results = *Context().StepAs<ProcResults>(index);
    const JobPaths paths = Context().Paths();
    // Built from the date the step itself holds, so a report left from another date cannot pass
    // for this one. The parts are simply joined, so the folder has to end with its separator.
    const QString report = paths.jobRecordFolder() + paths.thicknessReportName(results.reportDate);
    if (!QFile::exists(report)) {
        reason = QStringLiteral("the thickness report %1 was not written: %2").arg(report, Situation());
        return false;
    }
    thickness.report = report;
    thickness.pdf = paths.jobRecordFolder() + paths.thicknessPdfName(results.reportDate);
    // Read before "Export PDF", while the status lines still describe the analysis.
    thickness.summary = QStringList{robot.StatusLine1(), robot.StatusLine2()};
    if (!robot.Press(QStringLiteral("Export PDF")) || !QFile::exists(thickness.pdf)) {
        reason = QStringLiteral("\"Export PDF\" did not write %1: %2").arg(thickness.pdf, Situation());
        return false;
    }
    // The suffix gets this picture past the duplicate check and stores it beside the one Run took
    // on arrival.
    Screenshot(QStringLiteral("-exported"));
    QStringList thick, thin;
    // Only points out of tolerance are listed: an excess above zero puts the name under thick, any
    // other under thin.
    for (const ThicknessItem* item : results.analysis.items)
        if (item->outOfTolerance)
            (item->excessRounded > 0 ? thick : thin) << item->name;
    const auto names = [](const QStringList& list) {
        return list.isEmpty() ? QStringLiteral("none") : list.join(QStringLiteral(", "));
    };
    say(QStringLiteral("%1: %2 points paired; out of tolerance thick %3, thin %4; the report and "
                       "(\"Export PDF\") its PDF written; \"Done\"")
            .arg(results.name)
            .arg(results.analysis.items.GetSize())
            .arg(names(thick), names(thin)));
    // Comes last because it leaves the step; the table, the status lines and the picture have been
    // taken by now.
    if (!robot.Press(QStringLiteral("Done"))) {
        reason = QStringLiteral("\"Done\" could not be pressed: ") + Situation();
        return false;
    }
    return true;
}

// Measures the targets with "Auto Mode" alone, at most five times. Leaving the step with the
// window still open is the sign that all of them were measured.
bool ProcessDriver::MeasureTargets(QString& reason) {
    const int index = ExpectStep<ProcLocate>(QStringLiteral("Measure T1 and T2 Points"), reason);
    if (index < 0)
        return false;
    const ProcLocate& targets = *Context().StepAs<ProcLocate>(index);
    // A target the beam misses stays unmeasured: "Auto Mode" goes round the rest again.
    for (int round = 0; round < 5 && Context().currentStep == index && !window.Finished(); ++round)
        if (!robot.Press(QStringLiteral("Auto Mode"))) {
            reason = QStringLiteral("the T1 and T2 points wait for something the walkthrough does not do: ") +
                     Situation();
            return false;
        }
    if (Context().currentStep == index || window.Finished()) {
        reason = QStringLiteral("the T1 and T2 points were not all measured: ") + Situation();
        return false;
    }
    QStringList names;
    for (int i = 0; i < targets.points.GetSize(); ++i)
        names << targets.points.GetAt(i)->name;
    say(QStringLiteral("%1: %2 measured automatically, aimed by the located transform")
            .arg(targets.name, names.join(QStringLiteral(", "))));
    return true;
}

bool ProcessDriver::ApplyReValuedBalls(QString& reason) {
    // The registration runs the analysis program when the step starts.
    WaitForStep<ProcToolReValResults>(60);
    const int index =
        ExpectStep<ProcToolReValResults>(QStringLiteral("Confirm Results and Update Tool File"), reason);
    if (index < 0)
        return false;
    const QString name = Context().CurrentStep()->name;
    // The two columns are the names and values of the registration result, paired by row. A name
    // without a value shows an empty one.
    const QStringList names = robot.ListColumn(0), values = robot.ListColumn(1);
    QStringList shown;
    for (int row = 0; row < names.size(); ++row)
        shown << QStringLiteral("%1 %2").arg(names[row], values.value(row));
    // The row is found by its name, not its position. If there is no "Status" row, indexOf gives
    // -1 and value an empty string, so this counts as a failure as well.
    if (values.value(names.indexOf(QStringLiteral("Status"))) != QStringLiteral("0")) {
        reason = QStringLiteral("the registration did not succeed: ") + shown.join(QStringLiteral(", "));
        return false;
    }
    // Only messages added after this point count, so a confirmation from an earlier step cannot be
    // mistaken for the answer to this press.
    const qsizetype messagesBefore = runner.messages.size();
    if (!robot.Press(QStringLiteral("Apply new TB")) ||
        !runner.messages.mid(messagesBefore).contains(QStringLiteral("Data committed successfully!"))) {
        reason = QStringLiteral("\"Apply new TB\" did not install the revalued balls: ") + Situation();
        return false;
    }
    say(QStringLiteral("%1: %2; \"Apply new TB\" installed the revalued tooling balls")
            .arg(name, shown.join(QStringLiteral(", "))));
    return true;
}

// Belongs at the end of the list. A window still open after ten seconds means that the plan has a
// step no stage dealt with.
bool ProcessDriver::ProcessFinished(QString& reason) {
    WaitForStation([this] { return window.Finished(); }, 10);
    if (!window.Finished()) {
        reason = QStringLiteral("the walkthrough has no stage for this step: ") + Situation();
        return false;
    }
    // A closed window is not enough: one left through Exit closes too, and only Accepted stands
    // for a completed plan.
    if (robot.Result() != QDialog::Accepted) {
        reason = QStringLiteral("the process window closed without finishing the plan");
        return false;
    }
    say(QStringLiteral("Process finished: every step of the plan done, the process window closed"));
    return true;
}

// Makes one ball fail in the coming drift check. It has to run after Scan has set lastScanIndex
// and before the check measures, which is the moment beforeLast offers.
bool ProcessDriver::DirtyBallForDrift(QString& reason) {
    const ProcDrift* drift = DriftOfLastScan();
    const ProcLocate* locate = drift ? Context().StepAs<ProcLocate>(drift->locateIndex) : nullptr;
    if (!locate) {
        reason = QStringLiteral("no drift check follows the scan");
        return false;
    }
    // The drift check measures the balls the locate fitted: the last of them gets dirty.
    for (int i = locate->points.GetSize() - 1; i >= 0 && dirtyBall.isEmpty(); --i) {
        const LocPoint& ball = *locate->points.GetAt(i);
        // A ball that was not measured or was left out of the fit is passed over, because the
        // drift check would not measure it and the fault would go unnoticed. The loop ends at the
        // first match from the back.
        if (ball.status == LocPoint::kMeasured && !ball.ignoreInFit)
            dirtyBall = ball.name;
    }
    // Both passes of the drift check fail on it.
    const QJsonObject fault{{"kind", "measureFail"}, {"balls", QJsonArray{dirtyBall}}, {"times", 2}};
    if (dirtyBall.isEmpty() || !sim.InjectFault(fault, reason))
        return false;
    say(QStringLiteral("simulator: %1 fails its next two measurements (a dirty ball)").arg(dirtyBall));
    return true;
}

// Shifts the instrument along the first axis alone, without rotation: 0.05 is sent as the
// translation 0.05, 0, 0 and reported as "0.0500 in". Nothing is pressed here; DriftPassed or
// DriftRelocated shows afterwards what the station made of the move.
bool ProcessDriver::MoveInstrument(double translation, QString& reason) {
    const QJsonObject transform{{"translation", QJsonArray{translation, 0.0, 0.0}}};
    if (!sim.MoveInstrument(transform, reason))
        return false;
    say(QStringLiteral("simulator: the instrument moves %1 on its stand").arg(Inches(translation)));
    return true;
}
