#include "points/RowReader.h"

#include <cstring>

namespace {
constexpr quint64 kLow7 = 0x7F7F7F7F7F7F7F7FULL;
constexpr quint64 Repeated(char c) {
    return 0x0101010101010101ULL * static_cast<unsigned char>(c);
}
// The top bit of every byte of `word` that is `c`'s repeated byte.
quint64 Matches(quint64 word, quint64 repeated) {
    const quint64 x = word ^ repeated;
    return ~(((x & kLow7) + kLow7) | x | kLow7);
}
} // namespace

bool AsciiCells::Split(QLatin1StringView line) {
    cells.clear();
    // Eight bytes at a time, each comma or quote found by its bits: a line is mostly digits.
    const char* const begin = line.data();
    const qsizetype size = line.size();
    qsizetype start = 0;
    const auto at = [&](qsizetype i) {
        if (begin[i] == '"')
            return false;
        cells.emplace_back(begin + start, i - start);
        start = i + 1;
        return true;
    };
    qsizetype i = 0;
    for (; size - i >= 8; i += 8) {
        quint64 word;
        std::memcpy(&word, begin + i, sizeof word);
        for (quint64 found = Matches(word, Repeated(',')) | Matches(word, Repeated('"')); found;
             found &= found - 1)
            if (!at(i + __builtin_ctzll(found) / 8))
                return false;
    }
    for (; i < size; ++i)
        if ((begin[i] == ',' || begin[i] == '"') && !at(i))
            return false;
    cells.emplace_back(begin + start, size - start);
    return true;
}
