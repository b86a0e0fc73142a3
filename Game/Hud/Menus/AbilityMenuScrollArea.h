#pragma once
// The ability list ("abilitymenuscrollarea"): it scrolls only vertically and keeps the focused
// perk in the middle of the list, within the bounds of where the buttons were placed.
#include "Framework/Code/Common/UI/ScrollArea.h"

namespace qrn {

class AbilityMenuScrollArea : public ScrollArea
{
public:
    AbilityMenuScrollArea(MenuComponents* components, MenuItem* parent, const MenuItemDescription& description,
                          const SpriteRef& sprite);

    void ScrollToFocused() override;
    // The union of the visible children's assigned places (a button's assigned rectangle, another
    // child's layout rectangle), in the list's own coordinates; empty without visible children.
    fpRect GetContentBounds() const;
    // The child's assigned place in the list's own coordinates.
    static fpRect AssignedRect(const MenuItem& child);
};

} // namespace qrn
