/*
 * Adds to the plain scroll area a single jump that moves focus and view together and ends a drag
 * in progress.
 */
#include "Game/Hud/Menus/ProfileScrollArea.h"

namespace qrn {

ProfileScrollArea::ProfileScrollArea(MenuComponents* components_, MenuItem* parent_,
                                     const MenuItemDescription& description, const SpriteRef& sprite_)
    : ScrollArea(components_, parent_, description, sprite_)
{}

ProfileScrollArea::~ProfileScrollArea() = default;

void ProfileScrollArea::FocusIndex(int32_t index)
{
    // The sign is tested before the cast, which would turn -1 into a huge index.
    if (index < 0 || static_cast<size_t>(index) >= children.size())
        return;
    navigator->SetFocus(children[static_cast<size_t>(index)]);
    dragActive = false;
    JumpToFocused();
}

} // namespace qrn
