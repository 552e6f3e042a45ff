#include "ZelNumbers.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace {

constexpr int kMaxFixedDecimals = 20;

// 10^0 to 10^9 as integers.
constexpr std::uint64_t kIntegerPowersOfTen[] = {1,      10,      100,      1000,      10000,
                                                 100000, 1000000, 10000000, 100000000, 1000000000};

// 10^0 to 10^17, all exact in a double.
constexpr double kPowersOfTen[] = {1e0, 1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,
                                   1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17};

// Reads a number text written by to_chars as strtod would: a text beyond the double range
// (the largest doubles at 15 digits round up past it) gives an infinity, one below it a zero.
double ReadNumber(const char* first, const char* last) {
    double value = 0.0;
    if (std::from_chars(first, last, value).ec == std::errc::result_out_of_range) {
        const char* e = std::find(first, last, 'e');
        const bool overflow = e != last && e[1] != '-';
        value = std::copysign(overflow ? HUGE_VAL : 0.0, *first == '-' ? -1.0 : 1.0);
    }
    return value;
}

// A finite, non-zero value is odd * 2^e; this is e.
int LowestBitExponent(double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    std::uint64_t mantissa = bits & ((std::uint64_t(1) << 52) - 1);
    if (biased == 0)
        return -1074 + std::countr_zero(mantissa); // subnormal
    mantissa |= std::uint64_t(1) << 52;
    return biased - 1075 + std::countr_zero(mantissa);
}

// True when `value` lies exactly halfway between two texts of `decimals` decimals, that is when
// value * 10^decimals * 2 is an odd integer: with value = odd * 2^e, when e == -(decimals + 1).
bool ExactHalfAt(double value, int decimals) {
    return decimals >= 0 && value != 0.0 && std::isfinite(value) &&
           LowestBitExponent(value) == -(decimals + 1);
}

// Adds one unit in the last digit of the number text [first, last): sign, digits and an optional
// point. Returns the new end, one further when the carry needs a new leading digit.
char* AddOneInLastDigit(char* first, char* last) {
    char* at = last;
    while (at != first) {
        --at;
        if (*at == '.')
            continue;
        if (*at == '-')
            break;
        if (*at != '9') {
            ++*at;
            return last;
        }
        *at = '0';
    }
    char* lead = (at != last && *at == '-') ? at + 1 : at;
    std::memmove(lead + 1, lead, last - lead);
    *lead = '1';
    return last + 1;
}

// Writes `units` (the value in units of its last decimal) with `decimals` decimals.
template <class Decimals> char* WriteUnitsAs(char* out, std::uint64_t units, Decimals decimals) {
    const std::uint64_t unit = kIntegerPowersOfTen[decimals];
    out = std::to_chars(out, out + kFixedTextCapacity, units / unit).ptr;
    if (decimals == 0)
        return out;
    *out++ = '.';
    std::uint64_t fraction = units % unit;
    for (int i = decimals - 1; i >= 0; --i, fraction /= 10)
        out[i] = static_cast<char>('0' + fraction % 10);
    return out + decimals;
}

template <int Decimals> char* WriteUnits(char* out, std::uint64_t units) {
    return WriteUnitsAs(out, units, std::integral_constant<int, Decimals>());
}

char* WriteUnits(char* out, std::uint64_t units, int decimals) {
    return WriteUnitsAs(out, units, decimals);
}

// WriteFixed for a non-zero finite value below 2^33 and at most 9 decimals, by exact integer
// arithmetic: value * 10^decimals = mantissa * 10^decimals * 2^exponent, rounded half away from
// zero, fits 64 bits. Many times faster than the general conversion, same text.
int WriteFixedEveryday(char* out, double value, int decimals) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    std::uint64_t mantissa = bits & ((std::uint64_t(1) << 52) - 1);
    int exponent = -1074; // subnormal
    if (biased != 0) {
        mantissa |= std::uint64_t(1) << 52;
        exponent = biased - 1075;
    }
    const unsigned __int128 scaled = static_cast<unsigned __int128>(mantissa) * kIntegerPowersOfTen[decimals];
    const int shift = -exponent; // at least 20 below 2^33
    std::uint64_t units = 0;     // value in units of the last decimal, rounded
    if (shift < 128) {
        const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
        units = static_cast<std::uint64_t>(scaled >> shift);
        if ((scaled & (half * 2 - 1)) >= half)
            ++units;
    }
    char* at = out;
    if (value < 0.0)
        *at++ = '-';
    // Six decimals are nearly every text: with the count fixed the divisions become multiplications.
    at = decimals == 6 ? WriteUnits<6>(at, units) : WriteUnits(at, units, decimals);
    return static_cast<int>(at - out);
}

// "%.17e" with an exact half rounded away from zero.
QString ScientificHalfAway(double value) {
    constexpr int kDigits = 17;
    char text[64];
    char* end =
        std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, kDigits + 1).ptr;
    char* e = std::find(text, end, 'e');
    int exponent = 0;
    std::from_chars(e[1] == '+' ? e + 2 : e + 1, end, exponent);
    if (!ExactHalfAt(value, kDigits - exponent)) {
        end = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, kDigits).ptr;
        return QString::fromLatin1(text, end - text);
    }
    char mantissa[32];
    const long length = e - text - 1; // without the final 5
    std::memcpy(mantissa, text, length);
    char* mantissaEnd = AddOneInLastDigit(mantissa, mantissa + length);
    int shownExponent = exponent;
    if (mantissaEnd != mantissa + length) { // 9.99...95 became 10.00...0: one digit to the left
        char* point = std::find(mantissa, mantissaEnd, '.');
        std::swap(point[-1], point[0]);
        --mantissaEnd;
        ++shownExponent;
    }
    char* out = std::copy(mantissa, mantissaEnd, text);
    *out++ = 'e';
    *out++ = shownExponent < 0 ? '-' : '+';
    if (std::abs(shownExponent) < 10)
        *out++ = '0';
    out = std::to_chars(out, text + sizeof text, std::abs(shownExponent)).ptr;
    return QString::fromLatin1(text, out - text);
}

} // namespace

int WriteFixed(char* out, double value, int decimals) {
    decimals = std::clamp(decimals, 0, kMaxFixedDecimals);
    if (std::isnan(value)) {
        std::memcpy(out, "nan", 3);
        return 3;
    }
    if (value == 0.0)
        value = 0.0; // negative zero shows no sign
    else if (std::fabs(value) < 0x1p33 && decimals <= 9)
        return WriteFixedEveryday(out, value, decimals);
    if (!ExactHalfAt(value, decimals))
        return static_cast<int>(
            std::to_chars(out, out + kFixedTextCapacity, value, std::chars_format::fixed, decimals).ptr -
            out);
    // The exact text one decimal longer ends in that half's 5, which is dropped and carried.
    char* end =
        std::to_chars(out, out + kFixedTextCapacity - 1, value, std::chars_format::fixed, decimals + 1).ptr;
    end -= decimals == 0 ? 2 : 1; // the 5, and the point with it when no decimal stays
    return static_cast<int>(AddOneInLastDigit(out, end) - out);
}

QString FixedText(double value, int decimals) {
    char text[kFixedTextCapacity];
    return QString::fromLatin1(text, WriteFixed(text, value, decimals));
}

int WriteRoundedFixed(char* out, double value) {
    return WriteFixed(out, AdjustDoubleForRounding(value), 6);
}

double prec(double value, int decimals) {
    if (!std::isfinite(value))
        return value;
    decimals = std::clamp(decimals, 0, 17);
    const double scale = kPowersOfTen[decimals];
    const double scaled = value * scale;
    if (!std::isfinite(scaled))
        return value;
    // Scaling can land just under a half (2.675 * 100 = 267.49999...): round the decimal text of
    // the scaled value ("%.15g"), so a value rounds as its written form does on paper. That text
    // lies within |scaled| * 0.52e-14 of the value (15 digits, then read back), so a value farther
    // than that from a half rounds the same without it.
    const double magnitude = std::fabs(scaled);
    if (magnitude < 1e15 && std::fabs(scaled - std::floor(scaled) - 0.5) > magnitude * 1e-13)
        return std::round(scaled) / scale;
    char text[32];
    const char* end = std::to_chars(text, text + sizeof text, scaled, std::chars_format::general, 15).ptr;
    return std::round(ReadNumber(text, end)) / scale;
}

double AdjustDoubleForRounding(double value, int decimals) {
    const double rounded = prec(value, decimals);
    return rounded == 0.0 ? 0.0 : rounded; // also turns -0.0 into +0.0
}

QString FormatDoubleExact(double value, int minDecimals) {
    if (!std::isfinite(value))
        return QString::number(value);
    char text[kFixedTextCapacity];
    for (int decimals = std::max(0, minDecimals); decimals <= kMaxFixedDecimals; ++decimals) {
        const int length = WriteFixed(text, value, decimals);
        if (ReadNumber(text, text + length) == value)
            return QString::fromLatin1(text, length);
    }
    return ScientificHalfAway(value); // tiny magnitudes need the exponent form
}
