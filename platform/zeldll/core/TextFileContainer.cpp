#include "ZelText.h"

#include "WriteAll.h"
#include "ZelAppendingFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <atomic>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Whether the bytes are plain ASCII, and their line feeds: one pass, eight bytes at a time.
struct ByteSurvey {
    bool ascii = true;
    qsizetype lineFeeds = 0;
};

ByteSurvey Survey(const QByteArray& bytes) {
    constexpr quint64 kTop = 0x8080808080808080ULL, kLow7 = ~kTop, kFeeds = 0x0A0A0A0A0A0A0A0AULL;
    ByteSurvey survey;
    const char* at = bytes.constData();
    const char* const end = at + bytes.size();
    quint64 any = 0;
    for (; end - at >= 8; at += 8) {
        quint64 word;
        std::memcpy(&word, at, sizeof word);
        any |= word;                     // a byte of 0x80 or more has its top bit set
        const quint64 x = word ^ kFeeds; // a line feed became a zero byte
        const quint64 zeros = ~(((x & kLow7) + kLow7) | x | kLow7) >> 7; // one in each such byte
        survey.lineFeeds += static_cast<qsizetype>((zeros * 0x0101010101010101ULL) >> 56);
    }
    for (; at != end; ++at) {
        any |= static_cast<unsigned char>(*at);
        survey.lineFeeds += *at == '\n' ? 1 : 0;
    }
    survey.ascii = (any & kTop) == 0;
    return survey;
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

bool TextFileLineReader::Open(const QString& path, qint64 limit, const ReadObserver& observer) {
    bytes.clear();
    text.clear();
    at = 0;
    byteLimit = limit;
    read = ReadFileWithin(path, limit, bytes, observer);
    if (!read.Ok())
        return false;
    // Plain ASCII is the same text in every encoding without a byte-order mark (and has none), so
    // its lines need no decoding of the whole file.
    const ByteSurvey survey = Survey(bytes);
    ascii = survey.ascii;
    lineFeeds = survey.lineFeeds;
    if (!ascii) {
        text = DecodeText(bytes);
        bytes.clear();
    }
    return true;
}

QString TextFileLineReader::Refusal(const QString& path) const {
    if (read.result != BoundedRead::Result::TooLarge)
        return {};
    return FileTooLargeText(path, read, byteLimit);
}

qsizetype TextFileLineReader::LineCount() const {
    // Every line feed ends a line, and a last line without one counts.
    if (ascii)
        return lineFeeds + (!bytes.isEmpty() && bytes.back() != '\n' ? 1 : 0);
    const qsizetype feeds = text.count(u'\n');
    return feeds + (!text.isEmpty() && text.back() != u'\n' ? 1 : 0);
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

bool TextFileLineReader::Next(QLatin1StringView& line) {
    qsizetype start = 0, length = 0;
    if (!ascii || !NextPhysicalLine(QByteArrayView(bytes), '\n', '\r', at, start, length))
        return false;
    line = QLatin1StringView(bytes.constData() + start, length);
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
