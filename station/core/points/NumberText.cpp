#include "points/NumberText.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <type_traits>

namespace {

// A cell's characters, whether a view of text or of a file's Latin-1 bytes: every test below
// reads a character as its code, so both read the same.
template <class Char> struct Cell {
    const Char* chars;
    qsizetype size;
    char16_t operator[](qsizetype i) const {
        return static_cast<char16_t>(static_cast<std::make_unsigned_t<Char>>(chars[i]));
    }
};

template <class Char> int SkipBlanks(Cell<Char> s) {
    int i = 0;
    while (i < s.size && (s[i] == u' ' || s[i] == u'\t'))
        ++i;
    return i;
}

template <class Char> bool IsDigit(Cell<Char> s, int i) {
    return i < s.size && s[i] >= u'0' && s[i] <= u'9';
}

template <class Char> int SkipDigits(Cell<Char> s, int i) {
    while (IsDigit(s, i))
        ++i;
    return i;
}

// The same for a cell of bytes, without the scan: from_chars reads the pattern the scan finds (a
// sign but '+', digits with at most one point, an exponent only with digits, as strtod reads a
// decimal number), so from the cell's first digit or point on it ends where the scan would. What
// it takes besides ("inf", "nan") is no finite number, as the scan finds none there.
bool LeadingDoubleOfBytes(Cell<char> cell, double& value) {
    const char* const start = cell.chars + SkipBlanks(cell);
    const char* const end = cell.chars + cell.size;
    const bool plus = start != end && *start == '+';
    const char* const first = plus ? start + 1 : start; // from_chars takes no '+'
    const char* const digit = !plus && first != end && *first == '-' ? first + 1 : first;
    if (digit == end || !((*digit >= '0' && *digit <= '9') || *digit == '.'))
        return false; // no number starts here ("+-1", "-inf" and "x" among them)
    double v = 0.0;
    const auto [stop, ec] = std::from_chars(first, end, v);
    if (ec != std::errc() || !std::isfinite(v) || stop - start >= 64)
        return false; // no number a file holds needs this many characters
    value = v;
    return true;
}

bool LeadingDouble(Cell<char16_t> cell, double& value) {
    const int start = SkipBlanks(cell);
    int i = start;
    if (i < cell.size && (cell[i] == u'+' || cell[i] == u'-'))
        ++i;
    const int intStart = i;
    i = SkipDigits(cell, i);
    int digits = i - intStart;
    if (i < cell.size && cell[i] == u'.') {
        const int fracStart = i + 1;
        const int fracEnd = SkipDigits(cell, fracStart);
        digits += fracEnd - fracStart;
        i = fracEnd;
    }
    if (digits == 0)
        return false;
    if (i < cell.size && (cell[i] == u'e' || cell[i] == u'E')) {
        int j = i + 1;
        if (j < cell.size && (cell[j] == u'+' || cell[j] == u'-'))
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
        text[k] = static_cast<char>(cell[start + k]);
    const char* begin = text[0] == '+' ? text + 1 : text; // from_chars takes no '+'
    double v = 0.0;
    const auto [end, ec] = std::from_chars(begin, text + length, v);
    if (ec != std::errc() || end != text + length || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

template <class Char> bool LeadingInt(Cell<Char> cell, int& value) {
    int i = SkipBlanks(cell);
    const bool negative = i < cell.size && cell[i] == u'-';
    if (i < cell.size && (cell[i] == u'+' || negative))
        ++i;
    const int end = SkipDigits(cell, i);
    if (end == i)
        return false;
    while (i + 1 < end && cell[i] == u'0')
        ++i; // leading zeros add nothing; after them a run longer than any int is out of range
    char text[24];
    int length = 0;
    if (negative)
        text[length++] = '-';
    for (; i < end; ++i) {
        if (length == static_cast<int>(sizeof text))
            return false;
        text[length++] = static_cast<char>(cell[i]);
    }
    int v = 0;
    const auto [stop, ec] = std::from_chars(text, text + length, v);
    if (ec != std::errc() || stop != text + length)
        return false;
    value = v;
    return true;
}

Cell<char16_t> CellOf(QStringView cell) {
    return {cell.utf16(), cell.size()};
}

Cell<char> CellOf(QLatin1StringView cell) {
    return {cell.data(), cell.size()};
}

} // namespace

bool ReadLeadingDouble(QStringView cell, double& value) {
    return LeadingDouble(CellOf(cell), value);
}

bool ReadLeadingDouble(QLatin1StringView cell, double& value) {
    return LeadingDoubleOfBytes(CellOf(cell), value);
}

bool ReadLeadingInt(QStringView cell, int& value) {
    return LeadingInt(CellOf(cell), value);
}

bool ReadLeadingInt(QLatin1StringView cell, int& value) {
    return LeadingInt(CellOf(cell), value);
}

bool ReadLeadingCount(QStringView cell, int& value) {
    const Cell<char16_t> s = CellOf(cell);
    int i = SkipBlanks(s);
    const bool negative = i < s.size && s[i] == u'-';
    if (i < s.size && (s[i] == u'+' || negative))
        ++i;
    if (SkipDigits(s, i) == i)
        return false;
    // There is a number: if it does not fit an int it reads as the int limit of its sign.
    if (!ReadLeadingInt(cell, value))
        value = negative ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    return true;
}
