// Measuring single balls: pointing the beam, measuring by hand and automatically, the flip test.
#include "RadarInstrument.h"
#include "locate/LocateTolerances.h"
#include "measure/BallObserver.h"
#include "measure/LocateBallPass.h"
#include "process/ActionWrapper.h"
#include "process/DMain.h"
#include "process/ProcLocate.h"
#include "process/QueltRadar.h"
#include "settings/QueltSettings.h"
#include "widgets/BusyCursor.h"
#include "zel/ZelRuntime.h"

namespace {
// A ball measured farther than this from where the guess put the beam shows the guess is wrong.
constexpr double kGuessReachInches = 24.0;
} // namespace

// A null reading counts as bad, and a quality exactly at the threshold is good.
bool ProcLocate::GoodMeasurement(const InstrumentReading* reading) const {
    return reading && reading->Quality() >= context.settings->locateQualityThreshold;
}

void ProcLocate::NoteFailure(const LocPoint& ball, const QString& reason) {
    // Line breaks become spaces because the text goes into a single status line.
    lastFailure = QStringLiteral("%1 failed: %2").arg(ball.name, QString(reason).replace('\n', ' '));
}

void ProcLocate::PointAt(int row) {
    if (row < 0 || row >= points.GetSize())
        return;
    // locateTransform maps instrument to part coordinates, so its inverse takes the nominal centre
    // into the instrument's frame. The target is stored before the move because MeasureHere
    // compares the measured position with it.
    pointedAt = (!locateTransform) * points.GetAt(row)->nominal;
    bool aimed = false;
    {
        // The inner scope restores the cursor before a message box can open.
        BusyCursor busy;
        aimed = context.radar->SetPosition(CRadar::XYZInchesToTYMeas(pointedAt));
    }
    if (!aimed) {
        context.ShowMessage(QStringLiteral("Failed point at"), QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    UpdatePrompt(true);
}

void ProcLocate::MeasureHere(int row) {
    if (row < 0 || row >= points.GetSize())
        return;
    StopNow = false; // a Cancel of an earlier wait must not drop this measurement
    UpdatePrompt(false);
    // The flip test turns the head; the ball is where the operator left the beam.
    Vector aim;
    // If the position cannot be read, null is passed on and the beam is not sent back after the
    // flip test.
    const bool haveAim = context.radar->GetPosition(aim);
    if (!FlipTestDone(QStringLiteral("Flip-Test failed.  Center on a tooling ball and press Measure."),
                      haveAim ? &aim : nullptr)) {
        UpdatePrompt(true);
        return;
    }

    RadarInstrument instrument(context.radar.get());
    std::unique_ptr<InstrumentReading> reading;
    {
        ZELProgress progress(QStringLiteral("Measuring Tooling Ball..."));
        reading = instrument.MeasureBallHere(BallRadius());
    }
    // Checked before the reading is looked at, so a Cancel drops even a finished measurement and
    // leaves the ball's status alone.
    if (StopNow)
        return StoppedByOperator();
    LocPoint* point = points.GetAt(row);
    // A lost instrument says nothing about the ball, so this comes before the quality check and
    // the ball is not marked failed.
    if (!reading && instrument.Lost()) {
        TellInstrumentLost(instrument);
        UpdatePrompt(true); // the ball is measured when the operator presses Measure again
        return;
    }
    if (!GoodMeasurement(reading.get())) {
        point->status = LocPoint::kFailed;
        RefreshList();
        const QString reason = BallFailureText(reading.get(), instrument.LastError());
        context.AddLogEntry(QStringLiteral("Measuring point %1 failed - %2").arg(point->name, reason));
        NoteFailure(*point, reason);
        // Judges what is there without starting the automatic passes, so the operator stays in
        // manual control after a failure.
        EvaluateFit(true);
        return;
    }
    lastFailure.clear();

    // Compared in the instrument's frame: a ball found 30 inches from the target rejects the
    // guess, one found 10 inches away does not.
    if (haveGuess && !guessRejected && reading->Position().Distance(pointedAt) > kGuessReachInches)
        guessRejected = true;
    AcceptMeasurement(row, *reading);
    // Runs for the first accepted ball of the run. Its offset is put into the translation, so a
    // rejection it caused just above is lifted; one caused by a later ball stays and stops the
    // pointing.
    if (!guessSeeded && point->status == LocPoint::kMeasured) {
        guessSeeded = true;
        SeedTranslation(*point);
        guessRejected = false;
    }

    // Such a step never fits, so it is finished once every point is measured.
    if (measureOnly) {
        if (points.measuredCount() == points.GetSize()) {
            if (DMain* window = Window())
                window->NextStep();
            return;
        }
    } else if (points.measuredCount() >= 3 && ComputeFit()) {
        // From the third ball on, a solvable fit hands over to automatic measuring. If the fit
        // cannot be solved, the operator is led to the next ball instead.
        EvaluateFit(false);
        return;
    }

    // Searches forward only: after row 1, with row 2 already measured, row 3 is selected.
    int next = row + 1;
    while (next < points.GetSize() && points.GetAt(next)->status == LocPoint::kMeasured)
        ++next;
    if (next >= points.GetSize())
        return;
    SelectRow(next);
    if (haveGuess && !guessRejected)
        PointAt(next);
    UpdatePrompt(true);
}

// A call outside the ball loops (which log the loss themselves) lost the instrument.
void ProcLocate::TellInstrumentLost(const Instrument& instrument) {
    context.AddLogEntry(InstrumentLostText(instrument.LastError()));
    // The answer to the reconnect offer is not used, because the callers return and leave the
    // repeat to the operator.
    context.InstrumentLost(instrument.LastError());
}

// A ball measured by hand is taken with the same run settings and journal as the automatic pass
// uses.
void ProcLocate::AcceptMeasurement(int row, const InstrumentReading& reading) {
    RadarInstrument instrument(context.radar.get());
    TakeLocateBall(*this, row, reading, Run(instrument));
}

bool ProcLocate::AutoMeasure() {
    if (!FlipTestDone(QStringLiteral("Flip-Test failed.  Center on tooling ball and press Measure."),
                      nullptr))
        return false;
    RadarInstrument instrument(context.radar.get());
    const bool accepted = MeasureLocateBalls(*this, Run(instrument));
    // After a reconnect the pass starts again with a new RadarInstrument. Balls accepted before
    // the loss still count through `accepted`, even if the repeat adds none.
    if (instrument.Lost() && context.InstrumentLost(instrument.LastError()))
        return AutoMeasure() || accepted; // the balls not yet measured
    return accepted;
}

// The pending flag lives in the context, so a pass in one step also covers the others. A Cancel, a
// lost instrument and a failed test are told apart in that order, and each leaves the flag set.
bool ProcLocate::FlipTestDone(const QString& failure, const Vector* aimBack) {
    if (!context.flipTestPending)
        return true;
    bool passed = false;
    {
        BusyCursor busy;
        ZELProgress progress(QStringLiteral("Running the Flip-Test..."));
        StopNow = false;
        passed = RunFlipTest();
    }
    if (StopNow) {
        context.AddLogEntry(QStringLiteral("Flip-Test stopped by the operator."));
        return false; // still pending: the next measurement runs it
    }
    // RunFlipTest talks to the radar directly, so a wrapper is made here just to ask whether the
    // connection was lost.
    if (const RadarInstrument instrument(context.radar.get()); !passed && instrument.Lost()) {
        TellInstrumentLost(instrument);
        return false; // still pending: the next measurement runs it
    }
    if (!passed) {
        context.ShowMessage(failure, QMessageBox::Ok, QMessageBox::Warning);
        return false; // still pending: the next measurement tries again
    }
    // Cleared on this path only, after a pass, so no ball is measured before the test has
    // succeeded.
    context.flipTestPending = false;
    if (aimBack)
        context.radar->SetPosition(*aimBack);
    context.radar->WaitBusy(5.0);
    return true;
}

// At most two attempts. Only values out of tolerance lead to the second; an operation that fails
// outright ends the test at once.
bool ProcLocate::RunFlipTest() {
    for (int attempt = 0; attempt < 2; ++attempt) {
        CRadar::OpCheckFlipTestResults results;
        if (!context.radar->OpCheckFlipTest(1, results))
            return false;
        context.AddLogEntries(QStringList{attempt == 0
                                              ? QStringLiteral("Flip-Test Performed:")
                                              : QStringLiteral("Flip-Test Performed (second try):")} +
                              results.ToLines());
        if (FlipTestWithinTolerance(results.difference, *context.settings)) {
            context.AddLogEntry(QStringLiteral("Flip-Test Passed!"));
            return true;
        }
        context.AddLogEntry(attempt == 0 ? QStringLiteral("THRESHOLD EXCEEDED -- repeating flip test.")
                                         : QStringLiteral("Flip-Test Failed.  Values out of tolerance."));
        // Lets a waiting click on Cancel be handled, so that StopNow is current before the test is
        // repeated.
        ProcessWaitingMessages();
        if (StopNow)
            return false;
    }
    return false;
}
