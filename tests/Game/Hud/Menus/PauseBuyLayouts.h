#pragma once
// The pause and buy menus' test boxes in "Menus/game_menus": "menu_pause" (a prompt bar only; no
// outro, so a close is at once), "menu_pause_sub" (the place's name) and "menu_buy" (status strip,
// the three texts, yes and no buttons, prompt bar); and the pause menu's questions as short test
// texts. Their buttons are the shared "button_big" of BigButtonLayout.h, added apart.
#include <string>

#include "tests/Support/LayoutSprites.h"
#include "tests/Support/TextureContent.h"

namespace qrn::test {

inline void AddPauseBuyLayouts(LayoutSprites& game)
{
    game.AddBox("pause_line", 700.0f, 50.0f);
    game.AddBox("pause_bar", 1920.0f, 80.0f);
    game.AddBox("menu_pause", 1920.0f, 1080.0f, {{"indicatorbar_bot", "pause_bar", fpVector2(0.0f, 1000.0f)}});
    game.AddBox("menu_pause_sub", 1920.0f, 1080.0f, {{"label_mission_name", "pause_line", fpVector2(1000.0f, 200.0f)}});
    game.AddBox("buy_status", 1920.0f, 80.0f, {{"label_info", "pause_line", fpVector2(0.0f, 0.0f)}});
    game.AddBox("menu_buy", 1920.0f, 1080.0f,
                {{"statusbar_top", "buy_status", fpVector2(0.0f, 0.0f)},
                 {"label_generic_header", "pause_line", fpVector2(100.0f, 200.0f)},
                 {"label_header", "pause_line", fpVector2(100.0f, 260.0f)},
                 {"label_description", "pause_line", fpVector2(100.0f, 320.0f)},
                 {"compoundbutton_yes", "button_big", fpVector2(100.0f, 600.0f)},
                 {"compoundbutton_no", "button_big", fpVector2(500.0f, 600.0f)},
                 {"indicatorbar_bot", "pause_bar", fpVector2(0.0f, 1000.0f)}});
}

inline void WritePauseStrings(const std::string& dir)
{
    WriteContentFile(dir, "en_pause.csv",
                     "popup_skip_tutorial_title\tSkip?\n"
                     "popup_skip_tutorial_text\tThe tutorial ends\n"
                     "popup_confirm_restart_mission_title\tRestart?\n"
                     "popup_confirm_restart_mission_text\tFrom the start\n"
                     "popup_confirm_abort_mission_title\tAbort?\n"
                     "popup_confirm_abort_mission_text\tCosts %1%\n"
                     "popup_confirm_exit_to_menu_title\tExit?\n"
                     "popup_confirm_exit_to_menu_text\t%1% min %2% s\n");
}

} // namespace qrn::test
