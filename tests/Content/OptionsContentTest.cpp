// The bundle's options menu with its fonts and strings: the categories follow the menu switches
// and the language table, the rows read and store their settings, navigation in the column and
// the lists, the reset (all on the caller's thread) and the saves on closing.
#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Framework/Code/Common/Core/Variant.h"
#include "Framework/Code/Common/Graphics/FontFormat.h"
#include "Framework/Code/Common/Graphics/TextLayout.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/Services/LanguageDefinition.h"
#include "Framework/Code/Common/Services/SystemEvents.h"
#include "Framework/Code/Common/UI/Button.h"
#include "Framework/Code/Common/UI/IndicatorBar.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Framework/Code/Common/UI/Popup.h"
#include "Framework/Code/Common/UI/ScrollArea.h"
#include "Framework/Code/Common/UI/Slider.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Hud/Menus/KeyBindingActions.h"
#include "Game/Hud/Menus/OptionsMenu.h"
#include "Game/Hud/Menus/OptionsMenuModal.h"
#include "Game/Hud/Menus/OptionsRows.h"
#include "tests/Content/HudContentFixture.h"
#include "tests/Support/RecordingSoundPlayer.h"

namespace qrn::test {
namespace options_content {
namespace {

// A step of zero seconds: the menu does its per-frame work, such as filling in texts, while no
// animation or delay moves on.
constexpr FrameParams kFrame{0.0f, 0.0, false};

// The settings the reset puts back, with a value other than their bundle default.
const std::vector<std::pair<const char*, Variant>> kResetValues = {
    {"SoundVolume", Variant(0.25f)},        {"MusicVolume", Variant(0.1f)},
    {"Game.Subtitles", Variant(0)},         {"Screen.VSync", Variant(0)},
    {"Screen.DynamicBackdrop", Variant(0)}, {"Game.AimSensitivity", Variant(0.3f)},
    {"Game.ConfirmGuard", Variant(0)},      {"Game.ShowDamage", Variant(0)},
    {"Game.SkipMovement", Variant(1)},      {"Game.Minimap", Variant(0)},
    {"Game.DirectAim", Variant(1)},         {"Game.Rumble", Variant(0)},
    {"Game.SkipIntroCutscene", Variant(1)}, {"Visualizer.EnableAO", Variant(0)}};

// The inner label is held weakly by the button, so it is locked for the read. A button without a
// label gives an empty string, which makes a comparison fail instead of crashing the test.
std::string ButtonText(const CompoundButton& button)
{
    const std::shared_ptr<Label> inner = button.innerLabel.lock();
    return inner != nullptr ? inner->BuildText() : std::string();
}

// One step's input with the actions' bits.
UserInput Actions(std::initializer_list<const char*> names, uint32_t bits)
{
    // Each step gets an input of its own, since HandleInput and the input hook take it by
    // non-const reference and may change it.
    UserInput input;
    for (const char* name : names)
        input.GetAction(name).bits = bits;
    return input;
}

// Sets all three bits at once, as in the first frame of a key press, so a handler reacts whichever
// of them it tests.
constexpr uint32_t kPress = ActionState::Down | ActionState::Pressed | ActionState::Repeat;

// Gives each test a recording sound player, a popup queue that stands in as the global one, and
// the settings that the option rows read and write. The settings file in the save folder is shared
// state outside the process, so it is removed both before and after each test.
class OptionsContentTest : public HudContentFixture
{
protected:
    OptionsContentTest()
    {
        // Has to be set before a menu is opened, because the cue counts in the tests are read from
        // this recorder.
        components_.sound = &sound_;
        // Questions the menu asks land in this queue, where a test can fetch and answer them.
        PopupQueue::SetGlobal(&popups_);
        settings().LoadDeclarations("Definitions/settings.xml");
        settings().LoadDeclarations("Definitions/settings_game.xml");
        // The two volumes are declared by hand, next to the declarations read from the two files.
        // Their defaults, 0.64 and 1.0, are what the reset has to bring back.
        settings().Declare("MusicVolume", "", Variant(0.64f), SettingPersistence::Persistent,
                           SettingVisibility::Public);
        settings().Declare("SoundVolume", "", Variant(1.0f), SettingPersistence::Persistent, SettingVisibility::Public);
        // A file left by an earlier run would make the check that nothing was saved fail.
        FileHandler::DeleteFile("settings.xml", FileHandler::SaveRoot);
    }
    // The body runs before the members are destroyed, so the global pointer is cleared while the
    // queue it points to still exists.
    ~OptionsContentTest() override
    {
        FileHandler::DeleteFile("settings.xml", FileHandler::SaveRoot);
        PopupQueue::SetGlobal(nullptr);
    }

    SettingsHandler& settings() { return texts_.settings; }

    // Runs one update before handing the menu out, because the buttons have no text until then and
    // the helpers below find categories by their text. A test that counts update calls has to
    // include this one.
    std::shared_ptr<OptionsMenu> Open(OptionsMenuHooks hooks = {})
    {
        auto menu = std::make_shared<OptionsMenu>(&components_, std::move(hooks));
        menu->Update(kFrame);
        return menu;
    }

    // Returns the captions as shown, in column order. They are copies, so the result may outlive
    // the menu.
    static std::vector<std::string> Categories(const OptionsMenu& menu)
    {
        std::vector<std::string> names;
        for (const OptionsCategory& category : menu.categories)
            names.push_back(ButtonText(*category.button));
        return names;
    }

    // A row without a header label adds an empty string, so positions in the result match
    // positions in the rows.
    static std::vector<std::string> Headers(const OptionsCategory& category)
    {
        std::vector<std::string> keys;
        for (const auto& row : category.rows)
            keys.push_back(row->headerLabel != nullptr ? row->headerLabel->textKey : std::string());
        return keys;
    }

    // Compares the shown caption, not a key, so it needs a menu that has been updated and English
    // strings. The result points into the menu's own vector and is valid only while the menu
    // lives; an unknown name gives null.
    static const OptionsCategory* Find(const OptionsMenu& menu, const std::string& name)
    {
        for (const OptionsCategory& category : menu.categories)
            if (ButtonText(*category.button) == name)
                return &category;
        return nullptr;
    }

    // The components and the global queue hold pointers to these members, so they must last as
    // long as the menus a test opens. Menus are locals of the test body and are gone before the
    // fixture is destroyed.
    RecordingSoundPlayer sound_;
    PopupQueue popups_;
    BundleTexts texts_{components_, assets_};
};

// A second language in the table for the scope.
class OnlyTheFirstLanguage
{
public:
    // Copies the whole table first and then cuts it to its first entry; the destructor puts the
    // copy back. Declare it before the menu, so that the menu is built and destroyed while the
    // short table is in place.
    OnlyTheFirstLanguage() : saved_(LanguageDefinition::Table().Definitions)
    {
        LanguageDefinition::Table().Definitions.resize(1);
    }
    ~OnlyTheFirstLanguage() { LanguageDefinition::Table().Definitions = saved_; }

private:
    decltype(LanguageDefinition::Table().Definitions) saved_;
};

// Switches of the "default" menu definition changed for the scope.
class SwitchScope
{
public:
    // The default definition is shared and handed out as const, so it is changed in place and must
    // be put back for later tests. The members are initialized in the order of their declaration:
    // the old value is read through the reference, which therefore has to be declared first.
    SwitchScope(bool MenuDefinition::*field, bool value)
        : definition_(const_cast<MenuDefinition&>(MenuDefinition::GetDefault())), field_(field),
          saved_(definition_.*field)
    {
        definition_.*field = value;
    }
    ~SwitchScope() { definition_.*field_ = saved_; }

private:
    MenuDefinition& definition_;
    bool MenuDefinition::*field_;
    bool saved_;
};

TEST_F(OptionsContentTest, TheCategoriesFollowTheSwitchesAndTheLanguageTable)
{
    // The rest of the test counts on three entries: one block cuts the table down to one, the last
    // expects three language rows.
    ASSERT_EQ(LanguageDefinition::Table().size(), 3u) << "the bundle speaks en, de and pl";
    {
        OnlyTheFirstLanguage english;
        auto menu = Open();
        EXPECT_EQ(Categories(*menu), (std::vector<std::string>{"Game", "Video", "Sound", "Input"}))
            << "one language: no language category";
        const OptionsCategory* game = Find(*menu, "Game");
        ASSERT_NE(game, nullptr);
        // This order also fixes the row numbers other tests use: row 4 here is
        // menu_options_skip_intro, and in the lists below row 1 of the video category is vsync and
        // row 0 of the sound category is the music volume.
        EXPECT_EQ(Headers(*game), (std::vector<std::string>{"menu_options_confirm_guard", "menu_options_show_damage",
                                                            "menu_options_skip_movement", "menu_options_minimap",
                                                            "menu_options_skip_intro", "menu_options_direct_aim",
                                                            "menu_options_aim_sensitivity"}));
        EXPECT_EQ(game->rows[1]->descriptionKey, "menu_options_show_damage_desc");
        EXPECT_EQ(
            Headers(*Find(*menu, "Video")),
            (std::vector<std::string>{"menu_options_fullscreen", "menu_options_vsync", "menu_options_dynamic_backdrop",
                                      "menu_options_enable_ao", "menu_options_safe_area_resize"}));
        EXPECT_EQ(Headers(*Find(*menu, "Sound")),
                  (std::vector<std::string>{"menu_options_sound_music", "menu_options_sound_sound",
                                            "menu_options_sound_subtitles"}));
        // The input category depends on its menu switch alone, so it appears even when no hook
        // fills it.
        EXPECT_TRUE(Find(*menu, "Input")->rows.empty()) << "no input rows without their hook";
        // Every row found its inner control in the layout.
        for (const OptionsCategory& category : menu->categories)
            for (const auto& row : category.rows)
                EXPECT_NE(row->innerControl, nullptr) << row->descriptionKey;
        ASSERT_NE(menu->versionLabel, nullptr);
    }
    {
        // The two video switches act differently: this one empties the list and leaves the
        // category, while VideoOptions in the next block removes the category from the column.
        SwitchScope basic(&MenuDefinition::AdvancedVideoOptions, false);
        auto menu = Open();
        const OptionsCategory* video = Find(*menu, "Video");
        ASSERT_NE(video, nullptr) << "the video category stays";
        EXPECT_TRUE(video->rows.empty());
    }
    {
        SwitchScope noVideo(&MenuDefinition::VideoOptions, false);
        SwitchScope noInput(&MenuDefinition::InputOptions, false);
        // The menu is a temporary that lives until the end of this statement, which is enough
        // because the captions are copied out of it.
        EXPECT_EQ(Categories(*Open()), (std::vector<std::string>{"Game", "Sound", "Language"}));
    }
    {
        std::vector<std::string> toggled;
        OptionsMenuHooks hooks;
        // The hook only records the name it is given, so choosing a language here changes nothing
        // in the running test.
        hooks.languageToggle = [&toggled](const std::string& name) { toggled.push_back(name); };
        auto menu = Open(hooks);
        EXPECT_EQ(Categories(*menu), (std::vector<std::string>{"Game", "Video", "Sound", "Language", "Input"}));
        const OptionsCategory* languages = Find(*menu, "Language");
        ASSERT_NE(languages, nullptr);
        ASSERT_EQ(languages->rows.size(), 3u);
        auto* current = dynamic_cast<OptionsToggle*>(languages->rows[0].get());
        auto* other = dynamic_cast<OptionsToggle*>(languages->rows[1].get());
        ASSERT_NE(current, nullptr);
        ASSERT_NE(other, nullptr);
        // The game category is the one shown after opening, so the language rows are told to read
        // their state by hand.
        current->Refresh();
        other->Refresh();
        EXPECT_TRUE(current->button->toggled) << "the current language shows selected";
        EXPECT_FALSE(other->button->toggled);
        // The selected language stays on when chosen again; another one asks for the switch.
        current->OnButton();
        EXPECT_TRUE(current->button->toggled);
        EXPECT_TRUE(toggled.empty());
        other->OnButton();
        // The hook receives the language's short name from the table, not the caption on the row,
        // and is called once.
        EXPECT_EQ(toggled, std::vector<std::string>{"de"});
    }
}

TEST_F(OptionsContentTest, TheHooksAddTheInputRowsAndTakeTheModalSteps)
{
    // The hooks below capture this flag by reference, so the test can end the modal step midway
    // without building a new menu.
    bool modal = true;
    int updates = 0;
    int closings = 0;
    OptionsMenuHooks hooks;
    hooks.addInputRows = [this](OptionsMenu&, OptionsRowList& rows) {
        rows.push_back(std::make_shared<OptionsLabel>(&components_, "menu_options_category_input", "", "bound", ""));
    };
    // Returning true means the hook has taken the input, and the menu then leaves it alone.
    hooks.handleInput = [&modal](OptionsMenu&, UserInput&) { return modal; };
    hooks.update = [&updates, &modal](OptionsMenu&, const FrameParams&) {
        // Counted on every call, whether or not the hook keeps the update to itself.
        ++updates;
        return modal;
    };
    hooks.closing = [&closings](OptionsMenu&) { ++closings; };
    auto menu = Open(hooks);
    // The input category is the last; its button shows no text until the menu's own update.
    ASSERT_FALSE(menu->categories.empty());
    const OptionsCategory* input = &menu->categories.back();
    // The one row comes from the addInputRows hook; without it this list is empty.
    ASSERT_EQ(input->rows.size(), 1u);
    EXPECT_NE(input->rows[0]->innerControl, nullptr);

    // While the hook takes the input and the update, the column does not move and the
    // description is not set.
    UserInput down = Actions({"menu_down"}, kPress);
    // The result is true although the menu did nothing itself, since the hook took the step.
    EXPECT_TRUE(menu->HandleInput(down));
    EXPECT_EQ(menu->currentCategory, 0);
    // This is the single update made by Open; HandleInput adds none.
    EXPECT_EQ(updates, 1);
    EXPECT_TRUE(menu->descriptionLabel->textKey.empty());
    modal = false;
    UserInput again = Actions({"menu_down"}, kPress);
    menu->HandleInput(again);
    // With the flag off the same key press moves one step down, from category 0 to category 1,
    // which is Video.
    EXPECT_EQ(menu->currentCategory, 1);
    menu->Update(kFrame);
    EXPECT_EQ(menu->descriptionLabel->textKey, "menu_options_category_video_desc");
    // Drops the only reference held here. The closing hook is expected to run exactly once as the
    // menu goes away, without any close request before it.
    menu.reset();
    EXPECT_EQ(closings, 1);
}

TEST_F(OptionsContentTest, TheRowsReadAndStoreTheirSettings)
{
    auto menu = Open();
    OptionsCategory& game = menu->categories[0];
    // Row 4 of the game category is the skip-intro toggle. The cast gives null if the order of the
    // rows changes to one with another kind of control here.
    auto* skipIntro = dynamic_cast<OptionsToggle*>(game.rows[4].get());
    ASSERT_NE(skipIntro, nullptr);
    EXPECT_FALSE(skipIntro->button->toggled);
    // Takes the path of a real activation, with its short delay. The five updates after it add up
    // to 5 x 0.05 = 0.25 seconds, enough for the button to act once.
    skipIntro->OnActivate();
    // The button shows "active" for a moment before it acts.
    for (int i = 0; i < 5; ++i)
        menu->Update(FrameParams{0.05f, 0.0, false});
    EXPECT_TRUE(skipIntro->button->toggled);
    EXPECT_TRUE(settings().GetBool("Game.SkipIntroCutscene"));

    // Written while the sound category is not shown, so the slider can only pick the value up when
    // the category is selected.
    settings().SetValue("MusicVolume", Variant(0.4f));
    // Category 2 is Sound. The call returns true because the selection changes; the same category
    // in the same state would give false.
    ASSERT_TRUE(menu->SelectCategory(2, false, false));
    auto* music = dynamic_cast<OptionsSlider*>(menu->categories[2].rows[0].get());
    ASSERT_NE(music, nullptr);
    // The slider position is not the raw setting: a stored 0.4 appears as 0.5.
    EXPECT_FLOAT_EQ(music->slider->value, 0.5f) << "a shown category reads its values";

    // A slider shows a getter's value past the end as full without storing anything.
    int stored = 0;
    // This row stands outside any menu, with its own getter and setter. The getter's 1.25 is
    // limited to 1.0 for display, and the setter's counter shows that Refresh does not write the
    // limited value back.
    auto loud = std::make_shared<OptionsSlider>(
        &components_, "menu_options_sound_music", "", [] { return 1.25f; }, [&stored](float) { ++stored; });
    loud->Refresh();
    ASSERT_NE(loud->slider, nullptr);
    EXPECT_FLOAT_EQ(loud->slider->value, 1.0f);
    EXPECT_EQ(stored, 0);
    // The version goes into its label.
    auto versioned = Open(OptionsMenuHooks{"Release 1 (v2.3)"});
    EXPECT_EQ(versioned->versionLabel->BuildText(), "Release 1 (v2.3)");
}

// A layout without a version label of its own ends the game category with a text row: it shows
// the version in the bundle's small body font, every glyph on the row's line.
TEST_F(OptionsContentTest, TheVersionRowShowsTheVersionInTheSmallBodyFont)
{
    // Fetched from the loaded font set, so the checks below compare the very same font object and
    // not just a name.
    const Font* small = texts_.fonts.FindFont(OptionsMenu::kVersionFont);
    ASSERT_NE(small, nullptr) << "the bundle's font set names " << OptionsMenu::kVersionFont;
    const std::string version = "Release 1 (v2.3)";
    // The header and description keys are empty, so the row consists of its text and the font name
    // given with it.
    auto row =
        std::make_shared<OptionsLabel>(&components_, std::string(), std::string(), version, OptionsMenu::kVersionFont);
    ASSERT_NE(row->text, nullptr);
    EXPECT_EQ(row->text->font, small);
    // No menu updates this row, so the layout has to be made by hand before its elements can be
    // read.
    row->text->UpdateTextLayout();
    ASSERT_NE(row->text->layout, nullptr);
    EXPECT_EQ(row->text->layout->font, small);
    std::string laid;
    // Rebuilds the text from the glyphs that were laid out. An element without a glyph becomes a
    // zero character, so a letter missing from the font makes the strings differ at that place.
    // The cast to char is enough because the version text is plain ASCII.
    for (const TextElement& element : row->text->layout->elements)
        laid.push_back(element.glyph != nullptr ? static_cast<char>(element.glyph->code) : '\0');
    EXPECT_EQ(laid, version);
    // All characters can be laid out and still not fit, so the overflow flag is checked
    // separately.
    EXPECT_FALSE(row->text->textOverflow);
}

TEST_F(OptionsContentTest, TheColumnWrapsAndTheListsReturnToIt)
{
    auto menu = Open();
    // With three languages and no switches changed there are five categories, so this is 4.
    const int32_t last = static_cast<int32_t>(menu->categories.size()) - 1;
    EXPECT_EQ(menu->currentCategory, 0);
    EXPECT_FALSE(menu->SelectCategory(0, false, false)) << "the same category and state";

    UserInput up = Actions({"menu_up"}, kPress);
    menu->HandleInput(up);
    // From category 0 one step up goes to the last index instead of stopping.
    EXPECT_EQ(menu->currentCategory, last) << "up from the first";
    UserInput down = Actions({"menu_down"}, kPress);
    menu->HandleInput(down);
    EXPECT_EQ(menu->currentCategory, 0) << "down from the last";

    // Into the list and back: the menu stays open.
    UserInput accept = Actions({"menu_accept"}, kPress);
    menu->HandleInput(accept);
    // The open flag tells whether the selected category's list is entered, not whether the menu is
    // on screen: below, the first cancel clears it while the menu stays.
    EXPECT_TRUE(menu->open);
    EXPECT_NE(menu->categories[0].list->GetNavigator().GetFocused(), nullptr) << "the first row takes the focus";
    menu->Update(kFrame);
    EXPECT_EQ(menu->descriptionLabel->textKey, "menu_options_confirm_guard_desc");
    // Moving and accepting may already have played cues, so only the difference over the cancel is
    // compared.
    const size_t cuesBefore = sound_.Calls(RecordingSoundPlayer::Kind::Play).size();
    UserInput cancel = Actions({"menu_cancel"}, kPress);
    EXPECT_TRUE(menu->HandleInput(cancel));
    // The first cancel only leaves the list. IsClosing stays false, and the next update shows the
    // category's description again instead of the row's.
    EXPECT_FALSE(menu->open);
    EXPECT_FALSE(menu->IsClosing());
    EXPECT_EQ(sound_.Calls(RecordingSoundPlayer::Kind::Play).size(), cuesBefore + 1) << "the cancel cue";
    menu->Update(kFrame);
    EXPECT_EQ(menu->descriptionLabel->textKey, "menu_options_category_game_desc");

    // Cancel in the column closes.
    UserInput close = Actions({"menu_cancel"}, kPress);
    EXPECT_TRUE(menu->HandleInput(close));
    // Either state will do: the menu may still be on its way out or already be closed.
    EXPECT_TRUE(menu->IsClosing() || menu->closed);
}

TEST_F(OptionsContentTest, TheResetRestoresTheDefaultsOnTheCallersThreadOnlyAfterYes)
{
    // Every one of the 14 settings is moved off its default first. A setting already at its
    // default could not show that the reset touched it, and the count of change events below would
    // come out short.
    for (const auto& [key, value] : kResetValues)
        settings().SetValue(key, value);
    // Kept out of the reset list, because the reset must leave the safe area at this value.
    settings().SetValue("Screen.SafeAreaScale", Variant(0.15f));
    int controlsReset = 0;
    int controlsChanged = 0;
    SystemEvents events;
    EventConnection raised = events.ControlsChanged.Connect([&controlsChanged] { ++controlsChanged; });
    OptionsMenuHooks hooks;
    hooks.resetControls = [&controlsReset] { ++controlsReset; };
    auto menu = Open(hooks);
    // Enters the video list, category 1 with the open state true. The reset is later expected to
    // keep that state and to read the visible rows again.
    menu->SelectCategory(1, true, false);
    auto* vsync = dynamic_cast<OptionsToggle*>(menu->categories[1].rows[1].get());
    ASSERT_NE(vsync, nullptr);
    EXPECT_FALSE(vsync->button->toggled);

    // Answers the oldest question by button name: the index passed to Choose is the name's
    // position in the button list. The popup leaves the queue before the choice is made, so the
    // next call finds the next question. A failed ASSERT in here returns from the lambda only, and
    // the test goes on after the call.
    const auto answer = [this](const char* button) {
        const auto question = std::dynamic_pointer_cast<BasicPopup>(popups_.GetOldest());
        ASSERT_NE(question, nullptr);
        const auto it = std::find(question->buttons.begin(), question->buttons.end(), button);
        ASSERT_NE(it, question->buttons.end());
        popups_.RemovePopup(question);
        question->Choose(static_cast<int>(it - question->buttons.begin()));
    };
    // Remembers the changed values as text, so that answering "no" can be shown to leave each of
    // them as it was.
    std::vector<std::string> before;
    for (const auto& [key, value] : kResetValues)
        before.push_back(settings().GetString(key));
    menu->OnResetPressed();
    answer("no");
    for (size_t i = 0; i < kResetValues.size(); ++i)
        EXPECT_EQ(settings().GetString(kResetValues[i].first), before[i]) << kResetValues[i].first;
    EXPECT_EQ(controlsReset, 0);

    // Every change event of the reset arrives on this thread, before the answer returns.
    const std::thread::id caller = std::this_thread::get_id();
    // Keeps the connections for the rest of the test; they are made only now, after the changes
    // above, so that those are not counted.
    std::vector<EventConnection> watches;
    int changes = 0;
    for (const auto& [key, value] : kResetValues)
        watches.push_back(settings().GetChangeEvent(key).Connect([&changes, caller](const Variant&) {
            // A reset done on a worker thread would fail here, even if the values came out right.
            EXPECT_EQ(std::this_thread::get_id(), caller);
            ++changes;
        }));
    menu->OnResetPressed();
    answer("yes");
    // One event per setting, 14 in all, and they are counted as soon as the answer returns,
    // without waiting or further updates.
    EXPECT_EQ(changes, static_cast<int>(kResetValues.size()));
    for (const auto& [key, value] : kResetValues) {
        const SettingsHandler::Setting* setting = settings().FindSetting(key);
        ASSERT_NE(setting, nullptr) << key;
        // Compared as text, so the one loop serves both the float and the integer settings.
        EXPECT_EQ(setting->value.ToString(), setting->defaultValue.ToString()) << key;
    }
    EXPECT_FLOAT_EQ(settings().GetFloat("Screen.SafeAreaScale"), 0.15f) << "the safe area is kept";
    EXPECT_EQ(controlsReset, 1);
    EXPECT_EQ(controlsChanged, 1);
    // This flag is what makes the menu save the controls when it closes.
    EXPECT_TRUE(menu->bindingsChanged);
    EXPECT_FALSE(menu->resetting);
    EXPECT_TRUE(menu->open) << "the open state is as it was";
    // The toggle was off because the test stored 0. It is on now without an update or a new
    // selection in between, so the reset itself refreshed the row.
    EXPECT_TRUE(vsync->button->toggled) << "the shown rows read their values again";
}

TEST_F(OptionsContentTest, ClosingSavesOnlyWhatChanged)
{
    // Starts from a clean state, so a save can only come from what the menus below change.
    settings().ClearDirty();
    int controlsSaved = 0;
    OptionsMenuHooks hooks;
    hooks.saveControls = [&controlsSaved] {
        ++controlsSaved;
        return true;
    };
    // The hooks are passed by copy and can be used again. Destroying the returned menu at once is
    // a full open and close with no change in between.
    Open(hooks).reset();
    EXPECT_FALSE(FileHandler::FileExists(FileHandler::SaveRoot, "settings.xml")) << "nothing changed";
    EXPECT_EQ(controlsSaved, 0);

    {
        auto menu = Open(hooks);
        // Acts at once, without the delay of OnActivate. The cast to a reference throws if row 4
        // is not a toggle, so no null check is needed.
        dynamic_cast<OptionsToggle&>(*menu->categories[0].rows[4]).OnButton();
        // Stands in for rebinding a key: the settings and the controls are tracked and saved
        // separately.
        menu->bindingsChanged = true;
    }
    // The end of the block destroyed the menu, and that is what wrote the file and cleared the
    // dirty flag.
    EXPECT_TRUE(FileHandler::FileExists(FileHandler::SaveRoot, "settings.xml"));
    EXPECT_FALSE(settings().IsDirty());
    EXPECT_EQ(controlsSaved, 1);
    std::ifstream file(FileHandler::GetPath("settings.xml", FileHandler::SaveRoot));
    std::stringstream saved;
    saved << file.rdbuf();
    // The toggle starts off, so one press stores 1, and the saved text has to hold the setting's
    // key with that value.
    EXPECT_NE(saved.str().find(R"(Key="Game.SkipIntroCutscene" Value="1")"), std::string::npos) << saved.str();
}

// The hooks the program gives its options menus: the input category holds one row per bindable
// action the switches show, a language row starts the switch, and closing the menu inside the
// countdown ends it.
TEST_F(OptionsContentTest, TheProgramsHooksFillTheInputRowsAndRunTheLanguageSwitch)
{
    // Shared between the test and the hooks, so it can still be read after the menu is gone.
    auto state = std::make_shared<LanguageSwitchState>();
    OptionsMenuHooks hooks;
    OptionsMenuModalServices modal;
    modal.components = &components_;
    modal.language.state = state;
    // Has to come before Open, which takes a copy of the hooks; steps added later would not reach
    // the menu.
    AddModalSteps(hooks, modal);
    {
        auto menu = Open(hooks);
        const OptionsCategory* input = Find(*menu, "Input");
        ASSERT_NE(input, nullptr);
        // Both sides follow the same menu switches. The check for a non-empty list after it keeps
        // 0 == 0 from passing.
        EXPECT_EQ(input->rows.size(), GetShownBindableActions(MenuDefinition::FindDefault()).size());
        EXPECT_FALSE(input->rows.empty());
        const OptionsCategory* languages = Find(*menu, "Language");
        ASSERT_NE(languages, nullptr);
        ASSERT_EQ(languages->rows.size(), 3u);
        auto* german = dynamic_cast<OptionsToggle*>(languages->rows[1].get());
        ASSERT_NE(german, nullptr);
        german->OnButton();
        // Choosing German does not change the language yet: it records "de" as pending and starts
        // a countdown. The end of the block destroys the menu while that countdown is still
        // running, which is the case the checks after it are about.
        EXPECT_TRUE(state->switching);
        EXPECT_EQ(state->pendingLanguage, "de");
        EXPECT_GT(state->countdown, 0.0f);
    }
    EXPECT_FALSE(state->switching) << "the closed menu's switch was cancelled";
    EXPECT_TRUE(state->pendingLanguage.empty());
}

} // namespace
} // namespace options_content
} // namespace qrn::test
