/*
 * Turns file bytes into text and back, handling UTF-8, UTF-16, UTF-32 and code page 1252. A
 * byte-order mark decides the encoding; without one the bytes are tried as strict UTF-8, and a
 * single malformed sequence makes the whole input code page 1252. DecodeText reports what it
 * found, and EncodeText takes the same record, so a file can be written back in the form it was
 * read. The functions share no state beyond a constant table.
 */
#include "ZelText.h"

#include "PhysicalLines.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <array>

namespace {

// Code page 1252 differs from Latin-1 only in 0x80-0x9F. Its five unassigned bytes map to the C1
// controls of the same value, as Windows maps them, so every byte sequence survives a round trip.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString DecodeCp1252(QByteArrayView bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char b : bytes) {
        // Plain char may be signed, so without the cast 0x80 and above would compare as negative.
        // Byte 0x80 takes entry 0, U+20AC; byte 0xE9 becomes U+00E9 directly.
        const auto byte = static_cast<unsigned char>(b);
        *out++ = QChar(byte >= 0x80 && byte < 0xA0 ? kCp1252High[byte - 0x80] : char16_t(byte));
    }
    return text;
}

// False when some character has no byte in code page 1252.
bool EncodeCp1252(const QString& text, QByteArray& bytes) {
    // One byte for each UTF-16 unit. On a false return the array keeps this full size with only
    // its front written, so the caller must discard it.
    bytes.resize(text.size());
    char* out = bytes.data();
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            *out++ = static_cast<char>(u);
            continue;
        }
        qsizetype at = 0;
        // The position in the table gives the byte: U+2013 stands at 22, hence 0x96. U+0080 is in
        // neither the table nor the direct ranges and is refused, as is each half of a surrogate
        // pair.
        while (at < qsizetype(kCp1252High.size()) && kCp1252High[at] != u)
            ++at;
        if (at == qsizetype(kCp1252High.size()))
            return false;
        *out++ = static_cast<char>(0x80 + at);
    }
    return true;
}

QStringConverter::Encoding UnicodeForm(TextEncoding::Kind kind) {
    switch (kind) {
    case TextEncoding::Kind::Utf16LE:
        return QStringConverter::Utf16LE;
    case TextEncoding::Kind::Utf16BE:
        return QStringConverter::Utf16BE;
    case TextEncoding::Kind::Utf32LE:
        return QStringConverter::Utf32LE;
    case TextEncoding::Kind::Utf32BE:
        return QStringConverter::Utf32BE;
    // Windows1252 would land here too, so EncodeText handles that kind before calling.
    default:
        return QStringConverter::Utf8;
    }
}

TextEncoding::Kind KindOf(QStringConverter::Encoding e) {
    switch (e) {
    case QStringConverter::Utf16LE:
        return TextEncoding::Kind::Utf16LE;
    case QStringConverter::Utf16BE:
        return TextEncoding::Kind::Utf16BE;
    case QStringConverter::Utf32LE:
        return TextEncoding::Kind::Utf32LE;
    case QStringConverter::Utf32BE:
        return TextEncoding::Kind::Utf32BE;
    default:
        return TextEncoding::Kind::Utf8;
    }
}

} // namespace

QString DecodeText(const QByteArray& bytes, TextEncoding* encoding) {
    TextEncoding found;
    QString text;
    if (const auto marked = QStringConverter::encodingForData(bytes)) {
        found = {KindOf(*marked), true};
        QStringDecoder decoder(UnicodeForm(found.kind));
        text = decoder(bytes);
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
    } else {
        // Stateless: a sequence cut short at the end is an error too.
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        text = utf8(bytes);
        // Code page 1252 gives every byte a character, so this second reading cannot fail.
        if (utf8.hasError()) {
            found.kind = TextEncoding::Kind::Windows1252;
            text = DecodeCp1252(bytes);
        }
    }
    if (encoding)
        *encoding = found;
    return text;
}

QString DecodeContinuedText(QByteArrayView bytes) {
    // Not the start of a file: a mark here is a character, as it is inside the whole file.
    QStringDecoder utf8(QStringConverter::Utf8,
                        QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString text = utf8(bytes);
    // Judged on these bytes alone, and the caller is not told which reading was used.
    if (utf8.hasError())
        text = DecodeCp1252(bytes);
    return text;
}

QByteArray EncodeText(const QString& text, const TextEncoding& encoding) {
    if (encoding.kind == TextEncoding::Kind::Windows1252) {
        QByteArray bytes;
        if (EncodeCp1252(text, bytes))
            return bytes;
        // One character outside the code page turns the whole text into UTF-8, without a mark and
        // without notice to the caller.
        return text.toUtf8();
    }
    QStringEncoder encoder(UnicodeForm(encoding.kind), encoding.byteOrderMark
                                                           ? QStringConverter::Flag::WriteBom
                                                           : QStringConverter::Flag::Default);
    return encoder(text);
}
