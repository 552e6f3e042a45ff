/*
 * Polls for another program's answer file until its size holds still and it loads, or until the
 * operator cancels.
 */
#include "revalue/AnalysisWait.h"

#include "log/LogSink.h"
#include "zel/ZelRuntime.h"
#include "zel/ZelText.h"

#include <QFileInfo>

bool SettledFile::Poll() {
    const QFileInfo info(path);
    if (!info.isFile()) {
        lastSize = -1;
        return false;
    }
    const qint64 size = info.size();
    // Sizes 100, 250, 250 settle at the third poll; the -1 set when the file is absent matches no
    // size, so a first sighting never counts.
    const bool settled = size == lastSize;
    lastSize = size;
    return settled;
}

bool WaitForAnalysisFile(const QString& path, const QString& title, LogSink* log, TextFileContainer& file) {
    ZELProgress progress(title);
    if (log)
        log->AddLogEntry(QStringLiteral("Watching for file: %1").arg(path));
    StopNow = false;
    SettledFile watch(path);
    for (;;) {
        Delay(0.25, 1);
        progress.Update(0, 0); // no total: a busy window, whose Cancel sets the stop flag
        if (StopNow)
            return false;
        // A settled file that fails to load is tried again at the next poll.
        if (watch.Poll() && file.LoadFromFile(path))
            return true;
    }
}
