#include "measure/LocateBallPass.h"

#include "job/ScanJournal.h"
#include "locate/LocateFit.h"
#include "log/LogSink.h"
#include "measure/BallObserver.h"
#include "measure/Instrument.h"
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
void Changed(const BallRun& run, int index) {
    if (run.observer)
        run.observer->BallChanged(index);
}
} // namespace

void TakeLocateBall(LocateFit& fit, int row, const InstrumentReading& reading, const BallRun& run) {
    LocPoint* point = fit.points.GetAt(row);
    if (reading.Quality() < run.qualityThreshold) {
        point->status = LocPoint::kFailed;
        Log(run, QString::asprintf("Measuring point %s - failed - quality of %.1f below threshold",
                                   qUtf8Printable(point->name), reading.Quality()));
    } else {
        reading.TakeInto(*point);
        if (run.journal)
            run.journal->Ball(*point);
        fit.ComputeFit();
        PointLog(run, QString::asprintf("Measuring point %s - SUCCEEDED - quality of %.1f",
                                        qUtf8Printable(point->name), reading.Quality()));
    }
    Changed(run, row);
}

bool MeasureLocateBalls(LocateFit& fit, const BallRun& run) {
    bool accepted = false;
    for (int i = 0; i < fit.points.GetSize(); ++i) {
        LocPoint* point = fit.points.GetAt(i);
        if (point->status == LocPoint::kMeasured)
            continue; // failed balls are tried again
        const PointLines lines(run.log);
        if (run.observer)
            run.observer->BallReached(i);
        ProcessWaitingMessages();
        if (StopNow)
            return accepted;
        const Vector aim = (!fit.locateTransform) * point->nominal;
        std::unique_ptr<InstrumentReading> reading;
        {
            ZELProgress progress(QStringLiteral("Measuring Tooling Ball..."));
            if (StopNow) // cancelled as the window came up: no request goes out
                return accepted;
            reading = run.instrument.MeasureBall(aim, run.radius);
        }
        if (StopNow)
            return accepted;
        if (reading && reading->Quality() >= run.qualityThreshold) {
            // Each accepted ball refines the transform that aims at the next.
            TakeLocateBall(fit, i, *reading, run);
            accepted = true;
        } else if (!reading && run.instrument.Lost()) {
            // The ball is measured again once the instrument is back; the rest would fail alike.
            Log(run, InstrumentLostText(run.instrument.LastError()));
            return accepted;
        } else {
            point->status = LocPoint::kFailed;
            Changed(run, i);
            const QString reason = BallFailureText(reading.get(), run.instrument.LastError());
            Log(run, QStringLiteral("Auto Measuring point %1 failed - %2").arg(point->name, reason));
            if (run.observer)
                run.observer->BallFailed(i, reason);
        }
        ProcessWaitingMessages();
        if (StopNow)
            return accepted;
    }
    return accepted;
}
