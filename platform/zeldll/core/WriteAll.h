#pragma once
// Writing a whole buffer to a file descriptor. Only write(2) is called, so the crash handler may
// use it inside a signal handler.

#include <cerrno>
#include <cstddef>
#include <unistd.h>

// Writes all `size` bytes, again after a partial write or an interruption; false when the
// descriptor refuses some of them.
inline bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}
