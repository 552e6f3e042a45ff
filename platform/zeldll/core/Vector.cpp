#include "ZelGeometry.h"
#include "ZelNumbers.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <type_traits>

double Vector::Length() const {
    return std::sqrt(x * x + y * y + z * z);
}

double Vector::AngleBetween(const Vector& o) const {
    const double la = Length(), lb = o.Length();
    if (la == 0.0 || lb == 0.0)
        return 0.0;
    // atan2 of cross and dot keeps precision for nearly parallel directions, where acos does not.
    return std::atan2(Cross(o).Length(), Dot(o)) * 180.0 / M_PI;
}

bool Vector::Normalize() {
    const double len = Length();
    if (len == 0.0 || !std::isfinite(len))
        return false;
    x /= len;
    y /= len;
    z /= len;
    return true;
}

bool Vector::IsFinite() const {
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
}

void Vector::GetAsStrings(QStringList& out, bool compact) const {
    char text[kFixedTextCapacity];
    for (double v : {x, y, z})
        out.append(compact ? FormatDoubleExact(v, 0) : QString::fromLatin1(text, WriteRoundedFixed(text, v)));
}

namespace {
// The plain digits, point, signs and exponent of a number text, which from_chars reads with the
// grammar and rounding of Qt's reading: a sign, digits with at most one point, an optional
// exponent, the whole text used; no value beyond the double range, and none that a non-zero text
// would round to zero. False, and `value` unchanged, when the text is a number that is not finite
// or is no number; none when the text holds any other character, which only Qt reads.
template <class Char>
std::optional<bool> ReadPlainCoordinate(const Char* text, qsizetype size, double& value) {
    char plain[64];
    if (size > qsizetype(sizeof plain))
        return std::nullopt;
    for (qsizetype i = 0; i < size; ++i) {
        const auto c = static_cast<char16_t>(static_cast<std::make_unsigned_t<Char>>(text[i]));
        if (!((c >= u'0' && c <= u'9') || c == u'.' || c == u'+' || c == u'-' || c == u'e' || c == u'E'))
            return std::nullopt;
        plain[i] = static_cast<char>(c);
    }
    const char* first = plain;
    const char* last = plain + size;
    if (first != last && *first == '+' && ++first != last && (*first == '+' || *first == '-'))
        return false; // from_chars takes no '+', so "+-1" must not become "-1"
    double read = 0.0;
    const auto [end, ec] = std::from_chars(first, last, read);
    if (ec != std::errc() || end != last || !std::isfinite(read))
        return false;
    value = read;
    return true;
}

// One coordinate: the whole text but its surrounding blanks is a number, as QString::toDouble
// reads it. "nan" and "inf" parse, but no coordinate in a file can be one.
bool ReadCoordinate(QStringView text, double& value) {
    text = text.trimmed();
    // Qt's reading is exact but slow: a plain text is read by from_chars.
    if (const auto plain = ReadPlainCoordinate(text.utf16(), text.size(), value))
        return *plain;
    bool ok = false;
    value = text.toDouble(&ok);
    return ok && std::isfinite(value);
}

bool ReadCoordinate(QLatin1StringView text, double& value) {
    text = text.trimmed();
    if (const auto plain = ReadPlainCoordinate(text.data(), text.size(), value))
        return *plain;
    return ReadCoordinate(QStringView(QString(text)), value);
}

template <class Items> bool ReadThree(const Items& items, qsizetype count, int start, Vector& v) {
    if (start < 0 || start + 3 > count)
        return false;
    double values[3];
    for (int i = 0; i < 3; ++i)
        if (!ReadCoordinate(items[start + i], values[i]))
            return false;
    v = Vector(values[0], values[1], values[2]);
    return true;
}
} // namespace

bool Vector::SetFromStrings(const QStringList& items, int start) {
    return ReadThree(items, items.size(), start, *this);
}

bool Vector::SetFromStrings(std::span<const QStringView> items, int start) {
    return ReadThree(items, static_cast<qsizetype>(items.size()), start, *this);
}

bool Vector::SetFromStrings(std::span<const QLatin1StringView> items, int start) {
    return ReadThree(items, static_cast<qsizetype>(items.size()), start, *this);
}
