#pragma once
// Anchors of a box inside a rectangle, in y-down screen coordinates (n is the top edge).

#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Core/Vocabulary.h"

#include <cstdint>
#include <string>

namespace qrn {

#define QRN_ALIGNMENT_WORDS(X)                                                                                         \
    X(Centre, 0, nullptr)                                                                                              \
    X(N, 1, "n")                                                                                                       \
    X(NE, 2, "ne")                                                                                                     \
    X(E, 3, "e")                                                                                                       \
    X(SE, 4, "se")                                                                                                     \
    X(S, 5, "s")                                                                                                       \
    X(SW, 6, "sw")                                                                                                     \
    X(W, 7, "w")                                                                                                       \
    X(NW, 8, "nw")
QRN_VOCABULARY(Alignment, std::int32_t, QRN_ALIGNMENT_WORDS)

// Exact and case-sensitive words; anything else is Centre.
Alignment ParseAlignment(const std::string& text);
// Top-left position of a box of the given size; (0, 0) for an unknown anchor.
fpVector2 AlignInRect(const fpRect& rect, const fpVector2& boxSize, Alignment alignment);

} // namespace qrn
