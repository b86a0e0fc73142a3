/*
 * Turns text into integers, floats, vectors, rectangles and colours by moving a cursor over it.
 * The number readers skip leading white space once, then use ParseDigits or ParseDouble, which
 * leave the cursor on the first character they did not use. Lists alternate a number with
 * SkipNumberSeparator. The text must end in a zero character: it stops each loop, and nothing
 * steps past it.
 */
#include "Framework/Code/Common/Core/Parse.h"

namespace qrn {

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

void SkipSpace(const char*& cursor)
{
    while (IsParseSpace(*cursor))
        ++cursor;
}

// Past this many leading zeros a fraction is below the smallest double.
constexpr std::uint32_t kMaxFractionScale = 400;

// 10^n by repeated squaring.
double PowerOfTen(std::uint32_t n)
{
    // For n = 5, binary 101, result takes 10, power grows through 100 to 10^4, and the last bit
    // makes 10 * 10^4 = 10^5. An n beyond the double range gives infinity.
    double result = 1.0;
    double power = 10.0;
    while (n != 0) {
        if (n & 1)
            result *= power;
        power *= power;
        n >>= 1;
    }
    return result;
}

std::int32_t ParseSignedDigits(const char*& cursor)
{
    if (*cursor == '+')
        ++cursor;
    bool negative = false;
    if (*cursor == '-') {
        negative = true;
        ++cursor;
    }
    const std::uint32_t v = static_cast<std::uint32_t>(ParseDigits(cursor));
    // Negating in unsigned arithmetic keeps -2147483648 exact, where negating the int would
    // overflow.
    return static_cast<std::int32_t>(negative ? 0u - v : v);
}

template <std::size_t N>
void ParseFloats(const char* text, float (&out)[N])
{
    SkipSpace(text);
    // A short text fills the rest with 0, as the cursor stays on the terminator: "1,2" read for
    // three numbers gives 1, 2, 0.
    for (std::size_t i = 0; i < N; ++i) {
        if (i != 0)
            SkipNumberSeparator(text);
        out[i] = static_cast<float>(ParseDouble(text));
    }
}

template <std::size_t N>
void ParseInts(const char* text, std::int32_t (&out)[N])
{
    SkipSpace(text);
    for (std::size_t i = 0; i < N; ++i) {
        if (i != 0)
            SkipNumberSeparator(text);
        out[i] = ParseSignedDigits(text);
    }
}

} // namespace

int ParseDigits(const char*& cursor)
{
    std::uint32_t value = 0;
    while (IsDigit(*cursor)) {
        // Unsigned, so that long runs wrap with a defined result: "4294967297" gives 1.
        value = value * 10u + static_cast<std::uint32_t>(*cursor - '0');
        ++cursor;
    }
    return static_cast<int>(value);
}

// Takes whole part, fraction and exponent in turn and the sign last: "-2.05e1" gives 2, then 2 + 5
// / 100 = 2.05, then 20.5, then -20.5.
double ParseDouble(const char*& cursor)
{
    if (*cursor == '+')
        ++cursor;
    bool negative = false;
    if (*cursor == '-') {
        negative = true;
        ++cursor;
    }
    // The cast undoes the int return type, so whole parts from 2147483648 to 4294967295 stay
    // positive.
    double value = static_cast<std::uint32_t>(ParseDigits(cursor));
    if (*cursor == '.') {
        ++cursor;
        // Gathered in double: a 32-bit integer overflows after nine digits.
        // Significant digits past the 18th no longer change a double and are
        // only consumed; leading zeros use none of that budget but still
        // count for the power of ten.
        double fraction = 0.0;
        std::uint32_t scale = 0;
        std::uint32_t significant = 0;
        for (; IsDigit(*cursor); ++cursor) {
            if (significant == 0 && *cursor == '0') {
                if (scale < kMaxFractionScale)
                    ++scale;
            } else if (significant < 18) {
                fraction = fraction * 10.0 + (*cursor - '0');
                ++significant;
                ++scale;
            }
        }
        if (fraction != 0.0)
            value += fraction / PowerOfTen(scale);
    }
    if (*cursor == 'e' || *cursor == 'E') {
        // An exponent without digits counts as 0 and leaves the value unchanged, though the letter
        // is consumed.
        ++cursor;
        if (*cursor == '+')
            ++cursor;
        bool negativeExponent = false;
        if (*cursor == '-') {
            negativeExponent = true;
            ++cursor;
        }
        const std::uint32_t exponent = static_cast<std::uint32_t>(ParseDigits(cursor));
        if (negativeExponent)
            value /= PowerOfTen(exponent);
        else
            value *= PowerOfTen(exponent);
    }
    return negative ? -value : value;
}

void SkipNumberSeparator(const char*& cursor)
{
    SkipSpace(cursor);
    const char c = *cursor;
    // A sign, point or digit may begin the next number and the terminator must not be crossed, so
    // these stay: "5-3" reads as 5 and -3.
    if (c != 0 && c != '+' && c != '-' && c != '.' && !IsDigit(c))
        ++cursor;
    SkipSpace(cursor);
}

int ParseInt(const char* text)
{
    SkipSpace(text);
    if (*text == '+')
        ++text;
    if (*text == '-') {
        ++text;
        return static_cast<int>(0u - static_cast<std::uint32_t>(ParseDigits(text)));
    }
    return ParseDigits(text);
}

float ParseFloat(const char* text)
{
    SkipSpace(text);
    return static_cast<float>(ParseDouble(text));
}

bool ParseBool(const char* text)
{
    SkipSpace(text);
    return *text == '1' || *text == 'T' || *text == 't';
}

fpVector2 ParseVector2(const char* text)
{
    float v[2] = {};
    ParseFloats(text, v);
    return {v[0], v[1]};
}

fpVector3 ParseVector3(const char* text)
{
    float v[3] = {};
    ParseFloats(text, v);
    return {v[0], v[1], v[2]};
}

iVector2 ParseIVector2(const char* text)
{
    std::int32_t v[2] = {};
    ParseInts(text, v);
    return {v[0], v[1]};
}

Color4 ParseFloat4(const char* text)
{
    float v[4] = {};
    ParseFloats(text, v);
    return {v[0], v[1], v[2], v[3]};
}

fpRect ParseRect(const char* text)
{
    float v[4] = {};
    ParseFloats(text, v);
    return {v[0], v[1], v[2], v[3]};
}

std::array<std::int32_t, 4> ParseInt4(const char* text)
{
    std::int32_t v[4] = {};
    ParseInts(text, v);
    return {v[0], v[1], v[2], v[3]};
}

PackedColor ParseColorBytes(const char* text)
{
    // Missing numbers are 0, alpha included, and the casts below wrap: 256 becomes 0 and -1
    // becomes 255.
    const auto v = ParseInt4(text);
    return PackedColor(std::uint8_t(v[0]), std::uint8_t(v[1]), std::uint8_t(v[2]), std::uint8_t(v[3]));
}

} // namespace qrn
