#include "ZelText.h"

#include "PhysicalLines.h"
#include "WriteAll.h"
#include "ZelAppendingFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

bool ReadTextFile(const QString& path, QString& text, TextEncoding* encoding, QString* refusal,
                  qint64 limit) {
    QByteArray bytes;
    const BoundedRead read = ReadFileWithin(path, limit, bytes);
    if (refusal)
        *refusal =
            read.result == BoundedRead::Result::TooLarge ? FileTooLargeText(path, read, limit) : QString();
    if (!read.Ok())
        return false;
    text = DecodeText(bytes, encoding);
    return true;
}

bool PhysicalLineReader::Next(QStringView& line) {
    qsizetype start = 0, length = 0;
    if (!NextPhysicalLine(text, u'\n', u'\r', at, start, length))
        return false;
    line = text.sliced(start, length);
    return true;
}

namespace {
void SyncFolderOf(const QString& path) {
    // The rename is only durable once the folder entry is on disk.
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

QStringList SplitPhysicalLines(const QString& text) {
    QStringList lines;
    PhysicalLineReader reader(text);
    QStringView line;
    while (reader.Next(line))
        lines.append(line.toString());
    return lines;
}

// Appends `bytes` at the end of `path`, creating the file when missing: one open, the writes and
// one close.
bool AppendToFileEnd(const QString& path, const QByteArray& bytes) {
    AppendingFile file(path);
    const bool written = file.Append(bytes);
    return file.Close() && written;
}
// The crash test's failpoint: with QUELT_CRASH_AFTER_SAVES=N in its environment a process kills
// itself right after its N-th whole-file save is on the disk, the instant at which a crash between
// two files of a job strikes. Without it (every operator's case) nothing happens.
void CrashAfterSaveWhenAsked() {
    static const int limit = qEnvironmentVariableIntValue("QUELT_CRASH_AFTER_SAVES");
    static std::atomic<int> saves{0};
    if (limit > 0 && ++saves == limit)
        ::raise(SIGKILL);
}
} // namespace

bool SaveFileAtomically(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    // Unbuffered, so a refused byte (a full disk) fails the write itself: a buffered file takes the
    // bytes, loses them at its last flush, and its commit still renames the short file into place.
    // The data must also be on the disk before the rename makes it the file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    if (!WriteAll(file.handle(), bytes.constData(), static_cast<size_t>(bytes.size())) ||
        ::fsync(file.handle()) != 0) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return false;
    SyncFolderOf(path);
    CrashAfterSaveWhenAsked();
    return true;
}

bool TextFileContainer::LoadFromFile(const QString& path, LineMode mode, qint64 limit) {
    QString text;
    TextEncoding found;
    if (!ReadTextFile(path, text, &found, &refusal, limit))
        return false;
    encoding = found;
    lines = mode == LineMode::CsvRecords ? StringHelper::SplitCsvRecords(text) : SplitPhysicalLines(text);
    cursor = 0;
    return true;
}

bool TextFileContainer::GetNextLine(QString& line) {
    if (cursor >= lines.size())
        return false;
    line = lines[cursor++];
    return true;
}

bool TextFileContainer::SaveToFile(const QString& path, bool append) const {
    QString text;
    for (const QString& line : lines) {
        text += line;
        text += QLatin1String("\r\n");
    }
    if (!append)
        return SaveFileAtomically(path, EncodeText(text, encoding));
    TextEncoding continued = encoding;
    continued.byteOrderMark = false; // a mark belongs at the start of a file only
    return AppendToFileEnd(path, EncodeText(text, continued));
}
