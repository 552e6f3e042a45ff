#include "StartupProbe.h"

#include "FirstPaint.h"

#include <QByteArray>
#include <chrono>
#include <fcntl.h>
#include <unistd.h>

namespace {
QByteArray ProbeFile() {
    return qgetenv(StartupProbe::kVariable);
}

// One write of the whole line, so that the benchmark never reads half of it.
void AppendLine(const QByteArray& path, const QByteArray& line) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    [[maybe_unused]] const ssize_t written = ::write(fd, line.constData(), size_t(line.size()));
    ::close(fd);
}
} // namespace

bool StartupProbe::Enabled() {
    return !ProbeFile().isEmpty();
}

void StartupProbe::Mark(QWidget& window, const char* name, std::function<void()> then) {
    if (!Enabled())
        return;
    // Taken as soon as the paint has been handed on, before any work that waits for it.
    AfterFirstPaint(window, [name = QByteArray(name), then = std::move(then)] {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        const qint64 ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
        AppendLine(ProbeFile(), name + ' ' + QByteArray::number(ns) + '\n');
        if (then)
            then();
    });
}
