/*
 * Scrolls a grid vertically so that the focused cell stays visible with a margin around it, unless
 * the player is scrolling or dragging by hand.
 */
#include "Game/Hud/Menus/InventoryScrollArea.h"

#include <algorithm>

#include "Framework/Code/Common/UI/FocusNavigator.h"

namespace qrn {

InventoryScrollArea::InventoryScrollArea(MenuComponents* components_, MenuItem* parent_,
                                         const MenuItemDescription& description, const SpriteRef& sprite_)
    : ScrollArea(components_, parent_, description, sprite_)
{
    navigator = std::make_unique<FocusNavigator>(this, navigator->GetFlags() | FocusNavigator::kLineFirstHorizontal |
                                                           FocusNavigator::kLineFirstVertical);
}

InventoryScrollArea::~InventoryScrollArea() = default;

void InventoryScrollArea::ScrollToFocused()
{
    if (manualScroll || dragActive)
        return;
    const std::shared_ptr<MenuItem> focused = navigator->GetFocused();
    if (focused == nullptr)
        return;
    // The cell's top less half a cell, and the row below it, stay inside the area.
    const fpRect& shown = focused->screenRect;
    const float top = shown.y - shown.height * 0.5f;
    // Adding the shown offset gives a position independent of the current scroll. With the area's
    // top at 100, a cell 150 high at 120 and an offset of 300, top is 45 and the wanted offset 345
    // - 100 = 245.
    const float unscrolledTop = top + shownOffset.y;
    const float bottom = screenRect.y + screenRect.height;
    if (top < screenRect.y)
        wantedOffset.y = unscrolledTop - screenRect.y;
    if (top + 2.0f * shown.height > bottom)
        wantedOffset.y = unscrolledTop + 2.0f * shown.height - bottom;
    const ScrollRange range = GetScrollRange();
    // The inner maximum keeps the bounds in order, as std::clamp is undefined when the upper one
    // is smaller.
    wantedOffset.y = std::clamp(wantedOffset.y, range.minimum.y, std::max(range.minimum.y, range.maximum.y));
    wantedOffset.x = 0.0f;
    shownOffset.x = 0.0f;
    scrollVelocity.x = 0.0f;
}

} // namespace qrn
