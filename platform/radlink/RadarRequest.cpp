/*
 * Builds a request in a single pass by appending to one byte array, with numbers and the operation
 * name going through helpers that keep the result valid JSON on one line.
 */
#include "RadarRequest.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

void AppendNumber(QByteArray& line, double value) {
    if (!std::isfinite(value)) {
        line += "null";
        return;
    }
    // The shortest form of a double takes at most 24 characters, so the conversion cannot run out
    // of room; it writes no terminator, hence the length from the returned pointer.
    char text[32];
    line.append(text, std::to_chars(text, text + sizeof text, value).ptr - text);
}

void AppendString(QByteArray& line, QStringView text) {
    line += '"';
    for (const char c : text.toUtf8()) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and wrongly escaped as
        // control characters.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            line += '\\';
            line += c;
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            line += escaped;
        } else {
            line += c;
        }
    }
    line += '"';
}

} // namespace

QByteArray RadarRequestLine(qint64 id, QStringView op, RadarParams params) {
    QByteArray line;
    // Only an estimate; longer content still grows the array.
    line.reserve(64 + 48 * static_cast<qsizetype>(params.size()));
    line += "{\"id\":";
    line += QByteArray::number(id);
    line += ",\"op\":";
    AppendString(line, op);
    for (const RadarParam& p : params) {
        line += ",\"";
        line += p.key;
        line += "\":";
        switch (p.kind) {
        case RadarParam::Kind::Number:
            AppendNumber(line, p.number);
            break;
        case RadarParam::Kind::Flag:
            line += p.flag ? "true" : "false";
            break;
        case RadarParam::Kind::Reading:
            line += '[';
            AppendNumber(line, p.reading.x);
            line += ',';
            AppendNumber(line, p.reading.y);
            line += ',';
            AppendNumber(line, p.reading.z);
            line += ']';
            break;
        }
    }
    line += "}\n";
    return line;
}
