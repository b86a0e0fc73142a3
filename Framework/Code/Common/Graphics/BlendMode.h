#pragma once

#include <cstdint>

namespace qrn {

// How a batch blends what it draws; the batches store the number. Content files name the
// modes "opaque", "alpha", "additive", "additive_premultiplied", "subtractive",
// "non_premultiplied", "premultiplied", "multiplicative", "multiplicativex2", "max" and
// "max_alpha", in this order.
enum class BlendMode : int32_t
{
    Opaque = 0,
    Alpha = 1,
    Additive = 2,
    AdditivePremultiplied = 3,
    Subtractive = 4,
    NonPremultiplied = 5,
    Premultiplied = 6,
    Multiplicative = 7,
    MultiplicativeX2 = 8,
    Max = 9,
    MaxAlpha = 10,
};

// The number a batch stores.
constexpr int32_t BlendCode(BlendMode mode)
{
    return static_cast<int32_t>(mode);
}

// Sets the GL blend state of a mode number: first colour mask all on, blending on, the add
// equation; then the mode's function (a number not listed keeps the function set before).
void ApplyBlendMode(int32_t mode);

} // namespace qrn
