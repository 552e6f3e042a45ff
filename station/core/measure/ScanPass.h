#pragma once
// Measuring a surface scan: every drive-file point along its normal, a second pass for the points
// the first one missed, a measurement below the Scan Quality Threshold refused, the counts and the
// instrument time logged, then the sub-group and outlier checks. It asks the instrument through
// `Instrument` and tells whoever shows it through `ScanObserver` and a `ProgressPresenter`, so the
// process window and the tests run the same loop.
//
// Stopping: the loop clears StopNow when a pass starts and tests it after every point; a presenter
// whose Cancel was pressed sets it, as the progress windows' Cancel does.

#include "job/JobPaths.h"
#include "zel/ZelGeometry.h"

#include <QString>
#include <QtGlobal>

class Instrument;
class InstrumentReading;
class LogSink;
class ProgressPresenter;
class ScanJournal;
class QueltSettings;
class ScanPointList;
struct ScanPointPlan;

// What a scan pass tells the window that follows it, point by point.
class ScanObserver {
public:
    virtual ~ScanObserver() = default;
    // A pass begins (the automatic passes and nothing else: a single point re-measured is none).
    virtual void PassStarted() = 0;
    // The pass comes to the unmeasured point `index`, before it is planned.
    virtual void PointReached(int index) = 0;
    // Point `index` took a measurement.
    virtual void PointTaken(int index) = 0;
    // The pass went through every point without being stopped.
    virtual void PassCompleted() = 0;
};

// Everything one run of the scan asks for besides its points.
struct ScanRun {
    Instrument& instrument;
    const QueltSettings& settings;
    Transform instrumentToPart;
    bool imlPhase = false;
    LogSink* log = nullptr;
    ScanObserver* observer = nullptr;
    // Told the measured count after every point that was not refused for its quality; its Cancel
    // stops the pass.
    ProgressPresenter* progress = nullptr;
    // The tool scan's outliers are judged against the IML scan's points; none for an IML scan.
    const ScanPointList* imlPoints = nullptr;
    // Every accepted point is appended to it as it is taken; none when null.
    ScanJournal* journal = nullptr;
    // The outlier checks' progress (shown from Show to Close); its Cancel stops them with nothing
    // judged, as a Stop in the first pass leaves the scan.
    ProgressPresenter* checkProgress = nullptr;
};

class ScanPass {
public:
    enum class Outcome { Skipped, CommandFailed, LowQuality, Recorded, InstrumentLost };
    enum class Result {
        Stopped,         // stopped in the first pass, or the checks cancelled: nothing judged
        MissingCritical, // a whole sub-group is missing: the surface must be checked
        Finished,        // everything measured, no outliers
        Outliers,        // flagged (outliers and unmeasured points) for measuring one by one
        InstrumentLost   // the pass stopped at a lost instrument: nothing judged, the point left unmeasured
    };

    explicit ScanPass(ScanPointList& points) : points(points) {}

    bool secondPassDone = false;
    double measureSeconds = 0.0; // instrument time of the automatically measured points
    quint64 timedPoints = 0;
    int measuredCount = 0;       // kept with every status change, so progress costs the same at any size
    bool instrumentLost = false; // the last pass stopped because the instrument was lost
    QString lostReason;          // the driver's reason then

    // Both passes (the second only once per scan), the counts, then the checks. Outliers: every
    // flagged or unmeasured point is flagged and unmeasured, to be measured one by one.
    Result Run(const ScanRun& run);
    // One pass over the unmeasured points; true when at least one was recorded.
    bool MeasurePass(const ScanRun& run);
    // Logs the plan, measures a point within the limit and records an accepted measurement.
    Outcome MeasurePlanned(const ScanRun& run, int index, const ScanPointPlan& plan);
    // False (and the point unchanged) when the quality is below the Scan Quality Threshold.
    bool Record(const ScanRun& run, int index, const InstrumentReading& reading);
    // Sub-group and outlier checks as the end of a scan runs them; true when outliers were found.
    // When the check is cancelled, false with `checkCancelled` set and every point as it was.
    bool CheckOutliers(const ScanRun& run);
    bool checkCancelled = false; // the last CheckOutliers was cancelled

    // A new scan: no instrument time yet, the second pass still to come.
    void ResetTiming();
    void Recount() { measuredCount = CountMeasured(); }
    // Every point unmeasured and unflagged, as before the first pass.
    void ClearMeasurements();
    int CountMeasured() const;
    // Average instrument time per point so far (3 s before any).
    double SecondsPerPoint() const;
    int Total() const;

    // The scan's four files named for `date` (JobPaths::DateText); true only when all four were written.
    bool SaveFiles(const JobPaths& paths, bool imlPhase, const QString& date, LogSink* log) const;

private:
    void ReportProgress(const ScanRun& run);
    ScanPointList& points;
};
