/*
 * Keeps the focused perk in the middle of the list by working with assigned places instead of the
 * buttons' real rectangles. ScrollToFocused takes the centre of the focused place and clamps the
 * offset to the range that GetContentBounds allows.
 */
#include "Game/Hud/Menus/AbilityMenuScrollArea.h"

#include <algorithm>

#include "Game/Hud/Menus/AbilityButton.h"

namespace qrn {

AbilityMenuScrollArea::AbilityMenuScrollArea(MenuComponents* components_, MenuItem* parent_,
                                             const MenuItemDescription& description, const SpriteRef& sprite_)
    : ScrollArea(components_, parent_, description, sprite_)
{}

fpRect AbilityMenuScrollArea::AssignedRect(const MenuItem& child)
{
    if (const auto* button = dynamic_cast<const AbilityButton*>(&child))
        return button->assignedRect;
    return child.layoutRect;
}

fpRect AbilityMenuScrollArea::GetContentBounds() const
{
    bool any = false;
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    for (const std::shared_ptr<MenuItem>& child : children) {
        if (child->hidden)
            continue;
        const fpRect r = AssignedRect(*child);
        // The first visible child sets the bounds outright; starting from 0 would wrongly pull the
        // list's origin into the union.
        left = any ? std::min(left, r.x) : r.x;
        top = any ? std::min(top, r.y) : r.y;
        right = any ? std::max(right, r.x + r.width) : r.x + r.width;
        bottom = any ? std::max(bottom, r.y + r.height) : r.y + r.height;
        any = true;
    }
    return any ? fpRect(left, top, right - left, bottom - top) : fpRect();
}

void AbilityMenuScrollArea::ScrollToFocused()
{
    wantedOffset.x = 0.0f;
    shownOffset.x = 0.0f;
    scrollVelocity.x = 0.0f;
    // A drag by the player goes before centring, but the sideways offset has been reset by then.
    if (dragActive || children.empty())
        return;
    const std::shared_ptr<MenuItem> focused = navigator->GetFocused();
    if (focused == nullptr)
        return;
    const fpRect place = AssignedRect(*focused);
    const float listHeight = screenRect.height;
    const float wanted = place.y + place.height * 0.5f - AssignedRect(*children.front()).y - listHeight * 0.5f;
    const fpRect content = GetContentBounds();
    const float lowest = std::min(content.y, 0.0f);
    const float highest = lowest + std::max(0.0f, content.height - listHeight);
    // In a list 500 high with buttons of 100, the first gives 50 - 250 = -200 and is held at 0,
    // while the fourth gives 350 - 250 = 100 and sits in the middle.
    wantedOffset.y = std::clamp(wanted, lowest, highest);
}

} // namespace qrn
