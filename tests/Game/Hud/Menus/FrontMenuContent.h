/*
 * Builds everything a front end menu needs in one object, so that a test only declares it and
 * passes its components to a menu. The constructor writes the layout, font and text files into a
 * content directory, then registers the types, loads the fonts and fills the definition tables;
 * files and types have to be there before what reads them. The components hold plain pointers to
 * the fonts and the sound player in this object, so it must outlive the menus built on it. The
 * definition tables are shared by the program and are emptied at both ends.
 */
#pragma once
// The front end's button menus over test content: "Menus/main_menus" with "button_big" (200 x 40),
// "menu_extras" and "menu_contact" (1920 x 1080, a 60-high "indicatorbar_bot" at the bottom; the
// contact one with its five 100 x 30 channel buttons), "menu_contact_top", and "menu_credits" whose
// "label_credits" covers (240, 60, 800, 600) (left out on request); the fonts "body" (lines 20
// high, glyphs 8 apart) and "title" (lines 30 high); "Language/credits.en" as given; one 1920 x 1080
// view; the "default" menu definition with the channel addresses; a sound player that records.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Graphics/FontFormat.h"
#include "Framework/Code/Common/Graphics/FontInternal.h"
#include "Framework/Code/Common/Graphics/FontSet.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Framework/Code/Common/UI/MenuItem.h"
#include "Game/Definitions/Base/CutsceneDefinition.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Hud/HudWidgetTypes.h"

#include "tests/Game/DefineSupport.h"
#include "tests/Support/DesignView.h"
#include "tests/Support/LayoutSprites.h"
#include "tests/Support/PromptContent.h"
#include "tests/Support/RecordingSoundPlayer.h"

namespace qrn::test {

// Covers the printable ASCII codes 32 to 126. Cells are 8 wide, so 'A', code 65, starts at (65 -
// 32) * 8 = 264. The space has no area of its own but keeps its step of 8, and the default '?'
// lies inside the range.
inline std::string FrontMenuFontBytes(int32_t lineHeight, const char* name)
{
    FontFileData data;
    data.lineHeight = lineHeight;
    data.defaultCode = '?';
    for (uint32_t code = 32; code < 127; ++code) {
        const float side = code == ' ' ? 0.0f : 6.0f;
        data.glyphs.push_back({code, static_cast<float>((code - 32) * 8), 0.0f, side, side, 1.0f, 2.0f, 8});
    }
    const std::vector<uint8_t> bytes = WriteFontData(data, name);
    // Copied by range rather than as a C string, so zero bytes in the font data do not cut it
    // short.
    return std::string(bytes.begin(), bytes.end());
}

// The second argument has no default on purpose of overloading: FrontMenusFixture.h has a function
// of this name that takes only the directory, and a default would make that call ambiguous where
// both are included.
inline void WriteFrontMenuLayouts(const std::string& dir, bool creditsLabel)
{
    LayoutSprites set;
    set.AddBox("text", 180.0f, 20.0f);
    set.AddBox("button_big", 200.0f, 40.0f, {{"label_inner", "text", {10.0f, 10.0f}}});
    set.AddBox("botbar", 1920.0f, 60.0f);
    set.AddBox("channel", 100.0f, 30.0f);
    set.AddBox("area", 800.0f, 600.0f);
    set.AddBox("menu_extras", 1920.0f, 1080.0f, {{"indicatorbar_bot", "botbar", {0.0f, 1020.0f}}});
    set.AddBox("menu_contact", 1920.0f, 1080.0f,
               {{"button_twitter", "channel", {100.0f, 100.0f}},
                {"button_facebook", "channel", {100.0f, 150.0f}},
                {"button_youtube", "channel", {100.0f, 200.0f}},
                {"button_website", "channel", {100.0f, 250.0f}},
                {"button_email", "channel", {100.0f, 300.0f}},
                {"indicatorbar_bot", "botbar", {0.0f, 1020.0f}}});
    set.AddBox("menu_contact_top", 1920.0f, 1080.0f);
    if (creditsLabel)
        set.AddBox("menu_credits", 1920.0f, 1080.0f, {{"label_credits", "area", {240.0f, 60.0f}}});
    else
        set.AddBox("menu_credits", 1920.0f, 1080.0f);
    set.WriteSet(dir, "Menus/main_menus");
}

class FrontMenuContent
{
public:
    // The constructor assigns these by index to its list of fields, so both have to stay in the
    // same order. The hosts lie under the reserved invalid domain, which does not resolve.
    static constexpr const char* kAddresses[] = {"https://example.invalid/twitter", "https://example.invalid/facebook",
                                                 "https://example.invalid/youtube", "https://example.invalid/",
                                                 "mailto:nobody@example.invalid"};

    explicit FrontMenuContent(const std::string& credits = std::string(), bool creditsLabel = true)
        : content([&](const std::string& dir) {
              WriteFrontMenuLayouts(dir, creditsLabel);
              WriteContentFile(dir, "Fonts/body.fnt", FrontMenuFontBytes(20, "Fonts/body"));
              WriteContentFile(dir, "Fonts/title.fnt", FrontMenuFontBytes(30, "Fonts/title"));
              WriteContentFile(dir, "Language/credits.en", credits);
              WriteContentFile(dir, "en.csv", "unassigned\tNone\nskip\tSkip\n");
          })
    {
        MenuItem::RegisterBuiltinTypes();
        RegisterHudWidgetTypes();
        // The type has to be known to the asset handler before the font set loads its first font.
        AssetHandler::RegisterAssetType<FontInternal>("Font");
        fonts = std::make_unique<FontSet>(content.assets.get());
        fonts->LoadFont("Fonts/body", mapped_const_string_ref::InternString("body"));
        fonts->LoadFont("Fonts/title", mapped_const_string_ref::InternString("title"));
        content.components.fonts = fonts.get();
        content.components.sound = &sound;
        // Emptied before the definition is added, so "default" is the only menu definition,
        // whatever ran before.
        TableOf<MenuDefinition>().Clear();
        TableOf<CutsceneDefinition>().Clear();
        menu = &Define<MenuDefinition>("default");
        mapped_const_string_ref* fields[] = {&menu->URLTwitter, &menu->URLFacebook, &menu->URLYoutube,
                                             &menu->URLWebsite, &menu->URLEmail};
        // Ties address i to field i; a field added to the list needs an address at the same place.
        for (size_t i = 0; i < std::size(fields); ++i)
            *fields[i] = mapped_const_string_ref::InternString(kAddresses[i]);
        settings.Declare("Game.CutscenesPlayed", "", Variant(0), SettingPersistence::Persistent,
                         SettingVisibility::Internal);
        // The language matches the ending of the credits file written above.
        settings.Declare("Language.Fallback", "", Variant("en"), SettingPersistence::Temporary,
                         SettingVisibility::Internal);
    }
    ~FrontMenuContent()
    {
        TableOf<MenuDefinition>().Clear();
        TableOf<CutsceneDefinition>().Clear();
        // The components' pointer is cleared before the fonts go, so it never points at a
        // destroyed font set. The fonts go while the assets they were loaded from still exist.
        content.components.fonts = nullptr;
        fonts.reset();
    }
    // The components point at this object's own sound player and fonts; a copy would carry
    // pointers to the original's.
    FrontMenuContent(const FrontMenuContent&) = delete;
    FrontMenuContent& operator=(const FrontMenuContent&) = delete;

    // Cutscenes "c0" .. named "name_c0" ...
    void DefineCutscenes(int count)
    {
        for (int i = 0; i < count; ++i)
            Define<CutsceneDefinition>("c" + std::to_string(i)).LocalizedNameId =
                mapped_const_string_ref::InternString("name_c" + std::to_string(i));
    }
    std::vector<std::string> CuesPlayed() const
    {
        // Keeps the order and the repeats, so a cue played twice appears twice; calls of other
        // kinds are left out.
        std::vector<std::string> cues;
        for (const RecordingSoundPlayer::Call& call : sound.calls)
            if (call.kind == RecordingSoundPlayer::Kind::Play)
                cues.push_back(call.cue);
        return cues;
    }
    static UserInput Pressing(const char* action)
    {
        // A new input each time, so no action pressed earlier is still down.
        UserInput input;
        input.GetAction(action).Press();
        return input;
    }

    MenuComponents& Components() { return content.components; }

    SettingsHandler settings;
    PromptContent content;
    std::unique_ptr<FontSet> fonts;
    RecordingSoundPlayer sound;
    // Points into the definition table, so it is valid only until the destructor clears the table.
    // Tests change settings through it before they build a menu.
    MenuDefinition* menu = nullptr;
    DesignViewScope view;
};

} // namespace qrn::test
