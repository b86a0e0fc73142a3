#pragma once
// The mission objectives menu's test boxes in "Menus/game_menus": "menu_mission_objectives" (title,
// encounter name and difficulty lines, its list panel 900 x 500 at (200, 300)), "mission_objective_item"
// (900 x 60 with "button_item" and "label_objective"), the description column under it
// ("menu_mission_description": description and the prompt strip) and the header strip
// ("menu_mission_header": title and mark row); and the strings they show, in a table of their own.
#include <string>

#include "tests/Support/LayoutSprites.h"
#include "tests/Support/TextureContent.h"

namespace qrn::test {

inline constexpr float kObjectiveListX = 200.0f;
inline constexpr float kObjectiveListY = 300.0f;
inline constexpr float kObjectiveItemHeight = 60.0f;

inline void AddMissionObjectivesLayouts(LayoutSprites& game)
{
    game.AddBox("objectives_line", 900.0f, 50.0f);
    game.AddBox("objectives_list", 900.0f, 500.0f);
    game.AddBox("objectives_bar", 1920.0f, 80.0f);
    game.AddBox("objectives_face", 900.0f, 56.0f);
    SpriteDefinition& screen = game.AddBox(
        "menu_mission_objectives", 1920.0f, 1080.0f,
        {{"label_header", "objectives_line", fpVector2(180.0f, 180.0f)},
         {"label_difficulty__text$mission_objectives_difficulty", "objectives_line", fpVector2(180.0f, 240.0f)},
         {"panel_objectivelist", "objectives_list", fpVector2(kObjectiveListX, kObjectiveListY)}},
        4);
    screen.labelRecords = {{0, "intro"}, {2, "idle"}};
    game.AddBox("mission_objective_item", 900.0f, kObjectiveItemHeight,
                {{"button_item", "objectives_face", fpVector2(0.0f, 0.0f)},
                 {"label_objective", "objectives_line", fpVector2(20.0f, 5.0f)}});
    game.AddBox("menu_mission_description", 1920.0f, 1080.0f,
                {{"label_description", "objectives_line", fpVector2(100.0f, 700.0f)},
                 {"indicatorbar_bot", "objectives_bar", fpVector2(0.0f, 1000.0f)}});
    game.AddBox("objectives_marks", 600.0f, 60.0f);
    game.AddBox("menu_mission_header", 1920.0f, 1080.0f,
                {{"label_header", "objectives_line", fpVector2(500.0f, 20.0f)},
                 {"panel_icons", "objectives_marks", fpVector2(660.0f, 80.0f)}});
}

inline void WriteMissionObjectivesStrings(const std::string& dir)
{
    WriteContentFile(dir, "en_objectives.csv",
                     "mission_objectives_difficulty\tDifficulty: %1%\n"
                     "menu_mission_difficulty_set\tChange difficulty\n"
                     "loadout_title\tLoadout\n"
                     "difficulty_easy_name\tEasy\n"
                     "difficulty_regular_name\tRegular\n"
                     "objective_reach\tReach the bridge\n"
                     "objective_collect\tCollect the crates\n"
                     "objective_escape\tTurns left\n");
}

} // namespace qrn::test
