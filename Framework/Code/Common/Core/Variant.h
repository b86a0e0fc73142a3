#pragma once
// The engine's one dynamically typed value. Conversions mostly go through the
// alternatives' ";"-separated text forms.

#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Core/Geometry.h"

#include <cstddef>
#include <iosfwd>
#include <string>
#include <variant>

namespace qrn {

class OutputArchive;
class InputArchive;

// Text forms: written "x;y", read as x, any one character, optional blanks, y.
// The rectangle reads without the explicit blank skip after its separators.
std::ostream& operator<<(std::ostream& out, const fpVector2& v);
std::ostream& operator<<(std::ostream& out, const fpVector3& v);
std::ostream& operator<<(std::ostream& out, const fpRect& r);
std::ostream& operator<<(std::ostream& out, const Color4& c);
std::istream& operator>>(std::istream& in, fpVector2& v);
std::istream& operator>>(std::istream& in, fpVector3& v);
std::istream& operator>>(std::istream& in, fpRect& r);
std::istream& operator>>(std::istream& in, Color3& c);
std::istream& operator>>(std::istream& in, Color4& c);

class Variant
{
public:
    // Index order is part of the behaviour: int, text pointer, float, owned
    // string, fpVector2, fpVector3, fpRect, Color4.
    using Value = std::variant<int, const char*, float, std::string, fpVector2, fpVector3, fpRect, Color4>;
    enum Index : std::size_t
    {
        IntIndex,
        TextPointerIndex,
        FloatIndex,
        StringIndex,
        Vector2Index,
        Vector3Index,
        RectIndex,
        Color4Index
    };

    // Not set, holding the int 0.
    Variant() = default;
    Variant(int v) : m_set(true), m_value(v) {}
    Variant(float v) : m_set(true), m_value(v) {}
    Variant(const std::string& v) : m_set(true), m_value(v) {}
    Variant(std::string&& v) : m_set(true), m_value(std::move(v)) {}
    // A literal is copied into an owned string, never kept as a pointer.
    Variant(const char* v) : m_set(true), m_value(std::string(v)) {}
    Variant(const fpVector2& v) : m_set(true), m_value(v) {}
    Variant(const fpVector3& v) : m_set(true), m_value(v) {}
    Variant(const fpRect& v) : m_set(true), m_value(v) {}
    Variant(const Color4& v) : m_set(true), m_value(v) {}
    // Holds the pointer itself; the text must outlive the Variant.
    static Variant FromTextPointer(const char* text);

    bool IsSet() const { return m_set; }
    void SetIsSet(bool set) { m_set = set; }
    std::size_t GetIndex() const { return m_value.index(); }
    const Value& GetValue() const { return m_value; }

    // None of these looks at the set flag; the can-convert ones return false
    // when it is clear.
    bool ToBool() const;
    bool CanConvertToBool() const;
    int ToInt() const;
    bool CanConvertToInt() const;
    float ToFloat() const;
    bool CanConvertToFloat() const;
    std::string ToString() const;
    bool CanConvertToString() const;
    fpVector2 ToVector2() const;
    bool CanConvertToVector2() const;
    Color4 ToColor4() const;

    // Strict parse as the held alternative; false leaves the value unchanged.
    bool SetFromText(const std::string& text);
    bool EqualsText(const std::string& text) const;

    // The value is stored as text; it reads back as an owned string.
    void Write(OutputArchive& archive) const;
    void Read(InputArchive& archive);

    bool operator==(const Variant& o) const { return m_set == o.m_set && m_value == o.m_value; }
    bool operator!=(const Variant& o) const { return !(*this == o); }

private:
    bool m_set = false;
    Value m_value{0};
};

} // namespace qrn
