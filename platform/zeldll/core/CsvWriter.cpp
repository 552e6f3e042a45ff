#include "ZelCsvWriter.h"

#include "ZelNumbers.h"
#include "ZelText.h"

#include <charconv>

void CsvWriter::StartField() {
    if (rowHasField)
        bytes.append(',');
    rowHasField = true;
}

void CsvWriter::AppendUtf8(QStringView text) {
    const qsizetype size = bytes.size();
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii) {
        bytes.resize(size + text.size());
        char* out = bytes.data() + size;
        for (QChar c : text)
            *out++ = static_cast<char>(c.unicode());
        return;
    }
    bytes.resize(size + utf8.requiredSpace(text.size()));
    char* end = utf8.appendToBuffer(bytes.data() + size, text);
    bytes.resize(end - bytes.constData());
}

CsvWriter& CsvWriter::Text(QStringView text) {
    StartField();
    if (!StringHelper::CsvFieldNeedsQuotes(text)) {
        AppendUtf8(text);
        return *this;
    }
    bytes.append('"');
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'"')
            continue;
        AppendUtf8(text.sliced(start, i + 1 - start)); // through the quote, which is then doubled
        bytes.append('"');
        start = i + 1;
    }
    AppendUtf8(text.sliced(start));
    bytes.append('"');
    return *this;
}

CsvWriter& CsvWriter::Texts(const QStringList& texts) {
    for (const QString& text : texts)
        Text(text);
    return *this;
}

CsvWriter& CsvWriter::Fixed(double value, int decimals) {
    StartField();
    char text[kFixedTextCapacity];
    AppendAscii(text, WriteFixed(text, value, decimals));
    return *this;
}

CsvWriter& CsvWriter::Int(int value) {
    StartField();
    char text[16];
    AppendAscii(text, std::to_chars(text, text + sizeof text, value).ptr - text);
    return *this;
}

CsvWriter& CsvWriter::Coordinates(const Vector& v) {
    char text[kFixedTextCapacity];
    for (double c : {v.x, v.y, v.z}) {
        StartField();
        AppendAscii(text, WriteRoundedFixed(text, c));
    }
    return *this;
}

CsvWriter& CsvWriter::Time(const QDateTime& time) {
    char text[StringHelper::kCTimeTextLength];
    if (!StringHelper::WriteStringFromCTime(time, text))
        return Text(StringHelper::GetStringFromCTime(time));
    StartField();
    AppendAscii(text, StringHelper::kCTimeTextLength);
    return *this;
}

void CsvWriter::EndRow() {
    bytes.append("\r\n", 2);
    rowHasField = false;
}

bool CsvWriter::SaveToFile(const QString& path) const {
    return SaveFileAtomically(path, bytes);
}
