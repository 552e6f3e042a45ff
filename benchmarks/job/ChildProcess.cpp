/*
 * Starts the running executable again with posix_spawn and reaps it with wait4, whose usage record
 * gives the child's CPU and peak memory. Wall time is the steady-clock difference around those two
 * calls, so process creation counts in it.
 */
#include "ChildProcess.h"

#include <QCoreApplication>
#include <QFile>
#include <chrono>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

ChildCost RunChild(const QStringList& arguments, const std::map<QString, QString>& environment,
                   const QString& outputFile) {
    std::vector<QByteArray> argBytes{QCoreApplication::applicationFilePath().toLocal8Bit()};
    for (const QString& a : arguments)
        argBytes.push_back(a.toLocal8Bit());
    std::vector<QByteArray> envBytes;
    for (char** e = environ; *e; ++e) {
        const QByteArray entry(*e);
        // An inherited entry gives way when the caller sets the same name, so TMPDIR from the map
        // replaces the inherited TMPDIR instead of standing beside it.
        if (!environment.count(QString::fromLocal8Bit(entry.left(entry.indexOf('=')))))
            envBytes.push_back(entry);
    }
    for (const auto& [name, value] : environment)
        envBytes.push_back((name + '=' + value).toLocal8Bit());
    // These null-terminated arrays only borrow the bytes held by argBytes and envBytes, which must
    // stay alive and unchanged until posix_spawn returns.
    std::vector<char*> argv, envp;
    for (QByteArray& a : argBytes)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (QByteArray& e : envBytes)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray out = outputFile.toLocal8Bit();
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.constData(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // Must follow the open: duplicating the descriptor makes both streams share one file offset,
    // so neither overwrites the other's lines.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    ChildCost cost;
    cost.startedAt = SteadySeconds();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number directly; the caller then sees started false and
    // exitCode still -1.
    if (spawned != 0)
        return cost;
    cost.started = true;
    int status = 0;
    rusage usage{};
    // A signal can interrupt the wait before the child has ended, so EINTR means wait again.
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    cost.wallSeconds = SteadySeconds() - cost.startedAt;
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    cost.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    cost.peakRssMb = usage.ru_maxrss / 1024.0; // kilobytes on Linux
    cost.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return cost;
}
