/*
 * Appends bytes to a file through a descriptor that the first Append opens, and can tell whether
 * the path still names that same file. Open notes the device and inode, which StillAtPath compares
 * with what the path leads to now. A failed open, write or close returns false and leaves its
 * reason in lastError.
 */
#include "ZelAppendingFile.h"

#include "WriteAll.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString ErrnoText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}
} // namespace

AppendingFile::AppendingFile(const QString& path) : path(path), encodedPath(QFile::encodeName(path)) {}

AppendingFile::~AppendingFile() {
    Close();
}

bool AppendingFile::Open() {
    if (path.isEmpty()) {
        lastError = QStringLiteral("no file name");
        return false;
    }
    // O_APPEND: the kernel puts every write at the end, even with another writer.
    fd = ::open(encodedPath.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        lastError = ErrnoText(errno);
        return false;
    }
    struct stat held {};
    if (::fstat(fd, &held) == 0) {
        device = held.st_dev;
        inode = held.st_ino;
    }
    return true;
}

bool AppendingFile::Append(const QByteArray& bytes) {
    if (fd < 0 && !Open())
        return false;
    if (WriteAll(fd, bytes.constData(), static_cast<size_t>(bytes.size())))
        return true;
    lastError = ErrnoText(errno);
    // Dropping the descriptor makes the next Append open the path afresh. The errno text is taken
    // first, since closing may change errno.
    Close();
    return false;
}

// False when nothing is open, or when the file was deleted, renamed or replaced since Open.
bool AppendingFile::StillAtPath() const {
    struct stat there {};
    if (fd < 0 || ::stat(encodedPath.constData(), &there) != 0)
        return false;
    return there.st_dev == device && there.st_ino == inode;
}

bool AppendingFile::Close() {
    if (fd < 0)
        return true;
    const bool closed = ::close(fd) == 0;
    if (!closed)
        lastError = ErrnoText(errno);
    fd = -1;
    return closed;
}
