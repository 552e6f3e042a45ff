// Installs the crash handlers with reports going to the folder given, then fails as told:
// "segv" (a write through a null pointer), "abort", "throw" (an uncaught exception) or
// "overflow" (a stack overflow).
#include "ZelProcess.h"

#include <QString>
#include <cstdlib>
#include <stdexcept>
#include <sys/resource.h>

namespace {
[[gnu::noinline]] int Deeper(int depth) {
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    if (depth < 0) // never: keeps the recursion from being proven endless
        return 0;
    return Deeper(depth + 1) + frame[0];
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 3)
        return 2;
    const rlimit noCore{0, 0}; // a crash leaves no core file behind
    setrlimit(RLIMIT_CORE, &noCore);
    CCrashHandler::SetReportFolder(QString::fromLocal8Bit(argv[1]));
    CCrashHandler::SetProcessExceptionHandlers();
    const QString kind = QString::fromLocal8Bit(argv[2]);
    if (kind == "segv") {
        volatile int* nowhere = nullptr;
        *nowhere = 1;
    } else if (kind == "abort") {
        std::abort();
    } else if (kind == "throw") {
        throw std::runtime_error("probe failure");
    } else if (kind == "overflow") {
        return Deeper(argc);
    }
    return 3;
}
