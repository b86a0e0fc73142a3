#pragma once
// The items menu's test boxes in "Menus/game_menus": "menu_items" (1920 x 1080 with an 80-high
// "indicatorbar_bot" at the bottom) and the run-time button "button_big" (300 x 60, its inner
// label 280 x 40). The menu's frames as asked; the caller may name them.
#include <cstdint>

#include "tests/Support/LayoutSprites.h"

namespace qrn::test {

inline SpriteDefinition& AddItemsMenuLayouts(LayoutSprites& menus, uint32_t frameCount = 1)
{
    menus.AddBox("items_button_text", 280.0f, 40.0f);
    menus.AddBox("button_big", 300.0f, 60.0f, {{"label_inner", "items_button_text", fpVector2(10.0f, 10.0f)}});
    menus.AddBox("items_bar", 1920.0f, 80.0f);
    return menus.AddBox("menu_items", 1920.0f, 1080.0f, {{"indicatorbar_bot", "items_bar", fpVector2(0.0f, 1000.0f)}},
                        frameCount);
}

} // namespace qrn::test
