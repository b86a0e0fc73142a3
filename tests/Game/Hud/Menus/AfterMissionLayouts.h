#pragma once
// The test boxes of the screens after a mission, in "Menus/game_menus": "menu_mission_summary" (its
// four rows, each a label 400 x 50 and an icon panel 400 x 60, and the total's line),
// "menu_mission_summary_sub" (the mission's star panel, the territory's texts, the change labels
// and the prompt bar), "summary_stars" (the four labels and a "bounds" child 50 x 40);
// "menu_experience" (the five lines of label, value and icon, and the total's line),
// "menu_experience_sub" (the rows' area 1000 x 400 and the prompt bar) and "experience_row"
// (1000 x 100, "idle" on frame 0 and "level_up" over frames 1 and 2); and the strings they show.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/UI/Menu.h"

#include "tests/Game/Hud/Menus/MenuSessionServices.h"
#include "tests/Support/LayoutSprites.h"
#include "tests/Support/TextureContent.h"

namespace qrn::test {

inline constexpr float kStarSpacing = 50.0f;
inline constexpr float kRowAreaHeight = 400.0f;
inline constexpr float kExperienceRowHeight = 100.0f;

inline void AddAfterMissionLayouts(LayoutSprites& game)
{
    game.AddBox("after_line", 400.0f, 50.0f);
    game.AddBox("after_icons", 400.0f, 60.0f);
    game.AddBox("after_thin", 400.0f, 4.0f);
    game.AddBox("after_icon", 30.0f, 30.0f);
    game.AddBox("after_bar", 1920.0f, 80.0f);
    std::vector<LayoutChild> rows;
    const char* const summaryRows[][2] = {{"label_objectives", "panel_objectives"},
                                          {"label_master_loot", "panel_master_loot"},
                                          {"label_casualties", "panel_casualties"},
                                          {"label_total", "panel_total"}};
    float y = 100.0f;
    for (const auto& row : summaryRows) {
        rows.push_back({row[0], "after_line", fpVector2(100.0f, y)});
        rows.push_back({row[1], "after_icons", fpVector2(600.0f, y)});
        y += 100.0f;
    }
    rows.push_back({"panel_total_line", "after_thin", fpVector2(100.0f, 390.0f)});
    game.AddBox("menu_mission_summary", 1920.0f, 1080.0f, rows);
    game.AddBox("menu_mission_summary_sub", 1920.0f, 1080.0f,
                {{"label_mission_sum", "after_line", fpVector2(100.0f, 600.0f)},
                 {"panel_mission_sum", "after_icons", fpVector2(600.0f, 600.0f)},
                 {"label_territory_sum__text$mission_summary_territory", "after_line", fpVector2(100.0f, 700.0f)},
                 {"panel_territory_sum", "after_icon", fpVector2(600.0f, 700.0f)},
                 {"label_territory_sum_digit", "after_line", fpVector2(700.0f, 700.0f)},
                 {"label_change_yes__text$mission_summary_change_yes", "after_line", fpVector2(100.0f, 800.0f)},
                 {"label_change_no__text$mission_summary_change_no", "after_line", fpVector2(100.0f, 800.0f)},
                 {"indicatorbar_bot", "after_bar", fpVector2(0.0f, 1000.0f)}});
    game.AddBox("after_star_bounds", kStarSpacing, 40.0f);
    SpriteDefinition& star = game.AddBox("summary_stars", 10.0f, 10.0f,
                                         {{"face", "after_icon", fpVector2(-15.0f, -15.0f), {}, 0, 0},
                                          {"face", "after_icon", fpVector2(-15.0f, -15.0f), {}, 1, 2},
                                          {"face", "after_icon", fpVector2(-15.0f, -15.0f), {}, 3, 3},
                                          {"bounds", "after_star_bounds", fpVector2(-25.0f, -20.0f)}},
                                         4);
    star.labelRecords = {{0, "frozen"}, {1, "intro"}, {2, "idle"}, {3, "outro"}};

    std::vector<LayoutChild> lines;
    const char* const experienceLines[][3] = {
        {"label_objective", "label_objective_value", "panel_objective_icon"},
        {"label_loot", "label_loot_value", "panel_loot_icon"},
        {"label_difficulty_bonus", "label_difficulty_bonus_value", "panel_difficulty_bonus_icon"},
        {"label_total", "label_total_value", "panel_total_icon"},
        {"label_total_split", "label_total_split_value", "panel_total_split_icon"}};
    y = 100.0f;
    for (const auto& line : experienceLines) {
        lines.push_back({line[0], "after_line", fpVector2(100.0f, y)});
        lines.push_back({line[1], "after_line", fpVector2(600.0f, y)});
        lines.push_back({line[2], "after_icon", fpVector2(1100.0f, y)});
        y += 70.0f;
    }
    lines.push_back({"panel_total_line", "after_thin", fpVector2(100.0f, 300.0f)});
    game.AddBox("menu_experience", 1920.0f, 1080.0f, lines);
    game.AddBox("after_rows", 1000.0f, kRowAreaHeight);
    game.AddBox("menu_experience_sub", 1920.0f, 1080.0f,
                {{"panel_exp_area", "after_rows", fpVector2(400.0f, 500.0f)},
                 {"indicatorbar_bot", "after_bar", fpVector2(0.0f, 1000.0f)}});
    game.AddBox("after_exp_bar", 800.0f, 20.0f);
    SpriteDefinition& row =
        game.AddBox("experience_row", 1000.0f, kExperienceRowHeight,
                    {{"panel_frame_crew", "after_icon", fpVector2(10.0f, 10.0f)},
                     {"panel_frame_crew_dead", "after_icon", fpVector2(10.0f, 10.0f)},
                     {"label_exp", "after_line", fpVector2(100.0f, 0.0f)},
                     {"label_level__text$menu_experience_level", "after_line", fpVector2(500.0f, 0.0f)},
                     {"bar_exp", "after_exp_bar", fpVector2(100.0f, 60.0f)},
                     {"panel_overlay_dead", "after_icon", fpVector2(10.0f, 10.0f)}},
                    3);
    row.labelRecords = {{0, "idle"}, {1, "level_up"}};
}

inline void WriteAfterMissionContent(const std::string& dir)
{
    LayoutSprites game;
    AddAfterMissionLayouts(game);
    game.WriteSet(dir, "Menus/game_menus");
    WriteContentFile(dir, "en_after_mission.csv",
                     "mission_summary_territory\tReputation in %1%:\n"
                     "mission_summary_change_yes\tNew best: +%1%\n"
                     "mission_summary_change_no\tNo improvement\n"
                     "menu_experience_level\tLevel %1%\n"
                     "menu_experience_remaining_exp_max\tMaximum level\n"
                     "continue\tContinue\n");
}

// One press of the action offered to the menu, which reports every input as handled.
inline void PressOn(Menu& menu, const char* action)
{
    UserInput input;
    input.GetAction(action).Press();
    EXPECT_TRUE(menu.HandleInput(input));
}

// The summary and experience screens' services, with their layouts and strings.
class AfterMissionServices : protected MenuSessionServices
{
protected:
    AfterMissionServices() : MenuSessionServices(WriteAfterMissionContent) {}

    double time_ = 0.0;
};

} // namespace qrn::test
