/*
 * Maps text to a corner, catching null before ParseWord sees it.
 */
#include "Game/Definitions/Base/AnchorCorner.h"

namespace qrn {

AnchorCorner ParseAnchorCorner(const char* text)
{
    return text == nullptr ? AnchorCorner::BottomRight : ParseWord<AnchorCorner>(text);
}

} // namespace qrn
