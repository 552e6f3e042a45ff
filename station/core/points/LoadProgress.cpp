#include "points/LoadProgress.h"

#include "zel/ZelText.h"

#include <algorithm>
#include <cmath>

namespace {
// A window that changes more often than this costs more than it tells.
constexpr qint64 kUpdateMs = 100;
// The bar counts in steps an int holds, whatever the file's size.
constexpr qint64 kBarSteps = 1000;

int Step(qint64 done, qint64 total) {
    return total > 0 ? static_cast<int>(std::min(done, total) * kBarSteps / total) : 0;
}
} // namespace

DelayedLoadProgress::DelayedLoadProgress(QString title, double delaySeconds)
    : title(std::move(title)),
      delayMs(static_cast<qint64>(std::llround(std::max(delaySeconds, 0.0) * 1000))) {
    clock.start();
}

bool DelayedLoadProgress::Reading(qint64 rows, qint64 bytesRead, qint64 size) {
    return Report(QStringLiteral("%1 rows read").arg(GroupedCount(rows)), size > 0 ? bytesRead : 0,
                  std::max<qint64>(size, 0));
}

bool DelayedLoadProgress::Report(const QString& message, qint64 done, qint64 total) {
    const qint64 now = clock.elapsed();
    if (!window) {
        if (now < delayMs)
            return true;
        StopNow = false; // the window's Cancel is the only stop this load heeds
        window = std::make_unique<ZELProgress>(title);
    } else if (now - shownAtMs < kUpdateMs) {
        return !StopNow;
    }
    shownAtMs = now;
    window->SetMessage(message);
    window->Update(Step(done, total), total > 0 ? static_cast<int>(kBarSteps) : 0);
    return !StopNow;
}
