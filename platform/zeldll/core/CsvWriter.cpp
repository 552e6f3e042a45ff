/*
 * Builds CSV text in one byte buffer and saves it to a file in a single step. A field method calls
 * StartField for the comma, asks Room for space at the end of the text, writes there and tells
 * Wrote how many bytes count. Numbers and well-formed times skip the quote test, as their
 * characters never need it. EndRow must close each row, or the next field continues the same one.
 */
#include "ZelCsvWriter.h"

#include "ZelNumbers.h"
#include "ZelText.h"

#include <charconv>

void CsvWriter::Reserve(qsizetype bytes) {
    if (bytes > buffer.size())
        buffer.resize(bytes); // the bytes past `used` are only room: never written out
}

void CsvWriter::StartField() {
    // The comma goes before a field, so a row never ends in one. An empty field counts too: an
    // empty text, then "a", gives ",a".
    if (rowHasField) {
        *Room(1) = ',';
        Wrote(1);
    }
    rowHasField = true;
}

void CsvWriter::AppendUtf8(QStringView text) {
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    if (!ascii) {
        // requiredSpace is an upper bound; the returned end pointer tells how many bytes the text
        // really took.
        char* out = Room(utf8.requiredSpace(text.size()));
        Wrote(utf8.appendToBuffer(out, text) - out);
        return;
    }
    char* out = Room(text.size());
    for (QChar c : text)
        *out++ = static_cast<char>(c.unicode());
    Wrote(text.size());
}

CsvWriter& CsvWriter::Text(QStringView text) {
    StartField();
    if (!StringHelper::CsvFieldNeedsQuotes(text)) {
        AppendUtf8(text);
        return *this;
    }
    AppendUtf8(u"\"");
    qsizetype start = 0;
    // Copies in runs between quotes: 6" x goes out as 6" then " then the rest, which with the
    // outer quotes reads "6"" x".
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'"')
            continue;
        AppendUtf8(text.sliced(start, i + 1 - start)); // through the quote, which is then doubled
        AppendUtf8(u"\"");
        start = i + 1;
    }
    AppendUtf8(text.sliced(start));
    AppendUtf8(u"\"");
    return *this;
}

CsvWriter& CsvWriter::Texts(const QStringList& texts) {
    for (const QString& text : texts)
        Text(text);
    return *this;
}

CsvWriter& CsvWriter::Fixed(double value, int decimals) {
    StartField();
    Wrote(WriteFixed(Room(kFixedTextCapacity), value, decimals));
    return *this;
}

CsvWriter& CsvWriter::Int(int value) {
    StartField();
    constexpr int kIntText = 12; // "-2147483648"
    char* out = Room(kIntText);
    Wrote(std::to_chars(out, out + kIntText, value).ptr - out);
    return *this;
}

// Without a precision, to_chars writes the shortest text that reads back as the same double, so
// 0.1 stays "0.1".
CsvWriter& CsvWriter::Exact(double value) {
    StartField();
    constexpr int kShortestText = 32; // "-2.2250738585072014e-308" and the like
    char* out = Room(kShortestText);
    Wrote(std::to_chars(out, out + kShortestText, value).ptr - out);
    return *this;
}

CsvWriter& CsvWriter::IsoTime(const QDateTime& time) {
    char text[StringHelper::kCTimeTextLength];
    // An offset, or no four-digit year: Qt's own text.
    if (time.timeSpec() != Qt::LocalTime || !StringHelper::WriteStringFromCTime(time, text))
        return Text(time.toString(Qt::ISODateWithMs));
    text[10] = 'T'; // "yyyy-MM-dd HH:mm:ss" becomes "yyyy-MM-ddTHH:mm:ss", then ".zzz"
    // Only now, since the fallback above goes through Text, which starts the field itself;
    // earlier, that path would write two commas.
    StartField();
    char* out = Room(StringHelper::kCTimeTextLength + 4);
    std::copy_n(text, StringHelper::kCTimeTextLength, out);
    // Padded to three digits: 7 ms becomes ".007".
    const int ms = time.time().msec();
    out[19] = '.';
    out[20] = static_cast<char>('0' + ms / 100);
    out[21] = static_cast<char>('0' + ms / 10 % 10);
    out[22] = static_cast<char>('0' + ms % 10);
    Wrote(StringHelper::kCTimeTextLength + 4);
    return *this;
}

CsvWriter& CsvWriter::Coordinates(const Vector& v) {
    for (double c : {v.x, v.y, v.z}) {
        StartField();
        Wrote(WriteRoundedFixed(Room(kFixedTextCapacity), c));
    }
    return *this;
}

CsvWriter& CsvWriter::Time(const QDateTime& time) {
    char text[StringHelper::kCTimeTextLength];
    if (!StringHelper::WriteStringFromCTime(time, text))
        return Text(StringHelper::GetStringFromCTime(time));
    StartField();
    std::copy_n(text, StringHelper::kCTimeTextLength, Room(StringHelper::kCTimeTextLength));
    Wrote(StringHelper::kCTimeTextLength);
    return *this;
}

void CsvWriter::EndRow() {
    std::copy_n("\r\n", 2, Room(2));
    Wrote(2);
    // The next row's first field must get no comma.
    rowHasField = false;
}

bool CsvWriter::SaveToFile(const QString& path) const {
    // Wraps the buffer without copying it, cut at `used` so that the spare room stays out of the
    // file.
    return SaveFileAtomically(path, QByteArray::fromRawData(buffer.constData(), used));
}
