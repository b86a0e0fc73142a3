/*
 * Adds the ability menu's boxes to a sprite set that the caller owns and has to write or load
 * itself. The small boxes for lines, marks and the list are shared: the menu, button and panel
 * boxes place them as children under the names the menu code looks up.
 */
#pragma once
// The ability menu's test boxes in "Menus/game_menus": "menu_ability" (the list 600 x 400 at
// (100, 200) and the prompt bar), "button_ability" (500 x 100 with its text, level, icon and focus
// mark) and "menu_ability_top" with every text the panel fills.
#include <vector>

#include "tests/Support/LayoutSprites.h"

namespace qrn::test {

// Named so that tests can work out positions from the same numbers as the layout: a list 400 high
// has room for four buttons of 100.
constexpr float kAbilityListWidth = 600.0f;
constexpr float kAbilityListHeight = 400.0f;
constexpr float kAbilityButtonWidth = 500.0f;
constexpr float kAbilityButtonHeight = 100.0f;

inline void AddAbilityLayouts(LayoutSprites& menus)
{
    menus.AddBox("ability_list", kAbilityListWidth, kAbilityListHeight);
    menus.AddBox("ability_bar", 1920.0f, 80.0f);
    menus.AddBox("ability_line", 400.0f, 40.0f);
    menus.AddBox("ability_mark", 60.0f, 60.0f);
    menus.AddBox("menu_ability", 1920.0f, 1080.0f,
                 {{"abilitymenuscrollarea_ability_list", "ability_list", fpVector2(100.0f, 200.0f)},
                  {"indicatorbar_bot", "ability_bar", fpVector2(0.0f, 1000.0f)}});
    menus.AddBox("button_ability", kAbilityButtonWidth, kAbilityButtonHeight,
                 {{"label_inner", "ability_line", fpVector2(80.0f, 10.0f)},
                  {"label_level", "ability_line", fpVector2(80.0f, 50.0f)},
                  {"panel_icon", "ability_mark", fpVector2(10.0f, 20.0f)},
                  {"panel_ability_focus", "ability_mark", fpVector2(0.0f, 0.0f)}});
    std::vector<LayoutChild> top;
    // Stacks the nine labels at x = 1000, from y = 0 to y = 400. The step of 50 is larger than the
    // line height of 40, so no two labels overlap.
    float y = 0.0f;
    for (const char* label :
         {"label_header", "label_ability_header", "label_ability_description", "label_ability_overview_single",
          "label_ability_overview_double", "label_ability_level", "label_exp", "label_exp_next", "label_class"}) {
        top.push_back({label, "ability_line", fpVector2(1000.0f, y)});
        y += 50.0f;
    }
    top.push_back({"panel_icon", "ability_mark", fpVector2(900.0f, 0.0f)});
    top.push_back({"panel_portrait", "ability_mark", fpVector2(900.0f, 100.0f)});
    menus.AddBox("menu_ability_top", 1920.0f, 1080.0f, top);
}

} // namespace qrn::test
