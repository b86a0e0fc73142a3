#pragma once
// Float colours and the packed 32-bit colour (red in the lowest byte).

#include <cstdint>

namespace qrn {

struct PackedColor
{
    std::uint32_t value = 0;

    constexpr PackedColor() = default;
    constexpr explicit PackedColor(std::uint32_t v) : value(v) {}
    constexpr PackedColor(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a)
        : value(std::uint32_t(r) | std::uint32_t(g) << 8 | std::uint32_t(b) << 16 | std::uint32_t(a) << 24)
    {}

    static const PackedColor& White();
    static const PackedColor& Black();
    static const PackedColor& Red();
    static const PackedColor& Green();
    static const PackedColor& Yellow();
    static const PackedColor& Transparent();

    constexpr std::uint8_t r() const { return std::uint8_t(value); }
    constexpr std::uint8_t g() const { return std::uint8_t(value >> 8); }
    constexpr std::uint8_t b() const { return std::uint8_t(value >> 16); }
    constexpr std::uint8_t a() const { return std::uint8_t(value >> 24); }
    // Byte i: 0 red .. 3 alpha.
    constexpr std::uint8_t Channel(int i) const { return std::uint8_t(value >> (8 * i)); }

    // Per channel a * b / 255, rounded down.
    static PackedColor Modulate(PackedColor a, PackedColor b);
    // d = f * 255 clamped and truncated; per channel (from * (255 - d) + to * d) / 255.
    static PackedColor Lerp(PackedColor from, PackedColor to, float f);

    bool operator==(const PackedColor& o) const { return value == o.value; }
    bool operator!=(const PackedColor& o) const { return value != o.value; }
};

struct Color3
{
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    bool operator==(const Color3& o) const { return r == o.r && g == o.g && b == o.b; }
};

struct Color4
{
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    constexpr Color4() = default;
    constexpr Color4(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}

    static const Color4& Black();
    static const Color4& White();
    static const Color4& Red();
    static const Color4& Transparent();

    // Each component * 255, clamped to 0..255 and truncated.
    PackedColor ToRGBA8() const;
    // Red, green and blue multiplied by alpha first.
    PackedColor ToPremultipliedRGBA8() const;

    Color4 operator*(const Color4& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    bool operator==(const Color4& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Color4& o) const { return !(*this == o); }
};

} // namespace qrn
