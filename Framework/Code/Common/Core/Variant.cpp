/*
 * Converts a Variant between its alternatives, mostly by writing the held value as text and
 * extracting the wanted type from it. WriteText and the stream operators define the text forms.
 * ConvertThroughText serves the lenient conversions, while ParseStrict lets SetFromText and
 * EqualsText accept a vector form only as a whole. ToBool and ToFloat read the held value
 * directly. Archives carry the text form, so the held alternative is not preserved.
 */
#include "Framework/Code/Common/Core/Variant.h"

#include "Framework/Code/Common/Core/Archive.h"

#include <boost/lexical_cast/try_lexical_convert.hpp>

#include <cstdlib>
#include <cstring>
#include <istream>
#include <ostream>
#include <sstream>

namespace qrn {

namespace {

// A component is only stored when its extraction succeeded, so a failed one stays 0.
template <class T>
void ReadComponent(std::istream& in, T& out)
{
    T v{};
    // A failed numeric extraction still writes to v, 0 or the nearest limit when out of range.
    // Going through v keeps that from out, so "99999999999" read as a 32-bit int leaves 0.
    if (in >> v)
        out = v;
}

// First value, then per further value: any one character, optional blanks, the value.
std::istream& ReadSeparated(std::istream& in, float* values, int count, bool skipBlanks)
{
    ReadComponent(in, values[0]);
    for (int i = 1; i < count && in; ++i) {
        // Takes whatever character separates the values. At the end of the text it sets the fail
        // state, so "5" read as two values gives 5 and 0 on a failed stream.
        in.get();
        if (!in)
            break;
        if (skipBlanks)
            in >> std::ws;
        ReadComponent(in, values[i]);
    }
    return in;
}

template <class T, int N>
std::istream& ReadFloats(std::istream& in, T& out, bool skipBlanks)
{
    float v[N] = {};
    ReadSeparated(in, v, N, skipBlanks);
    static_assert(sizeof(T) == sizeof(v));
    // Copied even after a failure, with 0 for components not read. The floats land in memory
    // order, so T must declare its members in the order of the text form.
    std::memcpy(static_cast<void*>(&out), v, sizeof(v));
    return in;
}

void WriteText(std::ostream& out, const Variant::Value& value)
{
    std::visit(
        [&out](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, const char*>)
                out << (v != nullptr ? v : "");
            else
                out << v;
        },
        value);
}

// Steps of the conversion through text: the held value itself when it is a T,
// otherwise T extracted from the value's written text.
template <class T>
bool ConvertThroughText(const Variant::Value& value, T& out)
{
    out = T{};
    if (const T* same = std::get_if<T>(&value)) {
        out = *same;
        return true;
    }
    std::stringstream stream;
    WriteText(stream, value);
    if constexpr (std::is_arithmetic_v<T> || std::is_same_v<T, std::string>)
        ReadComponent(stream, out);
    else
        stream >> out; // keeps the components read before a failure
    // Reaching the end is no failure and leftover text is not checked: "12abc" converts to the int
    // 12.
    return !stream.fail() && !stream.bad();
}

// Strict parse of the vector forms: no leading blanks, nothing after the last value.
template <class T>
bool ParseStrict(const std::string& text, T& out)
{
    std::istringstream stream(text);
    stream >> std::noskipws;
    // Parsed aside so a failure leaves out unchanged. "1; 2" passes as fpVector2, since the blank
    // skip after a separator is explicit, while " 1;2" and "1;2;3" fail.
    T parsed{};
    stream >> parsed;
    if (stream.fail() || stream.peek() != std::char_traits<char>::eof())
        return false;
    out = parsed;
    return true;
}

// Only the first character counts: "10" and "true" give true, "0.5" gives false. For other text
// value stays as it was.
bool FirstCharIsBool(const std::string& s, bool& value)
{
    if (s.empty())
        return false;
    switch (s[0]) {
    case '0':
    case 'F':
    case 'f':
        value = false;
        return true;
    case '1':
    case 'T':
    case 't':
        value = true;
        return true;
    default:
        return false;
    }
}

} // namespace

std::ostream& operator<<(std::ostream& out, const fpVector2& v)
{
    return out << v.x << ';' << v.y;
}

std::ostream& operator<<(std::ostream& out, const fpVector3& v)
{
    return out << v.x << ';' << v.y << ';' << v.z;
}

std::ostream& operator<<(std::ostream& out, const fpRect& r)
{
    return out << r.x << ';' << r.y << ';' << r.width << ';' << r.height;
}

std::ostream& operator<<(std::ostream& out, const Color4& c)
{
    return out << c.r << ';' << c.g << ';' << c.b << ';' << c.a;
}

std::istream& operator>>(std::istream& in, fpVector2& v)
{
    return ReadFloats<fpVector2, 2>(in, v, true);
}

std::istream& operator>>(std::istream& in, fpVector3& v)
{
    return ReadFloats<fpVector3, 3>(in, v, true);
}

std::istream& operator>>(std::istream& in, fpRect& r)
{
    return ReadFloats<fpRect, 4>(in, r, false);
}

std::istream& operator>>(std::istream& in, Color3& c)
{
    return ReadFloats<Color3, 3>(in, c, true);
}

std::istream& operator>>(std::istream& in, Color4& c)
{
    return ReadFloats<Color4, 4>(in, c, true);
}

Variant Variant::FromTextPointer(const char* text)
{
    Variant v;
    v.m_set = true;
    // Selects the const char* alternative; the constructor taking const char* would copy into a
    // string instead.
    v.m_value = text;
    return v;
}

bool Variant::ToBool() const
{
    if (const int* i = std::get_if<int>(&m_value))
        return *i != 0;
    // Stays the answer for the remaining alternatives, so a float 1 is false too.
    bool value = false;
    if (const std::string* s = std::get_if<std::string>(&m_value))
        FirstCharIsBool(*s, value);
    return value;
}

bool Variant::CanConvertToBool() const
{
    if (!m_set)
        return false;
    if (std::holds_alternative<int>(m_value))
        return true;
    bool value;
    const std::string* s = std::get_if<std::string>(&m_value);
    return s != nullptr && FirstCharIsBool(*s, value);
}

int Variant::ToInt() const
{
    int out;
    // The result can be ignored because out is reset first: a failed conversion returns 0.
    ConvertThroughText(m_value, out);
    return out;
}

bool Variant::CanConvertToInt() const
{
    int out;
    return m_set && ConvertThroughText(m_value, out);
}

float Variant::ToFloat() const
{
    // Numeric, not through text: the vector forms give 0 here.
    if (const int* i = std::get_if<int>(&m_value))
        return static_cast<float>(*i);
    if (const float* f = std::get_if<float>(&m_value))
        return *f;
    if (const std::string* s = std::get_if<std::string>(&m_value))
        return static_cast<float>(std::atof(s->c_str()));
    return 0.0f;
}

bool Variant::CanConvertToFloat() const
{
    float out;
    return m_set && ConvertThroughText(m_value, out);
}

std::string Variant::ToString() const
{
    std::string out;
    ConvertThroughText(m_value, out);
    return out;
}

bool Variant::CanConvertToString() const
{
    std::string out;
    return m_set && ConvertThroughText(m_value, out);
}

fpVector2 Variant::ToVector2() const
{
    fpVector2 out;
    // A partial read is kept: an int 5 gives 5 and 0, although CanConvertToVector2 is false for
    // it.
    ConvertThroughText(m_value, out);
    return out;
}

bool Variant::CanConvertToVector2() const
{
    fpVector2 out;
    return m_set && ConvertThroughText(m_value, out);
}

Color4 Variant::ToColor4() const
{
    Color4 out;
    ConvertThroughText(m_value, out);
    return out;
}

bool Variant::SetFromText(const std::string& text)
{
    // The held alternative picks the parser and stays the same, as does the set flag; a default
    // Variant holds int 0 and so parses an int. try_lexical_convert needs the whole text: "12abc"
    // is refused here, though ToInt reads 12 from it.
    switch (m_value.index()) {
    case IntIndex: {
        int v;
        if (!boost::conversion::try_lexical_convert(text, v))
            return false;
        m_value = v;
        return true;
    }
    // The pointed-to text is not owned, so there is nowhere to keep new characters.
    case TextPointerIndex:
        return false;
    case FloatIndex: {
        float v;
        if (!boost::conversion::try_lexical_convert(text, v))
            return false;
        m_value = v;
        return true;
    }
    case StringIndex:
        m_value = text;
        return true;
    case Vector2Index:
        return ParseStrict(text, std::get<fpVector2>(m_value));
    case Vector3Index:
        return ParseStrict(text, std::get<fpVector3>(m_value));
    case RectIndex:
        return ParseStrict(text, std::get<fpRect>(m_value));
    case Color4Index:
        return ParseStrict(text, std::get<Color4>(m_value));
    }
    return false;
}

bool Variant::EqualsText(const std::string& text) const
{
    switch (m_value.index()) {
    case IntIndex:
        return std::atoi(text.c_str()) == std::get<int>(m_value);
    case TextPointerIndex:
        return false;
    case FloatIndex: {
        float v;
        return boost::conversion::try_lexical_convert(text, v) && v == std::get<float>(m_value);
    }
    case StringIndex:
        return text == std::get<std::string>(m_value);
    case Vector2Index: {
        fpVector2 v;
        return ParseStrict(text, v) && v == std::get<fpVector2>(m_value);
    }
    case Vector3Index: {
        fpVector3 v;
        return ParseStrict(text, v) && v == std::get<fpVector3>(m_value);
    }
    case RectIndex: {
        fpRect v;
        return ParseStrict(text, v) && v == std::get<fpRect>(m_value);
    }
    case Color4Index: {
        Color4 v;
        return ParseStrict(text, v) && v == std::get<Color4>(m_value);
    }
    }
    return false;
}

void Variant::Write(OutputArchive& archive) const
{
    // Read takes the fields back in this order: version, flag, then the text only when the flag is
    // set. Floats are written with the stream's default six significant digits, so 0.1234567 is
    // stored as 0.123457.
    archive.WriteVarUInt(0);
    archive.WriteByte(m_set ? 1 : 0);
    if (m_set)
        archive.WriteString(ToString());
}

void Variant::Read(InputArchive& archive)
{
    std::uint32_t version = 0;
    archive.ReadVersion(version);
    m_set = archive.ReadBool();
    // An int 5 returns as the string "5": ToInt still gives 5, but operator== with the written
    // Variant is false because the alternatives differ.
    if (m_set)
        m_value = archive.ReadString();
}

} // namespace qrn
