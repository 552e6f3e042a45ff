#include "BoundedFile.h"
#include "PhysicalLines.h"

#include <cstring>

namespace {

// A piece of a file: big enough that a system call costs nothing beside it, small enough to stay
// in the processor's cache while its lines are read.
constexpr qsizetype kPiece = qsizetype(1) << 20;

bool IsAscii(const char* at, qsizetype size) {
    // Eight bytes at a time: a byte of 0x80 or more has its top bit set.
    const char* const end = at + size;
    quint64 any = 0;
    for (; end - at >= 8; at += 8) {
        quint64 word;
        std::memcpy(&word, at, sizeof word);
        any |= word;
    }
    for (; at != end; ++at)
        any |= static_cast<unsigned char>(*at);
    return (any & 0x8080808080808080ULL) == 0;
}

// Without the CR that ends it, if any.
qsizetype WithoutCarriageReturn(const char* data, qsizetype start, qsizetype stop) {
    return stop > start && data[stop - 1] == '\r' ? stop - 1 : stop;
}

} // namespace

TextFileLineReader::TextFileLineReader() = default;
TextFileLineReader::~TextFileLineReader() = default;

bool TextFileLineReader::Open(const QString& path, qint64 limit, const ReadObserver& told) {
    observer = told;
    file = std::make_unique<BoundedFile>();
    buffer.clear();
    begin = end = 0;
    atEnd = handedOut = false;
    ascii = true;
    text.clear();
    at = 0;
    if (!file->Open(path, limit, &observer))
        return false;
    const qint64 size = file->Size();
    buffer.resize(size >= 0 ? std::min<qint64>(size + 1, kPiece) : kPiece);
    return true;
}

const BoundedRead& TextFileLineReader::Read() const {
    static const BoundedRead kNotOpened;
    return file ? file->Outcome() : kNotOpened;
}

QString TextFileLineReader::Refusal(const QString& path) const {
    if (Read().result != BoundedRead::Result::TooLarge)
        return {};
    return FileTooLargeText(path, Read(), file->Limit());
}

bool TextFileLineReader::Fill() {
    if (begin > 0) { // the unfinished line moves to the front
        std::memmove(buffer.data(), buffer.constData() + begin, size_t(end - begin));
        end -= begin;
        begin = 0;
    }
    if (end == buffer.size())
        buffer.resize(std::max<qsizetype>(buffer.size() * 2, 64)); // a line longer than the room
    const qint64 got = file->Read(buffer.data() + end, buffer.size() - end);
    if (got < 0)
        return false;
    if (got == 0) {
        atEnd = true;
        return true;
    }
    const bool plain = IsAscii(buffer.constData() + end, got);
    end += got;
    return plain || ReadRestWhole();
}

bool TextFileLineReader::ReadRestWhole() {
    for (qint64 got = 1; got > 0; end += got) {
        if (end == buffer.size())
            buffer.resize(buffer.size() + std::max<qsizetype>(buffer.size(), kPiece));
        got = file->Read(buffer.data() + end, buffer.size() - end);
        if (got < 0)
            return false;
    }
    atEnd = true;
    // Nothing handed out yet: the whole file is here, byte-order mark and all. Else what came
    // before were plain ASCII lines, which every encoding reads alike.
    const QByteArrayView rest(buffer.constData() + begin, end - begin);
    text =
        handedOut ? DecodeContinuedText(rest) : DecodeText(QByteArray::fromRawData(rest.data(), rest.size()));
    ascii = false;
    at = 0;
    buffer = QByteArray();
    begin = end = 0;
    return true;
}

bool TextFileLineReader::NextText(Line& line) {
    qsizetype start = 0, length = 0;
    if (!NextPhysicalLine(QStringView(text), u'\n', u'\r', at, start, length))
        return false;
    line = {false, {}, QStringView(text).sliced(start, length)};
    return true;
}

bool TextFileLineReader::Next(Line& line) {
    if (!file)
        return false;
    while (ascii) {
        const char* data = buffer.constData();
        if (const void* feed = std::memchr(data + begin, '\n', size_t(end - begin))) {
            const qsizetype lineFeed = static_cast<const char*>(feed) - data;
            line = {true,
                    QLatin1StringView(data + begin, WithoutCarriageReturn(data, begin, lineFeed) - begin),
                    {}};
            begin = lineFeed + 1;
            handedOut = true;
            return true;
        }
        if (atEnd) {
            if (begin == end)
                return false;
            line = {
                true, QLatin1StringView(data + begin, WithoutCarriageReturn(data, begin, end) - begin), {}};
            begin = end;
            handedOut = true;
            return true;
        }
        if (!Fill())
            return false;
    }
    return NextText(line);
}

bool TextFileLineReader::Next(QStringView& line) {
    Line next;
    if (!Next(next))
        return false;
    if (!next.ascii) {
        line = next.text;
        return true;
    }
    const qsizetype length = next.bytes.size();
    if (widened.size() < size_t(length))
        widened.resize(length);
    for (qsizetype i = 0; i < length; ++i)
        widened[i] = QChar(next.bytes[i]);
    line = QStringView(widened.data(), length);
    return true;
}

qsizetype TextFileLineReader::SkipRest() {
    qsizetype count = 0;
    Line line;
    while (Next(line))
        ++count;
    return count;
}
