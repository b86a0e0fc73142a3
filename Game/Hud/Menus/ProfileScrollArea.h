#pragma once
// The scrolling list of the profile and difficulty menus ("profilescrollarea"): a plain scroll
// area that can jump straight to one of its children.
#include <cstdint>

#include "Framework/Code/Common/UI/ScrollArea.h"

namespace qrn {

class ProfileScrollArea : public ScrollArea
{
public:
    ProfileScrollArea(MenuComponents* components, MenuItem* parent, const MenuItemDescription& description,
                      const SpriteRef& sprite);
    ~ProfileScrollArea() override;

    // Focuses the child at that index and shows it at once, without gliding; nothing for an index
    // outside the children.
    void FocusIndex(int32_t index);
};

} // namespace qrn
