#pragma once
// How far a long load has got, for whoever shows it. The load tells it between pieces of its work
// and stops when told to; the point lists' readers take one without knowing what shows it, so they
// stay free of windows.

#include "zel/ZelRuntime.h"

#include <QElapsedTimer>
#include <QString>
#include <memory>

class LoadProgress {
public:
    virtual ~LoadProgress() = default;
    // After each piece of the file read: the rows read so far, the bytes read and the file's size
    // (-1 for a device or a pipe). False stops the load.
    virtual bool Reading(qint64 rows, qint64 bytesRead, qint64 size) = 0;
};

// A progress window (ZELProgress, titled `title`) for a load once it has taken longer than
// `delaySeconds`: a quick load shows nothing, a slow one the rows read as it goes, and the
// window's Cancel stops it.
class DelayedLoadProgress : public LoadProgress {
public:
    explicit DelayedLoadProgress(QString title, double delaySeconds = 1.0);
    bool Reading(qint64 rows, qint64 bytesRead, qint64 size) override;
    // The window has been shown (it stays open until this object goes).
    bool Shown() const { return window != nullptr; }

private:
    // Shows `message` and `done` of `total` (0 of 0: no total known) at the display's pace.
    bool Report(const QString& message, qint64 done, qint64 total);

    QString title;
    qint64 delayMs;
    QElapsedTimer clock;
    qint64 shownAtMs = -1;
    std::unique_ptr<ZELProgress> window;
};
