#include "ZelText.h"

#include <QFile>
#include <QLocale>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A regular file is read in pieces of this size into room for all of it, so that a slow share
// reports its progress; any other file grows its room piece by piece up to the limit.
constexpr qint64 kPiece = qint64(1) << 20;

class Descriptor {
public:
    explicit Descriptor(int fd) : fd(fd) {}
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int fd;
};

QString SystemError(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

BoundedRead Unreadable(int code, QByteArray& bytes) {
    bytes.clear();
    BoundedRead read;
    read.error = SystemError(code);
    return read;
}

} // namespace

BoundedRead ReadFileWithin(const QString& path, qint64 limit, QByteArray& bytes,
                           const ReadObserver& observer) {
    bytes.clear();
    if (path.isEmpty())
        return Unreadable(ENOENT, bytes);
    const QByteArray name = QFile::encodeName(path);
    int fd = -1;
    do
        fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return Unreadable(errno, bytes);
    const Descriptor file(fd);
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return Unreadable(errno, bytes);
    if (S_ISDIR(status.st_mode))
        return Unreadable(EISDIR, bytes);

    BoundedRead read;
    read.regular = S_ISREG(status.st_mode);
    const qint64 size = read.regular ? qint64(status.st_size) : -1;
    if (read.regular && size > limit) {
        read.result = BoundedRead::Result::TooLarge;
        read.size = size;
        return read;
    }
    // One byte beyond what is expected shows a file that grew, or one that goes on past the limit.
    const qint64 most = std::max<qint64>(limit, 0) + 1;
    bytes.resize(std::min(most, read.regular ? size + 1 : kPiece));
    qint64 total = 0;
    for (;;) {
        if (total == bytes.size())
            bytes.resize(std::min(most, std::max(total * 2, total + kPiece)));
        const qint64 want = std::min(bytes.size() - total, kPiece);
        const ssize_t got = ::read(fd, bytes.data() + total, size_t(want));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return Unreadable(errno, bytes);
        }
        if (got == 0)
            break;
        const QByteArrayView piece(bytes.constData() + total, got);
        total += got;
        if (total > limit) {
            bytes.clear();
            read.result = BoundedRead::Result::TooLarge;
            read.size = total;
            return read;
        }
        if (observer && !observer(piece, total, size)) {
            bytes.clear();
            read.result = BoundedRead::Result::Stopped;
            read.size = total;
            return read;
        }
    }
    bytes.resize(total);
    if (!read.regular)
        bytes.squeeze(); // a pipe's room grew by doubling
    read.result = BoundedRead::Result::Read;
    read.size = total;
    return read;
}

qsizetype CountLineFeeds(QByteArrayView bytes) {
    // Eight bytes at a time: a byte that is a line feed becomes zero, and each zero byte is counted.
    constexpr quint64 kFeeds = 0x0A0A0A0A0A0A0A0AULL, kLow7 = 0x7F7F7F7F7F7F7F7FULL;
    qsizetype count = 0;
    const char* at = bytes.data();
    const char* const end = at + bytes.size();
    for (; end - at >= 8; at += 8) {
        quint64 word;
        std::memcpy(&word, at, sizeof word);
        const quint64 x = word ^ kFeeds;
        const quint64 zeros = ~(((x & kLow7) + kLow7) | x | kLow7) >> 7; // one in each byte that was one
        count += static_cast<qsizetype>((zeros * 0x0101010101010101ULL) >> 56);
    }
    for (; at != end; ++at)
        count += *at == '\n' ? 1 : 0;
    return count;
}

QString GroupedCount(qint64 count) {
    return QLocale(QLocale::English).toString(count);
}

QString ByteLimitText(qint64 limit) {
    constexpr qint64 kMB = 1000 * 1000, kMiB = 1024 * 1024;
    if (limit > 0 && limit % kMB == 0)
        return QStringLiteral("%1 MB").arg(GroupedCount(limit / kMB));
    if (limit > 0 && limit % kMiB == 0)
        return QStringLiteral("%1 MiB").arg(GroupedCount(limit / kMiB));
    return QStringLiteral("%1 bytes").arg(GroupedCount(limit));
}

QString SizeBeyondLimitText(const BoundedRead& read, qint64 limit, const QString& limitText) {
    const QString named = limitText.isEmpty() ? ByteLimitText(limit) : limitText;
    // A device or a pipe has no size to give: it was read up to the limit and went on.
    if (!read.regular)
        return QStringLiteral("more than %1 bytes, beyond the limit of %2").arg(GroupedCount(limit), named);
    return QStringLiteral("%1 bytes, beyond the limit of %2").arg(GroupedCount(read.size), named);
}

QString FileTooLargeText(const QString& path, const BoundedRead& read, qint64 limit) {
    return QStringLiteral("The file %1 is too large: %2.").arg(path, SizeBeyondLimitText(read, limit));
}
