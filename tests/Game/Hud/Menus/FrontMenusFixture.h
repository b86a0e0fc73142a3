#pragma once
// The profile and difficulty menus over the test layouts of FrontMenuLayouts.h: English strings
// for every key shown; a settings handler with the profile settings; a popup queue of the program;
// the definition tables emptied around each test.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Framework/Code/Common/Core/Variant.h"
#include "Framework/Code/Common/Engine/SystemComponents.h"
#include "Framework/Code/Common/Graphics/PngImage.h"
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
#include "tests/Game/Hud/Menus/FrontMenuLayouts.h"
#include "tests/Support/DesignView.h"
#include "tests/Support/PromptContent.h"
#include "tests/Support/RecordingSoundPlayer.h"

namespace qrn::test {

inline void WriteFrontMenuStrings(const std::string& dir)
{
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
    DifficultyDefinition& definition = Define<DifficultyDefinition>(name);
    definition.LocalizedNameId = "difficulty_" + key + "_name";
    definition.LocalizedDescId = mapped_const_string_ref::InternString("difficulty_" + key + "_desc");
    definition.Hidden = hidden;
    return definition;
}

class FrontMenusFixture : public ::testing::Test
{
protected:
    static constexpr float kStep = 1.0f / 60.0f;
    // An 8 x 4 picture.
    static constexpr const char* kIconTexture = "Icons/difficulty_test";

    FrontMenusFixture()
    {
        MenuItem::RegisterBuiltinTypes();
        RegisterHudWidgetTypes();
        TableOf<DifficultyDefinition>().Clear();
        TableOf<MenuDefinition>().Clear();
        content_.components.sound = &sound_;
        settings_.Declare("Session.CurrentProfile", "", Variant(0), SettingPersistence::Persistent,
                          SettingVisibility::Internal);
        settings_.Declare("Game.LoadSaveGame", "", Variant(false), SettingPersistence::Temporary,
                          SettingVisibility::Internal);
        PopupQueue::SetGlobal(&popups_);
        system_.profileSaves = &profiles_;
    }
    ~FrontMenusFixture() override
    {
        PopupQueue::SetGlobal(nullptr);
        TableOf<DifficultyDefinition>().Clear();
        TableOf<MenuDefinition>().Clear();
    }

    // Offers one pressed action; true when something took it.
    static bool Press(Menu& menu, const char* action)
    {
        UserInput input;
        input.GetAction(action).Press();
        return menu.HandleInput(input);
    }
    // Enough frames for a button's activation to show and run.
    void Frames(Menu& menu, int count = 12)
    {
        for (int i = 0; i < count; ++i) {
            clock_ += kStep;
            menu.Update(FrameParams{kStep, clock_, false});
        }
    }
    static std::string TextOf(const MenuItem* item)
    {
        const auto* label = dynamic_cast<const Label*>(item);
        return label != nullptr ? label->BuildText() : std::string("<no label>");
    }
    std::vector<std::string> CuesPlayed() const
    {
        std::vector<std::string> cues;
        for (const RecordingSoundPlayer::Call& call : sound_.calls)
            if (call.kind == RecordingSoundPlayer::Kind::Play)
                cues.push_back(call.cue);
        return cues;
    }

    DesignViewScope view_;
    PromptContent content_{[](const std::string& dir) {
        WriteFrontMenuLayouts(dir);
        WriteFrontMenuStrings(dir);
        const std::vector<uint8_t> pixels(8 * 4 * 4, 255);
        const std::vector<uint8_t> png = EncodePngImage(pixels.data(), 8, 4, {});
        WriteContentFile(dir, std::string(kIconTexture) + ".png", std::string(png.begin(), png.end()));
    }};
    RecordingSoundPlayer sound_;
    SettingsHandler settings_;
    PopupQueue popups_;
    ProfileSaves profiles_;
    SystemComponents system_;
    double clock_ = 0.0;
};

} // namespace qrn::test
