#pragma once
#include <cstdint>

#include "Framework/Code/Common/Core/Vocabulary.h"

namespace qrn {

// Corner of a space-map label.
#define QRN_ANCHOR_CORNER_WORDS(X)                                                                                     \
    X(BottomRight, 0, "BottomRight")                                                                                   \
    X(BottomLeft, 1, "BottomLeft")                                                                                     \
    X(TopRight, 2, "TopRight")                                                                                         \
    X(TopLeft, 3, "TopLeft")
QRN_VOCABULARY(AnchorCorner, int32_t, QRN_ANCHOR_CORNER_WORDS)

// Whole words with case; anything else (and no text) is BottomRight.
AnchorCorner ParseAnchorCorner(const char* text);

} // namespace qrn
