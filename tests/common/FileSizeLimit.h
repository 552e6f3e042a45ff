#pragma once
// Runs a piece of code in a child process whose files may not grow past a size limit, so that a
// write really fails the way it does on a full disk (write(2) answers EFBIG instead of raising
// SIGXFSZ). The parent's own limits and files stay as they are.

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

enum class ChildOutcome { Succeeded, Failed, Crashed };

// `work` runs in a forked child under RLIMIT_FSIZE = `limitBytes`; its answer comes back as the
// child's exit status. Keep `work` to file operations: the child shares no threads with the parent.
inline ChildOutcome RunUnderFileSizeLimit(rlim_t limitBytes, const std::function<bool()>& work) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{limitBytes, limitBytes};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            ::_exit(3);
        ::_exit(work() ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return ChildOutcome::Crashed;
    switch (WEXITSTATUS(status)) {
    case 0:
        return ChildOutcome::Succeeded;
    case 1:
        return ChildOutcome::Failed;
    default:
        return ChildOutcome::Crashed;
    }
}
