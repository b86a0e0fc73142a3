#pragma once
// Lenient text parsers: they never fail, read what they can, stop at the first
// character they do not understand and leave zero where nothing was read.

#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Core/Geometry.h"

#include <array>
#include <cstdint>

namespace qrn {

// C-locale white space: space, \t, \n, \v, \f, \r.
inline bool IsParseSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The run of decimal digits at the cursor (wrapping modulo 2^32); advances past it.
int ParseDigits(const char*& cursor);
// One decimal number at the cursor, without skipping leading white space.
double ParseDouble(const char*& cursor);
// Any one character, or white space alone, separates two numbers.
void SkipNumberSeparator(const char*& cursor);

int ParseInt(const char* text);
// Leading white space skipped, then one decimal number, narrowed to float.
float ParseFloat(const char* text);
// True when the first non-blank character is '1', 'T' or 't'.
bool ParseBool(const char* text);
fpVector2 ParseVector2(const char* text);
fpVector3 ParseVector3(const char* text);
iVector2 ParseIVector2(const char* text);
Color4 ParseFloat4(const char* text);
// x, y, width, height.
fpRect ParseRect(const char* text);
std::array<std::int32_t, 4> ParseInt4(const char* text);
// Red, green, blue, alpha in text order, each kept to its low 8 bits.
PackedColor ParseColorBytes(const char* text);

} // namespace qrn
