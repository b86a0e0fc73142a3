/*
 * Converts float colours to packed bytes and multiplies or blends packed colours in integer
 * arithmetic. The float conversions and the blend factor of Lerp go through ToByte, so they share
 * one clamping and truncating rule.
 */
#include "Framework/Code/Common/Core/Color.h"

#include <algorithm>

namespace qrn {

namespace {

std::uint8_t ToByte(float v)
{
    // NaN lands on 0 like a value below the range.
    const float c = std::clamp(v * 255.0f, 0.0f, 255.0f);
    // std::clamp passes NaN through and this comparison then fails, which keeps NaN from the cast,
    // where it would be undefined. Other values truncate: 0.5 gives 127.5 and then 127.
    return c >= 0.0f ? static_cast<std::uint8_t>(c) : 0;
}

} // namespace

// Built on the first call, so initialisers of other statics can use it. The literals here read
// alpha, blue, green, red from the high byte down.
const PackedColor& PackedColor::White()
{
    static const PackedColor c(0xFFFFFFFFu);
    return c;
}

const PackedColor& PackedColor::Black()
{
    static const PackedColor c(0xFF000000u);
    return c;
}

const PackedColor& PackedColor::Red()
{
    static const PackedColor c(0xFF0000FFu);
    return c;
}

const PackedColor& PackedColor::Green()
{
    static const PackedColor c(0xFF00FF00u);
    return c;
}

const PackedColor& PackedColor::Yellow()
{
    static const PackedColor c(0xFF00FFFFu);
    return c;
}

const PackedColor& PackedColor::Transparent()
{
    static const PackedColor c(0x00000000u);
    return c;
}

PackedColor PackedColor::Modulate(PackedColor a, PackedColor b)
{
    std::uint32_t out = 0;
    // A factor of 255 leaves the other channel unchanged; 128 with 128 gives 16384 / 255 = 64.
    for (int i = 0; i < 4; ++i)
        out |= (std::uint32_t(a.Channel(i)) * b.Channel(i) / 255) << (8 * i);
    return PackedColor(out);
}

PackedColor PackedColor::Lerp(PackedColor from, PackedColor to, float f)
{
    // Each channel in its own 16-bit lane of one word: a blend of two bytes stays below 65536,
    // and (x + 1 + (x >> 8)) >> 8 is x / 255 exactly there, so all four lanes divide at once.
    const auto spread = [](std::uint32_t c) {
        // Turns 0xAABBGGRR into 0x00AA00BB00GG00RR, one byte per lane.
        std::uint64_t x = c;
        x = (x | (x << 16)) & 0x0000FFFF0000FFFFull;
        return (x | (x << 8)) & 0x00FF00FF00FF00FFull;
    };
    constexpr std::uint64_t kLaneBytes = 0x00FF00FF00FF00FFull;
    constexpr std::uint64_t kLaneOnes = 0x0001000100010001ull;
    const std::uint64_t d = ToByte(f);
    // The weights add up to 255, so a lane reaches at most 65025 and cannot carry into its
    // neighbour. From 0 to 200 with d = 127 gives 25400, and the next step makes that 99.
    const std::uint64_t blend = spread(from.value) * (255 - d) + spread(to.value) * d;
    std::uint64_t q = ((blend + kLaneOnes + ((blend >> 8) & kLaneBytes)) >> 8) & kLaneBytes;
    // Undoes the spreading: the lanes close up into pairs, then into one 32-bit word.
    q = (q | (q >> 8)) & 0x0000FFFF0000FFFFull;
    return PackedColor(static_cast<std::uint32_t>(q | (q >> 16)));
}

const Color4& Color4::Black()
{
    static const Color4 c(0.0f, 0.0f, 0.0f, 1.0f);
    return c;
}

const Color4& Color4::White()
{
    static const Color4 c(1.0f, 1.0f, 1.0f, 1.0f);
    return c;
}

const Color4& Color4::Red()
{
    static const Color4 c(1.0f, 0.0f, 0.0f, 1.0f);
    return c;
}

const Color4& Color4::Transparent()
{
    static const Color4 c(0.0f, 0.0f, 0.0f, 0.0f);
    return c;
}

PackedColor Color4::ToRGBA8() const
{
    return PackedColor(ToByte(r), ToByte(g), ToByte(b), ToByte(a));
}

PackedColor Color4::ToPremultipliedRGBA8() const
{
    // Alpha is applied before the clamp, so red 2.0 at alpha 0.5 still gives 255.
    return PackedColor(ToByte(r * a), ToByte(g * a), ToByte(b * a), ToByte(a));
}

} // namespace qrn
