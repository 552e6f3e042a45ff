#include "ZelProcess.h"
#include "ZelText.h"

#include "WriteAll.h"

#include <QDir>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

// A fatal signal may arrive anywhere, even inside malloc or with the time zone lock held, so the
// signal handler calls only async-signal-safe functions: no allocation, no stdio, no locale and no
// time zone functions. Everything it can take from elsewhere is prepared when it is installed.
namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS};

const char* SignalText(int sig) {
    switch (sig) {
    case SIGSEGV:
        return "Segmentation fault";
    case SIGABRT:
        return "Aborted";
    case SIGFPE:
        return "Floating point exception";
    case SIGILL:
        return "Illegal instruction";
    case SIGBUS:
        return "Bus error";
    default:
        return "Fatal signal";
    }
}

// "<folder>crash ", the stamp and ".txt" are appended at the crash.
char reportPrefix[4096] = "/tmp/crash ";
// Local time minus UTC in seconds when the handlers were installed (the time zone functions
// cannot be called from a signal handler).
long utcOffsetSeconds = 0;
// The first report claims this: an uncaught exception ends in abort(), whose signal must not
// write a second report, nor may a fault inside the report itself.
std::atomic_flag reported = ATOMIC_FLAG_INIT;
// A stack overflow leaves no stack for the handler: it runs on this one.
alignas(16) char alternateStack[64 * 1024];

void WriteText(int fd, const char* text) {
    WriteAll(fd, text, std::strlen(text));
}

char* PutDigits(char* out, long value, int width) {
    for (int i = width - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return out + width;
}

// "yyyy-MM-dd_HH-mm-ss" of `seconds` since the epoch in local time, by arithmetic alone.
char* PutStamp(char* out, long long seconds) {
    const long long days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
    const long secondOfDay = static_cast<long>(seconds - days * 86400);
    // Civil date from days since 1970-01-01 (proleptic Gregorian calendar).
    const long long z = days + 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long dayOfEra = z - era * 146097;
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long mp = (5 * dayOfYear + 2) / 153;
    const long day = static_cast<long>(dayOfYear - (153 * mp + 2) / 5 + 1);
    const long month = static_cast<long>(mp < 10 ? mp + 3 : mp - 9);
    const long year = static_cast<long>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
    out = PutDigits(out, year, 4);
    *out++ = '-';
    out = PutDigits(out, month, 2);
    *out++ = '-';
    out = PutDigits(out, day, 2);
    *out++ = '_';
    out = PutDigits(out, secondOfDay / 3600, 2);
    *out++ = '-';
    out = PutDigits(out, secondOfDay / 60 % 60, 2);
    *out++ = '-';
    return PutDigits(out, secondOfDay % 60, 2);
}

// One report: "Program crashed: <reason>", ": <detail>" when there is one, then the backtrace.
// Async-signal-safe.
void WriteReport(const char* reason, const char* detail = "") {
    char path[sizeof reportPrefix + 32];
    const size_t prefixLength = std::strlen(reportPrefix);
    std::memcpy(path, reportPrefix, prefixLength);
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    char* end = PutStamp(path + prefixLength, static_cast<long long>(now.tv_sec) + utcOffsetSeconds);
    std::memcpy(end, ".txt", 5);

    const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    const int out = fd >= 0 ? fd : STDERR_FILENO;
    WriteText(out, "Program crashed: ");
    WriteText(out, reason);
    if (*detail) {
        WriteText(out, ": ");
        WriteText(out, detail);
    }
    WriteText(out, "\nBacktrace:\n");
    void* frames[64];
    const int count = ::backtrace(frames, 64);
    ::backtrace_symbols_fd(frames, count, out);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
        WriteText(STDERR_FILENO, "A crash report was written: ");
        WriteText(STDERR_FILENO, path);
        WriteText(STDERR_FILENO, "\n");
    }
}

void OnFatalSignal(int sig) {
    if (!reported.test_and_set())
        WriteReport(SignalText(sig));
    // The handler was reset to the default on entry (SA_RESETHAND): the signal, blocked until this
    // returns, then ends the program as it would have without a handler.
    ::raise(sig);
}

void OnTerminate() {
    // Not a signal handler: the exception's text may be read here.
    if (!reported.test_and_set()) {
        static char what[512]; // copied: the exception may be gone after its handler
        try {
            if (const std::exception_ptr e = std::current_exception())
                std::rethrow_exception(e);
        } catch (const std::exception& e) {
            std::strncpy(what, e.what(), sizeof what - 1);
        } catch (...) {
        }
        WriteReport("uncaught exception", what);
    }
    std::abort();
}

} // namespace

void CCrashHandler::SetReportFolder(const QString& folder) {
    QString f = QDir::cleanPath(folder);
    StringHelper::EnsureTrailingBS(f);
    const QByteArray bytes = QFile::encodeName(f) + "crash ";
    if (bytes.size() < static_cast<qsizetype>(sizeof reportPrefix))
        std::memcpy(reportPrefix, bytes.constData(), bytes.size() + 1);
}

void CCrashHandler::SetProcessExceptionHandlers() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (::localtime_r(&now, &local))
        utcOffsetSeconds = local.tm_gmtoff;
    // The first backtrace loads the unwinder, which allocates: never for the first time in a crash.
    void* frame[1];
    ::backtrace(frame, 1);

    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    ::sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_handler = OnFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_ONSTACK;
    for (int sig : kFatalSignals)
        ::sigaction(sig, &action, nullptr);
    std::set_terminate(OnTerminate);
}

void CCrashHandler::SetThreadExceptionHandlers() {
    std::set_terminate(OnTerminate);
}
