#include "ZelText.h"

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

namespace {

bool ReadFileBytes(const QString& path, QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll();
    return file.error() == QFile::NoError;
}

bool IsAscii(const QByteArray& bytes) {
    unsigned char any = 0;
    for (const char b : bytes)
        any |= static_cast<unsigned char>(b);
    return any < 0x80;
}

// The next physical line of `text` from `at`: its start and length without the line end (LF, and
// a CR just before it or ending the text); `at` moves past it. False at the end.
template <class View, class Char>
bool NextPhysicalLine(View text, Char lf, Char cr, qsizetype& at, qsizetype& start, qsizetype& length) {
    if (at >= text.size())
        return false;
    const qsizetype lineFeed = text.indexOf(lf, at);
    qsizetype end = lineFeed < 0 ? text.size() : lineFeed;
    if (end > at && text[end - 1] == cr)
        --end;
    start = at;
    length = end - at;
    at = lineFeed < 0 ? text.size() : lineFeed + 1;
    return true;
}

} // namespace

bool ReadTextFile(const QString& path, QString& text, TextEncoding* encoding) {
    QByteArray bytes;
    if (!ReadFileBytes(path, bytes))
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

bool TextFileLineReader::Open(const QString& path) {
    bytes.clear();
    text.clear();
    at = 0;
    if (!ReadFileBytes(path, bytes))
        return false;
    // Plain ASCII is the same text in every encoding without a byte-order mark (and has none), so
    // its lines need no decoding of the whole file.
    ascii = IsAscii(bytes);
    if (!ascii) {
        text = DecodeText(bytes);
        bytes.clear();
    }
    return true;
}

bool TextFileLineReader::Next(QStringView& line) {
    qsizetype start = 0, length = 0;
    if (!ascii) {
        if (!NextPhysicalLine(QStringView(text), u'\n', u'\r', at, start, length))
            return false;
        line = QStringView(text).sliced(start, length);
        return true;
    }
    if (!NextPhysicalLine(QByteArrayView(bytes), '\n', '\r', at, start, length))
        return false;
    if (widened.size() < size_t(length))
        widened.resize(length);
    const char* from = bytes.constData() + start;
    for (qsizetype i = 0; i < length; ++i)
        widened[i] = QChar(static_cast<char16_t>(from[i]));
    line = QStringView(widened.data(), length);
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

bool TextFileContainer::LoadFromFile(const QString& path, LineMode mode) {
    QString text;
    TextEncoding found;
    if (!ReadTextFile(path, text, &found))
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
