#pragma once
// A named pipe (FIFO) in a test's own folder, fed by a thread of its own: with `endless` the
// same piece over and over, as a pipe that never ends, until its reader closes it; else the
// pieces once each, every piece only once the reader has taken all before it, so that a read
// ends where a piece does. A reader that never opens it, or stops reading, holds nothing up: at
// the end the pipe is opened and drained until the thread has finished.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

class FeedingFifo {
public:
    FeedingFifo(const QString& path, QByteArray piece, bool endless)
        : FeedingFifo(path, QList<QByteArray>{std::move(piece)}, endless) {}
    FeedingFifo(const QString& path, QList<QByteArray> pieces, bool endless = false)
        : path(path), name(QFile::encodeName(path)) {
        made = ::mkfifo(name.constData(), 0600) == 0;
        if (made)
            writer = std::thread([this, pieces = std::move(pieces), endless] { Feed(pieces, endless); });
    }
    ~FeedingFifo() {
        if (!made)
            return;
        stop = true;
        const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK);
        char drain[4096];
        while (!done)
            if (fd < 0 || ::read(fd, drain, sizeof drain) <= 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        writer.join();
        if (fd >= 0)
            ::close(fd);
        ::unlink(name.constData());
    }
    FeedingFifo(const FeedingFifo&) = delete;
    FeedingFifo& operator=(const FeedingFifo&) = delete;

    bool Made() const { return made; }
    const QString& Path() const { return path; }

private:
    // Bytes written and not yet read; -1 when that cannot be told.
    static int Waiting(int fd) {
        int waiting = 0;
        return ::ioctl(fd, FIONREAD, &waiting) == 0 ? waiting : -1;
    }

    void Feed(const QList<QByteArray>& pieces, bool endless) {
        // A write to a pipe its reader closed fails with EPIPE, here without the signal.
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
        const int fd = ::open(name.constData(), O_WRONLY);
        if (fd >= 0) {
            bool writing = true;
            do {
                for (const QByteArray& piece : pieces) {
                    while (!endless && writing && !stop && Waiting(fd) > 0)
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    for (qsizetype at = 0; writing && at < piece.size();) {
                        const ssize_t n = ::write(fd, piece.constData() + at, size_t(piece.size() - at));
                        writing = n > 0;
                        at += std::max<ssize_t>(n, 0);
                    }
                }
            } while (writing && endless && !stop);
            ::close(fd);
        }
        done = true;
    }

    QString path;
    QByteArray name;
    bool made = false;
    std::atomic<bool> stop{false}, done{false};
    std::thread writer;
};
