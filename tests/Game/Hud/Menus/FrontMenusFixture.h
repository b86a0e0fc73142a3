/*
 * Gives tests of the profile and difficulty menus a base class with content, settings, sound,
 * popups and a clock. The layouts and strings are written when the content member is built, and
 * the constructor body then connects the services and declares the settings. A test adds
 * difficulties, builds a menu, offers it actions and lets frames pass, then reads label texts and
 * cues. The popup queue and the definition tables are shared by the program, so the destructor
 * takes back what the constructor put there.
 */
#pragma once
// The profile and difficulty menus over test layouts: "Menus/main_menus" with "menu_profile" (the
// list 600 x 800 at (660, 100), the prompt bar 80 high at the bottom) and "profile_slot" (600 x 100
// with header, time and difficulty labels); "Menus/game_menus" with "menu_difficulty" (its list and
// prompt bar), "difficulty_slot" (500 x 90) and "menu_difficulty_top" (the details, whose enemy
// health bar has no text label). Each bar has six frames. English strings for every key shown; a
// settings handler with the profile settings; a popup queue of the program; the definition
// tables emptied around each test.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Framework/Code/Common/Core/Variant.h"
#include "Framework/Code/Common/Engine/SystemComponents.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Framework/Code/Common/UI/MenuItem.h"
#include "Framework/Code/Common/UI/Popup.h"
#include "Game/Definitions/Base/DifficultyDefinition.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Hud/HudWidgetTypes.h"
#include "Game/Persistence/ProfileSaves.h"

#include "tests/Game/DefineSupport.h"
#include "tests/Support/DesignView.h"
#include "tests/Support/PromptContent.h"
#include "tests/Support/RecordingSoundPlayer.h"

namespace qrn::test {

// Writes two layout sets and the English strings into one directory. The sets are separate, so
// boxes such as "line", "list" and "bar" are defined in both, and the list differs: 800 high in
// one and 700 in the other.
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
    // The list ends at 100 + 800 = 900 and the bar starts at 1000, so the two do not overlap.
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
    // Kept as a reference because the frame labels are added afterwards. That happens before the
    // next box is added, so it does not matter whether adding one moves the earlier ones.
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
    // Two stretches of the timeline: "intro" from frame 0 and "idle" from frame 2, both inside the
    // 4 frames asked for above.
    top.labelRecords = {{0, "intro"}, {2, "idle"}};
    game.AddBox("menu_difficulty", 1920.0f, 1080.0f,
                {{"profilescrollarea_difficulties", "list", fpVector2(160.0f, 200.0f)},
                 {"indicatorbar_bot", "bar", fpVector2(0.0f, 1000.0f)}});
    game.WriteSet(dir, "Menus/game_menus");

    // One key and its text per line, parted by a tab. Five difficulties have names here but only
    // "regular" has a description, so a test that shows another one's description has to add its
    // line.
    WriteContentFile(dir, "en.csv",
                     "unassigned\tNone\n"
                     "menu_profile_header\tProfile\n"
                     "menu_profile_header_corrupt\tCorrupt\n"
                     "menu_profile_corrupt_desc\tThis profile could not be read\n"
                     "menu_profile_slot_empty_header\tEmpty slot\n"
                     "menu_profile_slot_empty_details\tNo save\n"
                     "menu_profile_erase\tErase\n"
                     "menu_profile_select\tSelect\n"
                     "popup_confirm_erase_profile_title\tErase profile\n"
                     "popup_confirm_erase_profile_text\tErase it?\n"
                     "menu_difficulty_select\tSelect\n"
                     "menu_difficulty_start_title\tDifficulty\n"
                     "difficulty_easy_name\tEasy\n"
                     "difficulty_regular_name\tRegular\n"
                     "difficulty_hard_name\tHard\n"
                     "difficulty_brutal_name\tBrutal\n"
                     "difficulty_secret_name\tSecret\n"
                     "difficulty_regular_desc\tThe reach as it is.\n"
                     "difficulty_mission_penalty\tPenalty\n"
                     "difficulty_enemy_numbers\tNumbers\n"
                     "difficulty_enemy_damage\tDamage\n"
                     "difficulty_enemy_health\tHealth\n"
                     "difficulty_bonus\tXP %1%%%, money %2%%%\n");
}

// A difficulty at the end of the table.
inline DifficultyDefinition& DefineDifficulty(const std::string& name, const std::string& key, bool hidden = false)
{
    // The name is the table's key, while the second argument forms the text keys: "hard" gives
    // "difficulty_hard_name" and "difficulty_hard_desc". The reference returned is valid until the
    // table is cleared, so a test can go on to set other fields through it.
    DifficultyDefinition& definition = Define<DifficultyDefinition>(name);
    definition.LocalizedNameId = "difficulty_" + key + "_name";
    definition.LocalizedDescId = mapped_const_string_ref::InternString("difficulty_" + key + "_desc");
    definition.Hidden = hidden;
    return definition;
}

// Members are built in the order they are declared and destroyed in reverse, so the saves outlive
// the system components that point at them, and the view outlives everything else here.
class FrontMenusFixture : public ::testing::Test
{
protected:
    static constexpr float kStep = 1.0f / 60.0f;

    FrontMenusFixture()
    {
        // Types are registered here, before a test can build its first menu from the layouts.
        MenuItem::RegisterBuiltinTypes();
        RegisterHudWidgetTypes();
        // Tests count on the difficulties they define themselves, so those of earlier tests are
        // removed first.
        TableOf<DifficultyDefinition>().Clear();
        TableOf<MenuDefinition>().Clear();
        // A plain pointer to a member, so a menu using these components must not outlive the
        // fixture.
        content_.components.sound = &sound_;
        // The default value also gives the setting its starting state: profile 0, and below it no
        // save game to load.
        settings_.Declare("Session.CurrentProfile", "", Variant(0), SettingPersistence::Persistent,
                          SettingVisibility::Internal);
        settings_.Declare("Game.LoadSaveGame", "", Variant(false), SettingPersistence::Temporary,
                          SettingVisibility::Internal);
        // Set for the whole program, so two of these fixtures must not be alive at the same time.
        PopupQueue::SetGlobal(&popups_);
        system_.profileSaves = &profiles_;
    }
    ~FrontMenusFixture() override
    {
        // Taken back before the members are destroyed, so the global pointer is not left on a
        // queue that is gone.
        PopupQueue::SetGlobal(nullptr);
        TableOf<DifficultyDefinition>().Clear();
        TableOf<MenuDefinition>().Clear();
    }

    // Offers one pressed action; true when something took it.
    static bool Press(Menu& menu, const char* action)
    {
        // A new input holds only this one action, and nothing pressed earlier carries over. No
        // time passes here, so what the press starts may need a call of Frames to finish.
        UserInput input;
        input.GetAction(action).Press();
        return menu.HandleInput(input);
    }
    // Enough frames for a button's activation to show and run.
    void Frames(Menu& menu, int count = 12)
    {
        // The default 12 frames at 60 a second are 0.2 seconds. The clock is kept between calls,
        // so time runs on when a test calls this again, even with another menu.
        for (int i = 0; i < count; ++i) {
            clock_ += kStep;
            menu.Update(FrameParams{kStep, clock_, false});
        }
    }
    static std::string TextOf(const MenuItem* item)
    {
        // The cast gives null both for a null item and for one that is not a label. Either way the
        // marker text is returned, so a missing label shows up as a readable mismatch instead of a
        // crash.
        const auto* label = dynamic_cast<const Label*>(item);
        return label != nullptr ? label->BuildText() : std::string("<no label>");
    }
    std::vector<std::string> CuesPlayed() const
    {
        std::vector<std::string> cues;
        // The cues stay in the order they were played, with repeats, so a test can check both
        // which cues came and how often.
        for (const RecordingSoundPlayer::Call& call : sound_.calls)
            if (call.kind == RecordingSoundPlayer::Kind::Play)
                cues.push_back(call.cue);
        return cues;
    }

    DesignViewScope view_;
    // The lambda passes only the directory, which picks the function above that takes a single
    // argument.
    PromptContent content_{[](const std::string& dir) { WriteFrontMenuLayouts(dir); }};
    RecordingSoundPlayer sound_;
    SettingsHandler settings_;
    PopupQueue popups_;
    ProfileSaves profiles_;
    SystemComponents system_;
    // Total simulated time in seconds, held as a double although the step is a float, so long runs
    // lose less precision.
    double clock_ = 0.0;
};

} // namespace qrn::test
