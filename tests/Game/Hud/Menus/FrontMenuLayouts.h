#pragma once
// The layouts of the profile and difficulty menus as test boxes: "Menus/main_menus" with
// "menu_profile" (the list 600 x 800 at (660, 100), the prompt bar 80 high at the bottom) and
// "profile_slot" (600 x 100 with header, time and difficulty labels); "Menus/game_menus" with
// "menu_difficulty" (its list 600 x 700 at (160, 200) and prompt bar), "difficulty_slot" (500 x 90)
// and "menu_difficulty_top" (the details, whose enemy health bar has no text label). Each bar has
// six frames. The mission objectives, loadout, items, ability, loot, pause and buy menus' boxes join
// the game set.
#include <string>

#include "tests/Game/Hud/Menus/AbilityLayouts.h"
#include "tests/Game/Hud/Menus/BigButtonLayout.h"
#include "tests/Game/Hud/Menus/ItemsMenuLayouts.h"
#include "tests/Game/Hud/Menus/LoadoutLayouts.h"
#include "tests/Game/Hud/Menus/LootLayouts.h"
#include "tests/Game/Hud/Menus/MissionObjectivesLayouts.h"
#include "tests/Game/Hud/Menus/PauseBuyLayouts.h"
#include "tests/Support/LayoutSprites.h"

namespace qrn::test {

inline void WriteFrontMenuLayouts(const std::string& dir)
{
    LayoutSprites main;
    main.AddBox("line", 400.0f, 40.0f);
    main.AddBox("list", 600.0f, 800.0f);
    main.AddBox("bar", 1920.0f, 80.0f);
    main.AddBox("profile_slot", 600.0f, 100.0f,
                {{"label_header", "line", fpVector2(10.0f, 5.0f)},
                 {"label_time", "line", fpVector2(10.0f, 50.0f)},
                 {"label_difficulty", "line", fpVector2(200.0f, 50.0f)}});
    main.AddBox("menu_profile", 1920.0f, 1080.0f,
                {{"profilescrollarea_profiles", "list", fpVector2(660.0f, 100.0f)},
                 {"indicatorbar_bot", "bar", fpVector2(0.0f, 1000.0f)}});
    main.WriteSet(dir, "Menus/main_menus");

    LayoutSprites game;
    game.AddBox("line", 400.0f, 40.0f);
    game.AddBox("list", 600.0f, 700.0f);
    game.AddBox("bar", 1920.0f, 80.0f);
    game.AddBox("icon", 60.0f, 60.0f);
    game.AddBox("difficulty_slot", 500.0f, 90.0f,
                {{"label_header", "line", fpVector2(80.0f, 20.0f)}, {"panel_icon", "icon", fpVector2(10.0f, 15.0f)}});
    game.AddBox("level_bar", 700.0f, 40.0f, {{"label_description", "line", fpVector2(0.0f, 0.0f)}}, 6);
    // Only its fill: a sprite's timeline is as long as its children's.
    game.AddBox("bare_bar", 700.0f, 40.0f, {{"fill", "icon", fpVector2(0.0f, 0.0f)}}, 6);
    SpriteDefinition& top = game.AddBox("menu_difficulty_top", 1920.0f, 1080.0f,
                                        {{"label_header", "line", fpVector2(700.0f, 40.0f)},
                                         {"label_description_header", "line", fpVector2(900.0f, 200.0f)},
                                         {"label_description", "line", fpVector2(900.0f, 260.0f)},
                                         {"difficultybar_mission_failure", "level_bar", fpVector2(900.0f, 400.0f)},
                                         {"difficultybar_enemy_numbers", "level_bar", fpVector2(900.0f, 460.0f)},
                                         {"difficultybar_enemy_damage", "level_bar", fpVector2(900.0f, 520.0f)},
                                         {"difficultybar_enemy_health", "bare_bar", fpVector2(900.0f, 580.0f)},
                                         {"label_bonus", "line", fpVector2(900.0f, 700.0f)}},
                                        4);
    top.labelRecords = {{0, "intro"}, {2, "idle"}};
    game.AddBox("menu_difficulty", 1920.0f, 1080.0f,
                {{"profilescrollarea_difficulties", "list", fpVector2(160.0f, 200.0f)},
                 {"indicatorbar_bot", "bar", fpVector2(0.0f, 1000.0f)}});
    AddMissionObjectivesLayouts(game);
    AddLoadoutLayouts(game);
    AddBigButtonLayout(game);
    AddAbilityLayouts(game);
    AddItemsMenuLayouts(game);
    AddLootLayouts(game);
    AddPauseBuyLayouts(game);
    game.WriteSet(dir, "Menus/game_menus");
}

} // namespace qrn::test
