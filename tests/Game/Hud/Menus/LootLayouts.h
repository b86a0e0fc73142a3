#pragma once
// The loot menu's layouts as test boxes, added to a "Menus/game_menus" set: "loot_bottom" (the row
// 1000 x 200 at (100, 700), the status strip with its info label at the top, the prompt bar 80 high
// at the bottom) and "lootmenuitem" (100 x 100).
#include "tests/Support/LayoutSprites.h"

namespace qrn::test {

inline void AddLootLayouts(LayoutSprites& menus)
{
    menus.AddBox("loot_row", 1000.0f, 200.0f);
    menus.AddBox("loot_info", 600.0f, 40.0f);
    menus.AddBox("loot_status", 1920.0f, 80.0f, {{"label_info", "loot_info", fpVector2(0.0f, 0.0f)}});
    menus.AddBox("loot_bar", 1920.0f, 80.0f);
    menus.AddBox("loot_bottom", 1920.0f, 1080.0f,
                 {{"lootscrollarea_loot", "loot_row", fpVector2(100.0f, 700.0f)},
                  {"statusbar_top", "loot_status", fpVector2(0.0f, 0.0f)},
                  {"indicatorbar_bot", "loot_bar", fpVector2(0.0f, 1000.0f)}});
    menus.AddBox("lootmenuitem", 100.0f, 100.0f);
}

} // namespace qrn::test
