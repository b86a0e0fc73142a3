/*
 * Looks up its text child once at construction and maps a level to a stopped sprite frame.
 */
#include "Game/Hud/Menus/DifficultyBar.h"

#include <algorithm>

#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Framework/Code/Common/UI/Label.h"

namespace qrn {

DifficultyBar::DifficultyBar(MenuComponents* components_, MenuItem* parent_, const MenuItemDescription& description_,
                             const SpriteRef& sprite_)
    : MenuItem(components_, parent_, description_, sprite_, kMenuItemNeverFocus)
{
    description = dynamic_cast<Label*>(FindChild(kDescription));
}

DifficultyBar::~DifficultyBar() = default;

void DifficultyBar::ShowLevel(int32_t level)
{
    // Negative levels become 0 before the unsigned cast; -1 would otherwise turn into 4294967295.
    if (sprite)
        sprite.sprite->GotoAndStop(static_cast<uint32_t>(std::max(level, 0)));
}

} // namespace qrn
