#include "points/NumberText.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {

int SkipBlanks(QStringView s) {
    int i = 0;
    while (i < s.size() && (s[i] == QLatin1Char(' ') || s[i] == QLatin1Char('\t')))
        ++i;
    return i;
}

bool IsDigit(QStringView s, int i) {
    return i < s.size() && s[i] >= QLatin1Char('0') && s[i] <= QLatin1Char('9');
}

int SkipDigits(QStringView s, int i) {
    while (IsDigit(s, i))
        ++i;
    return i;
}

} // namespace

bool ReadLeadingDouble(QStringView cell, double& value) {
    const int start = SkipBlanks(cell);
    int i = start;
    if (i < cell.size() && (cell[i] == QLatin1Char('+') || cell[i] == QLatin1Char('-')))
        ++i;
    const int intStart = i;
    i = SkipDigits(cell, i);
    int digits = i - intStart;
    if (i < cell.size() && cell[i] == QLatin1Char('.')) {
        const int fracStart = i + 1;
        const int fracEnd = SkipDigits(cell, fracStart);
        digits += fracEnd - fracStart;
        i = fracEnd;
    }
    if (digits == 0)
        return false;
    if (i < cell.size() && (cell[i] == QLatin1Char('e') || cell[i] == QLatin1Char('E'))) {
        int j = i + 1;
        if (j < cell.size() && (cell[j] == QLatin1Char('+') || cell[j] == QLatin1Char('-')))
            ++j;
        if (IsDigit(cell, j))
            i = SkipDigits(cell, j); // an exponent without digits is not part of the number
    }
    // The scanned number is plain ASCII; from_chars reads it without the process locale (strtod
    // would take a decimal comma under some locales) and without allocating.
    char text[64];
    const int length = i - start;
    if (length >= static_cast<int>(sizeof text))
        return false; // no number a file holds needs this many characters
    for (int k = 0; k < length; ++k)
        text[k] = static_cast<char>(cell[start + k].unicode());
    const char* begin = text[0] == '+' ? text + 1 : text; // from_chars takes no '+'
    double v = 0.0;
    const auto [end, ec] = std::from_chars(begin, text + length, v);
    if (ec != std::errc() || end != text + length || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

bool ReadLeadingInt(QStringView cell, int& value) {
    int i = SkipBlanks(cell);
    const bool negative = i < cell.size() && cell[i] == QLatin1Char('-');
    if (i < cell.size() && (cell[i] == QLatin1Char('+') || negative))
        ++i;
    const int end = SkipDigits(cell, i);
    if (end == i)
        return false;
    while (i + 1 < end && cell[i] == QLatin1Char('0'))
        ++i; // leading zeros add nothing; after them a run longer than any int is out of range
    char text[24];
    int length = 0;
    if (negative)
        text[length++] = '-';
    for (; i < end; ++i) {
        if (length == static_cast<int>(sizeof text))
            return false;
        text[length++] = static_cast<char>(cell[i].unicode());
    }
    int v = 0;
    const auto [stop, ec] = std::from_chars(text, text + length, v);
    if (ec != std::errc() || stop != text + length)
        return false;
    value = v;
    return true;
}

bool ReadLeadingCount(QStringView cell, int& value) {
    int i = SkipBlanks(cell);
    const bool negative = i < cell.size() && cell[i] == QLatin1Char('-');
    if (i < cell.size() && (cell[i] == QLatin1Char('+') || negative))
        ++i;
    if (SkipDigits(cell, i) == i)
        return false;
    // There is a number: if it does not fit an int it reads as the int limit of its sign.
    if (!ReadLeadingInt(cell, value))
        value = negative ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    return true;
}
