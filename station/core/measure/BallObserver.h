#pragma once
// What a tooling ball pass tells the window that follows it.

#include <QString>

class Instrument;
class LogSink;
class ScanJournal;

class BallObserver {
public:
    virtual ~BallObserver() = default;
    // The pass comes to the ball `index`, before it is measured.
    virtual void BallReached(int index) = 0;
    // The ball `index` changed: measured, or failed.
    virtual void BallChanged(int index) = 0;
    // The ball `index` failed for `reason` (BallFailureText).
    virtual void BallFailed(int index, const QString& reason) {
        (void)index;
        (void)reason;
    }
};

// Everything a ball pass asks for besides its balls.
struct BallRun {
    Instrument& instrument;
    double qualityThreshold = 0.0;
    double radius = 0.0; // of the tooling balls, inches
    LogSink* log = nullptr;
    BallObserver* observer = nullptr;
    // Every accepted ball is appended to it as it is taken; none when null.
    ScanJournal* journal = nullptr;
};
