/*
 * Measures the tooling balls again where they were and judges how far they have drifted. Run
 * clears the stop flag, calls MeasurePass up to twice over the same ball list, and hands that list
 * to EvaluateDrift only if neither a stop nor a lost instrument came between. The list carries the
 * state: a ball's status decides whether a pass takes it, so failed balls get a second try and a
 * Run after an interruption goes on with the balls still unmeasured.
 */
#include "measure/DriftCheck.h"

#include "job/ScanJournal.h"
#include "log/LogSink.h"
#include "measure/BallObserver.h"
#include "measure/Instrument.h"
#include "points/LocPointList.h"
#include "zel/ZelNumbers.h"
#include "zel/ZelRuntime.h"

namespace {
void Log(const BallRun& run, const QString& text) {
    if (run.log)
        run.log->AddLogEntry(text);
}
// A line of the ball being measured: within a pass it may wait for the ball's end (LogSink).
void PointLog(const BallRun& run, const QString& text) {
    if (run.log)
        run.log->AddPointEntry(text);
}
} // namespace

DriftCheck::Result DriftCheck::Run(const BallRun& run, const QueltSettings& settings) {
    StopNow = false;
    MeasurePass(run);
    // The lost instrument is tested before the stop flag, so when both hold the caller gets
    // InstrumentLost.
    if (run.instrument.Lost())
        return Result::InstrumentLost;
    if (StopNow)
        return Result::Stopped;
    if (!secondPassDone) {
        MeasurePass(run);
        if (run.instrument.Lost())
            return Result::InstrumentLost;
    }
    // Set even when the second pass was stopped, so the next Run makes a single pass; a stop or a
    // lost instrument in the first pass leaves it false.
    secondPassDone = true;
    if (StopNow)
        return Result::Stopped;

    evaluation = EvaluateDrift(balls, settings);
    Log(run, evaluation.SummaryLine());
    switch (evaluation.verdict) {
    case DriftEvaluation::Verdict::TooManyMissed:
        Log(run, QStringLiteral("Too many missing tooling balls.  Prompting user to clean and retry"));
        break;
    case DriftEvaluation::Verdict::MaxExceeded:
        Log(run, QStringLiteral("Max Drift Tolerance EXCEEDED!"));
        break;
    case DriftEvaluation::Verdict::WarningExceeded:
        Log(run, QStringLiteral("%1 balls exceeded the warning tolerance.  Warning Limit Exceeded!")
                     .arg(evaluation.aboveWarning));
        break;
    case DriftEvaluation::Verdict::Passed:
        Log(run, QStringLiteral("Drift test PASSED!"));
        break;
    }
    return Result::Judged;
}

bool DriftCheck::MeasurePass(const BallRun& run) {
    bool measured = false;
    for (int i = 0; i < balls.GetSize(); ++i) {
        LocPoint& ball = *balls.GetAt(i);
        if (ball.status == LocPoint::kMeasured)
            continue;
        const PointLines lines(run.log);
        if (run.observer)
            run.observer->BallReached(i);
        ProcessWaitingMessages();
        if (StopNow)
            return measured;
        std::unique_ptr<InstrumentReading> reading;
        {
            ZELProgress busy(QStringLiteral("Measuring Tooling Ball..."));
            if (StopNow) // cancelled as the window came up: no request goes out
                return measured;
            reading = run.instrument.MeasureBall(ball.previousMeasured, run.radius);
        }
        // A stop during the measurement throws the reading away: the ball keeps its status and a
        // later pass measures it again.
        if (StopNow)
            return measured;
        if (reading && !(reading->Quality() < run.qualityThreshold)) {
            reading->TakeInto(ball);
            if (run.journal)
                run.journal->Ball(ball);
            // Needs the `measured` that TakeInto has just filled. A reference x of 10.000 measured
            // at 10.003 gives a delta x of -0.003; the log shows the vector's length, 0.003 if the
            // other axes agree.
            ball.delta = ball.previousMeasured - ball.measured;
            PointLog(run,
                     QStringLiteral("Measuring point %1 - SUCCEEDED - quality of %2 - drift %3")
                         .arg(ball.name, FixedText(reading->Quality(), 1), FixedText(ball.delta.Length())));
            if (run.observer)
                run.observer->BallChanged(i);
            measured = true;
        } else if (!reading && run.instrument.Lost()) {
            // The ball is measured again once the instrument is back; the rest would fail alike.
            Log(run, InstrumentLostText(run.instrument.LastError()));
            return measured;
        } else {
            // A failed ball is not kMeasured, so the next pass takes it again.
            ball.status = LocPoint::kFailed;
            if (run.observer)
                run.observer->BallChanged(i);
            const QString reason = BallFailureText(reading.get(), run.instrument.LastError());
            Log(run, QStringLiteral("Auto Measuring point %1 failed - %2").arg(ball.name, reason));
        }
        ProcessWaitingMessages();
    }
    return measured;
}
