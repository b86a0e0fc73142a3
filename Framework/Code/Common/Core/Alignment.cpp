/*
 * Turns alignment words into anchors and anchors into the top-left position of a box.
 */
#include "Framework/Code/Common/Core/Alignment.h"

namespace qrn {

Alignment ParseAlignment(const std::string& text)
{
    return ParseWord<Alignment>(text);
}

fpVector2 AlignInRect(const fpRect& rect, const fpVector2& box, Alignment alignment)
{
    const float left = rect.x;
    // With x 10, width 100 and a box 40 wide, centre is 40 and right is 70. A box wider than the
    // rectangle sticks out equally on both sides.
    const float centre = rect.x + (rect.width - box.x) * 0.5f;
    const float right = rect.x + rect.width - box.x;
    const float top = rect.y;
    const float middle = rect.y + (rect.height - box.y) * 0.5f;
    const float bottom = rect.y + rect.height - box.y;
    switch (alignment) {
    case Alignment::Centre:
        return {centre, middle};
    case Alignment::N:
        return {centre, top};
    case Alignment::NE:
        return {right, top};
    case Alignment::E:
        return {right, middle};
    case Alignment::SE:
        return {right, bottom};
    case Alignment::S:
        return {centre, bottom};
    case Alignment::SW:
        return {left, bottom};
    case Alignment::W:
        return {left, middle};
    case Alignment::NW:
        return {left, top};
    }
    // Reached only by a value outside the nine enumerators.
    return {0.0f, 0.0f};
}

} // namespace qrn
