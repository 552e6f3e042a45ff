#include "ZelProcess.h"
#include "ZelText.h"

#include <QDir>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace {
// Prepared before any crash: a signal handler may not allocate.
char reportFolder[4096] = "/tmp/";

void WriteText(int fd, const char* text) {
    if (::write(fd, text, std::strlen(text)) < 0) {
    }
}

void WriteReport(const char* reason) {
    char path[4200];
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", std::localtime(&now));
    std::snprintf(path, sizeof path, "%scrash %s.txt", reportFolder, stamp);
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND, 0644);
    const int out = fd >= 0 ? fd : STDERR_FILENO;
    WriteText(out, "Program crashed: ");
    WriteText(out, reason);
    WriteText(out, "\nBacktrace:\n");
    void* frames[64];
    const int count = backtrace(frames, 64);
    backtrace_symbols_fd(frames, count, out);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
        WriteText(STDERR_FILENO, "A crash report was written: ");
        WriteText(STDERR_FILENO, path);
        WriteText(STDERR_FILENO, "\n");
    }
}

void OnFatalSignal(int sig) {
    WriteReport(strsignal(sig));
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void OnTerminate() {
    WriteReport("uncaught exception");
    std::abort();
}
} // namespace

void CCrashHandler::SetReportFolder(const QString& folder) {
    QString f = QDir::cleanPath(folder);
    StringHelper::EnsureTrailingBS(f);
    const QByteArray bytes = QFile::encodeName(f);
    if (bytes.size() < static_cast<int>(sizeof reportFolder))
        std::memcpy(reportFolder, bytes.constData(), bytes.size() + 1);
}

void CCrashHandler::SetProcessExceptionHandlers() {
    for (int sig : {SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS})
        std::signal(sig, OnFatalSignal);
    std::set_terminate(OnTerminate);
}

void CCrashHandler::SetThreadExceptionHandlers() { std::set_terminate(OnTerminate); }
