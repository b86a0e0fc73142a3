#pragma once
// The items menu's test boxes in "Menus/game_menus": "menu_items" (1920 x 1080 with an 80-high
// "indicatorbar_bot" at the bottom); its buttons are the shared "button_big" (BigButtonLayout.h),
// added apart. The menu's frames as asked; the caller may name them.
#include <cstdint>

#include "tests/Support/LayoutSprites.h"

namespace qrn::test {

inline SpriteDefinition& AddItemsMenuLayouts(LayoutSprites& menus, uint32_t frameCount = 1)
{
    menus.AddBox("items_bar", 1920.0f, 80.0f);
    return menus.AddBox("menu_items", 1920.0f, 1080.0f, {{"indicatorbar_bot", "items_bar", fpVector2(0.0f, 1000.0f)}},
                        frameCount);
}

} // namespace qrn::test
