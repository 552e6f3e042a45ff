#include "BoundedFile.h"

#include <QFile>
#include <QLocale>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A regular file is read into room for all of it, a piece at a time so that a slow share reports
// its progress; any other file grows its room piece by piece up to the limit.
constexpr qint64 kPiece = qint64(1) << 20;

QString SystemError(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

} // namespace

BoundedFile::~BoundedFile() {
    Close();
}

void BoundedFile::Close() {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

qint64 BoundedFile::Fail(BoundedRead::Result result) {
    Close();
    outcome.result = result;
    return -1;
}

bool BoundedFile::Open(const QString& path, qint64 maxBytes, const ReadObserver* told) {
    Close();
    outcome = {};
    limit = std::max<qint64>(maxBytes, 0);
    observer = told && *told ? told : nullptr;
    total = 0;
    size = -1;
    const auto unreadable = [&](int code) {
        outcome.error = SystemError(code);
        Fail(BoundedRead::Result::Unreadable);
        return false;
    };
    if (path.isEmpty())
        return unreadable(ENOENT);
    const QByteArray name = QFile::encodeName(path);
    do
        fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return unreadable(errno);
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return unreadable(errno);
    if (S_ISDIR(status.st_mode))
        return unreadable(EISDIR);
    outcome.regular = S_ISREG(status.st_mode);
    if (outcome.regular)
        size = qint64(status.st_size);
    if (outcome.regular && size > limit) {
        outcome.size = size;
        Fail(BoundedRead::Result::TooLarge);
        return false;
    }
    outcome.result = BoundedRead::Result::Read; // so far
    return true;
}

qint64 BoundedFile::Read(char* into, qint64 room) {
    if (outcome.result != BoundedRead::Result::Read)
        return -1;
    if (fd < 0)
        return 0;
    // One byte beyond the limit is enough to know the file goes on past it.
    room = std::min(room, limit + 1 - total);
    for (;;) {
        const ssize_t got = ::read(fd, into, size_t(std::max<qint64>(room, 1)));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            outcome.error = SystemError(errno);
            return Fail(BoundedRead::Result::Unreadable);
        }
        if (got == 0) {
            Close();
            outcome.size = total;
            return 0;
        }
        total += got;
        outcome.size = total;
        if (total > limit)
            return Fail(BoundedRead::Result::TooLarge);
        if (observer && !(*observer)(QByteArrayView(into, got), total, size))
            return Fail(BoundedRead::Result::Stopped);
        return got;
    }
}

BoundedRead ReadFileWithin(const QString& path, qint64 limit, QByteArray& bytes,
                           const ReadObserver& observer) {
    bytes.clear();
    BoundedFile file;
    if (!file.Open(path, limit, &observer))
        return file.Outcome();
    const qint64 most = file.Limit() + 1;
    bytes.resize(std::min(most, file.Size() >= 0 ? file.Size() + 1 : kPiece));
    qint64 total = 0;
    for (;;) {
        if (total == bytes.size())
            bytes.resize(std::min(most, std::max(total * 2, total + kPiece)));
        const qint64 got = file.Read(bytes.data() + total, std::min(bytes.size() - total, kPiece));
        if (got < 0) {
            bytes.clear();
            return file.Outcome();
        }
        if (got == 0)
            break;
        total += got;
    }
    bytes.resize(total);
    if (file.Size() < 0)
        bytes.squeeze(); // a pipe's room grew by doubling
    return file.Outcome();
}

BoundedRead ReadFilePieces(const QString& path, qint64 limit, const ReadObserver& observer) {
    BoundedFile file;
    if (!file.Open(path, limit, &observer))
        return file.Outcome();
    QByteArray piece(kPiece, Qt::Uninitialized);
    while (file.Read(piece.data(), piece.size()) > 0) {
    }
    return file.Outcome();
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
