#pragma once

#include <cstdint>

#include "Framework/Code/Common/Core/Vocabulary.h"

namespace qrn {

// How a batch blends what it draws; the batches store the number, content files name the mode.
#define QRN_BLEND_MODE_WORDS(X)                                                                                        \
    X(Opaque, 0, "opaque")                                                                                             \
    X(Alpha, 1, "alpha")                                                                                               \
    X(Additive, 2, "additive")                                                                                         \
    X(AdditivePremultiplied, 3, "additive_premultiplied")                                                              \
    X(Subtractive, 4, "subtractive")                                                                                   \
    X(NonPremultiplied, 5, "non_premultiplied")                                                                        \
    X(Premultiplied, 6, "premultiplied")                                                                               \
    X(Multiplicative, 7, "multiplicative")                                                                             \
    X(MultiplicativeX2, 8, "multiplicativex2")                                                                         \
    X(Max, 9, "max")                                                                                                   \
    X(MaxAlpha, 10, "max_alpha")
QRN_VOCABULARY(BlendMode, int32_t, QRN_BLEND_MODE_WORDS)

// Sets the GL blend state of a mode number: first colour mask all on, blending on, the add
// equation; then the mode's function (a number not listed keeps the function set before).
void ApplyBlendMode(int32_t mode);

} // namespace qrn
