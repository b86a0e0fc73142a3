/*
 * Checks the state behind the main menu: first the static helpers that judge a save's version,
 * choose the logo and read the entry setting, then a whole Menus object driven by hand. The
 * fixture gives that object test content, profile slots and a popup queue, and a callback that
 * records its state requests instead of carrying them out. Tests that need a running state call
 * Enter() first, which steps past the loading indicator. After that they change a slot or a
 * setting, call the state and look at the popups, the current menu and the recorded requests. A
 * menu switch shows only after a further Update.
 */
#include "Game/Front/Menus.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Framework/Code/Common/Core/Variant.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/Services/LocalizationHandler.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Framework/Code/Common/Services/WorkQueue.h"
#include "Framework/Code/Common/UI/Menu.h"
#include "Framework/Code/Common/UI/Popup.h"
#include "Game/Definitions/Base/DifficultyDefinition.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Definitions/Mission/TerritoryDefinition.h"
#include "Game/Front/LoadingMenu.h"
#include "Game/Hud/Menus/CreditsMenu.h"
#include "Game/Hud/Menus/RankingMenu.h"
#include "Game/Persistence/ProfileSaves.h"

#include "tests/Game/DefineSupport.h"
#include "tests/Game/Front/FrontStateContent.h"
#include "tests/Support/LayoutSprites.h"

namespace qrn {
namespace menus_test {

TEST(MenusTest, SaveVersionComparedWithoutItsMajorNumber)
{
    // This program is 2.5.2.1: minor, patch and build pack to 50201.
    const struct
    {
        // The leading digit is dropped before the comparison: 20050300 leaves 50300, which is
        // above 50201 and so newer, while 30000000 leaves 0. For the same reason 10060000 counts
        // as newer, with 60000, although its major number is lower.
        int32_t version;
        bool newer;
    } cases[] = {
        {20050300, true}, {20050201, false}, {30000000, false}, {20050202, true}, {10060000, true}, {0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Menus::IsSaveNewer(c.version), c.newer) << c.version;
}

TEST(MenusTest, LogoFollowsTheLanguage)
{
    const struct
    {
        // Japanese must match as a whole, so "jax" gets the plain logo. Chinese matches by its
        // first two letters, so "zh-TW" counts too, while the single letter "z" is too short.
        const char* language;
        const char* logo;
    } cases[] = {
        {"ja", "Textures/tolva_logo_japan"}, {"jax", "Textures/tolva_logo"},
        {"zh", "Textures/tolva_logo_china"}, {"zh-TW", "Textures/tolva_logo_china"},
        {"en", "Textures/tolva_logo"},       {"z", "Textures/tolva_logo"},
        {"", "Textures/tolva_logo"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Menus::LogoTextureName(c.language), c.logo) << c.language;
}

TEST(MenusTest, TriggerMenuIsReadOnceAndPicksTheEntryMenu)
{
    SettingsHandler settings;
    settings.Declare("Menus.TriggerMenu", "", Variant(std::string()), SettingPersistence::Temporary,
                     SettingVisibility::Internal);
    const struct
    {
        // An empty setting means the main menu, but a value that names no entry menu opens none.
        // "profiles_menu" is the beginning of a known value and still gives None, so the whole
        // text has to match.
        const char* trigger;
        Menus::EntryMenu menu;
    } cases[] = {
        {"", Menus::EntryMenu::Main},
        {"profiles_menu_profile_broken", Menus::EntryMenu::BrokenProfile},
        {"cutscene_menu", Menus::EntryMenu::Cutscenes},
        {"profiles_menu", Menus::EntryMenu::None},
    };
    for (const auto& c : cases) {
        settings.SetValue("Menus.TriggerMenu", Variant(std::string(c.trigger)));
        EXPECT_EQ(Menus::TakeEntryMenu(settings), c.menu) << c.trigger;
        // The next entry finds the default: the main menu.
        EXPECT_EQ(settings.GetString("Menus.TriggerMenu"), "") << c.trigger;
        // The first call has emptied the setting, so whatever the case was, a second call finds
        // the main menu.
        EXPECT_EQ(Menus::TakeEntryMenu(settings), Menus::EntryMenu::Main) << c.trigger;
    }
}

// A state over the test content, entered by hand without the worker: the trigger setting holds a
// value that opens no menu, so the test chooses what shows.
class MenusStateTest : public ::testing::Test
{
protected:
    MenusStateTest()
    {
        // The definition tables are shared by all tests in the program, so they are emptied before
        // use here and again in the destructor.
        TableOf<MenuDefinition>().Clear();
        test::Define<MenuDefinition>("default");
        content_.settings.Declare("Menus.TriggerMenu", "", Variant(std::string()), SettingPersistence::Temporary,
                                  SettingVisibility::Internal);
        // Before the start: the content's file directory is read once, then.
        content_.AddFile("en.csv", "popup_info_profile_corrupt_title\tProfile broken\n"
                                   "popup_info_profile_corrupt_text\tThe profile could not be read.\n");
        // The ranking's layout, bare: the end of the game opens it.
        test::LayoutSprites mainMenus;
        mainMenus.AddBox("menu_ranking", 1920.0f, 1080.0f);
        // The layout goes into the content directory before Start() too, so that it is there when
        // the content is read.
        mainMenus.WriteSet(content_.ContentDir(), "Menus/main_menus");
        content_.Start();
        content_.components.profileSaves = &profiles_;
        PopupQueue::SetGlobal(&popups_);
        // The state is built last, once the components point to the profiles and the popup queue
        // is the global one. Its requests end up in requests_ and switch nothing.
        state_ = std::make_unique<Menus>(
            [this](const StateRequest& request) {
                requests_.push_back(request);
                return 0;
            },
            &content_.components);
    }
    ~MenusStateTest() override
    {
        // The state goes first, while the popup queue and the definitions it may still use are in
        // place.
        state_.reset();
        PopupQueue::SetGlobal(nullptr);
        TableOf<MenuDefinition>().Clear();
        TableOf<DifficultyDefinition>().Clear();
    }

    // Brings the state to where it takes input. The loop stops after 100 steps, five seconds of
    // game time, so an indicator that never goes away fails the check below instead of hanging the
    // test. The asserts need a function that returns void.
    void Enter()
    {
        content_.settings.SetValue("Menus.TriggerMenu", Variant(std::string("none")));
        state_->OnEnter();
        // The loading indicator fades out before anything else updates.
        for (int i = 0; i < 100 && state_->GetLoadingMenu() != nullptr; ++i)
            state_->Update(FrameParams{0.05f});
        ASSERT_EQ(state_->GetLoadingMenu(), nullptr);
        ASSERT_TRUE(state_->IsActive());
    }
    // An empty menu on the first view without an outro, so it is closed as soon as another menu is
    // asked for.
    std::shared_ptr<Menu> MakeMenu() { return Menu::Menu_Empty(nullptr, 0); }
    // Gives an empty string when no popup waits, so a table can write "" for "no popup". The cast
    // is unchecked and holds only while the popup at the front is a BasicPopup.
    std::string NewestPopupTitle() const
    {
        if (popups_.IsEmpty())
            return {};
        return std::static_pointer_cast<BasicPopup>(popups_.GetPopups().front())->title;
    }

    test::FrontStateContent content_;
    ProfileSaves profiles_;
    PopupQueue popups_;
    std::vector<StateRequest> requests_;
    std::unique_ptr<Menus> state_;
};

TEST_F(MenusStateTest, ASecondMenuWhileOneIsPendingIsDropped)
{
    Enter();
    const std::shared_ptr<Menu> first = MakeMenu();
    const std::shared_ptr<Menu> second = MakeMenu();
    const std::shared_ptr<Menu> third = MakeMenu();
    // With no menu showing, the first one becomes current at once, without an update.
    state_->ShowMenu(first, "first", false);
    EXPECT_EQ(state_->GetCurrentMenu(), first.get());
    state_->ShowMenu(second, "second", false);
    // Only one menu can wait. The second keeps its place, and the third is neither queued nor put
    // in its stead.
    state_->ShowMenu(third, "third", false);
    EXPECT_EQ(state_->GetPendingMenu(), second.get());
    // The current menu has no outro: it closes at once, and the pending one takes over.
    EXPECT_TRUE(first->closed);
    state_->Update(FrameParams{0.016f});
    EXPECT_EQ(state_->GetCurrentMenu(), second.get());
    EXPECT_EQ(state_->GetPendingMenu(), nullptr);
    // The dropped menu was never shown, so nothing closed it either.
    EXPECT_FALSE(third->closed);
}

TEST_F(MenusStateTest, InputIsIgnoredUntilEnteredAndSwallowedOnceAGameStarts)
{
    UserInput input;
    // The input is empty each time, so the result depends on the state alone: false before
    // entering, false in the open menu, true once a game is starting.
    EXPECT_FALSE(state_->HandleInput(input));
    Enter();
    EXPECT_FALSE(state_->HandleInput(input));
    profiles_.Slots[0].Summary.NewCampaign = false;
    // The program's own version, so the save is not newer and PlayProfile continues it without a
    // popup.
    profiles_.Slots[0].Summary.ProgramVersion = 20050201;
    state_->PlayProfile();
    EXPECT_TRUE(state_->IsStartingGame());
    EXPECT_TRUE(state_->HandleInput(input));
}

TEST_F(MenusStateTest, PlayProfileRefusesBrokenAndNewerSavesAndContinuesTheRest)
{
    Enter();
    const struct
    {
        // Each refused case has one reason: the first save is unreadable but of the right version,
        // the second is readable but newer. The last has a higher major number, which does not
        // count, so it continues like the third.
        bool readable;
        bool newCampaign;
        int32_t version;
        const char* popupTitle; // empty: no popup
        bool continues;
    } cases[] = {
        {false, false, 20050201, "popup_info_profile_corrupt_title", false},
        {true, false, 20050300, "popup_load_game_error_newer_title", false},
        {true, false, 20050201, "", true},
        {true, false, 30000000, "", true},
    };
    for (const auto& c : cases) {
        requests_.clear();
        // The popups and requests of the case before would otherwise be counted in this one.
        while (!popups_.IsEmpty())
            popups_.RemovePopup(popups_.GetPopups().front());
        ProfileSaveSlot& slot = profiles_.Slots[0];
        slot.Readable = c.readable;
        slot.Summary.NewCampaign = c.newCampaign;
        slot.Summary.ProgramVersion = c.version;
        state_->PlayProfile();
        EXPECT_EQ(NewestPopupTitle(), c.popupTitle) << c.version;
        // The assert guards the access to requests_[0] below. A refused save must leave no request
        // at all, only its popup.
        ASSERT_EQ(requests_.size(), c.continues ? 1u : 0u) << c.version;
        if (c.continues) {
            EXPECT_EQ(requests_[0].mode, StateRequestSwitch);
            EXPECT_EQ(requests_[0].stateId, 5);
        }
    }
}

TEST_F(MenusStateTest, ABrokenProfilesMessageShowsInThePlayersLanguage)
{
    PumpedWorkQueue queue;
    LocalizationHandler localization;
    // Loads the en.csv that the fixture wrote, with a tab between key and text. Here the popup
    // must carry the translated texts, where the tests without a language see the bare keys.
    ASSERT_TRUE(localization.LoadLanguage("en", {}, queue));
    Enter();
    profiles_.Slots[0].Readable = false;
    state_->PlayProfile();
    ASSERT_FALSE(popups_.IsEmpty());
    const auto popup = std::static_pointer_cast<BasicPopup>(popups_.GetPopups().front());
    EXPECT_EQ(popup->title, "Profile broken");
    EXPECT_EQ(popup->text, "The profile could not be read.");
    EXPECT_TRUE(requests_.empty());
}

TEST_F(MenusStateTest, QuitEndsTheProgram)
{
    Enter();
    state_->Quit();
    ASSERT_EQ(requests_.size(), 1u);
    // Quitting is told apart by its mode; the state id is only 0.
    EXPECT_EQ(requests_[0].mode, StateRequestQuit);
    EXPECT_EQ(requests_[0].stateId, 0);
}

TEST_F(MenusStateTest, AConfirmedDifficultyStartsTheOpeningCutsceneAndKeepsTheLowestDifficulty)
{
    TableOf<DifficultyDefinition>().Clear();
    // The order of definition gives the positions that the cases below expect: Easy is 0, Regular
    // 1 and Hard 2.
    for (const char* name : {"Easy", "Regular", "Hard"})
        test::Define<DifficultyDefinition>(name).LocalizedNameId = std::string("difficulty_") + name;
    content_.settings.Declare("Cutscene.Name", "", Variant(std::string()), SettingPersistence::Temporary,
                              SettingVisibility::Internal);
    content_.settings.Declare("Cutscene.SystemState", "", Variant(0), SettingPersistence::Temporary,
                              SettingVisibility::Internal);
    Enter();
    const struct
    {
        // The slot keeps the smaller of its old index and the chosen position. Hard after 0 leaves
        // 0, and Easy after 2 gives 0. As an unsigned number -1 is 4294967295, so Hard with 2 is
        // below it and is stored.
        int32_t lowestBefore;
        const char* difficulty;
        int32_t lowestAfter;
    } cases[] = {
        // A fresh slot keeps the largest index, which any position undercuts.
        {0x7FFFFFFF, "Regular", 1},
        {0, "Hard", 0},
        {2, "Easy", 0},
        // Compared unsigned: a negative index counts as the largest.
        {-1, "Hard", 2},
    };
    for (const auto& c : cases) {
        requests_.clear();
        while (!popups_.IsEmpty())
            popups_.RemovePopup(popups_.GetPopups().front());
        SaveSummary& summary = profiles_.Slots[0].Summary;
        summary.DifficultyIndex = c.lowestBefore;
        // This only puts up the question. The slot and the settings change when the player picks
        // the first choice, which Choose(0) does further down.
        state_->ConfirmDifficulty(c.difficulty);
        // Without a language table the keys show: the header, then the difficulty's name.
        ASSERT_EQ(popups_.GetPopups().size(), 1u) << c.difficulty;
        const auto popup = std::static_pointer_cast<BasicPopup>(popups_.GetPopups().front());
        EXPECT_EQ(popup->title, std::string("menu_difficulty_start_popup_header") + "difficulty_" + c.difficulty);
        EXPECT_TRUE(requests_.empty());
        popup->Choose(0);
        // The name follows the choice even where the index does not: after 0 and "Hard" the slot
        // holds "Hard" with index 0.
        EXPECT_EQ(summary.DifficultyName, c.difficulty);
        EXPECT_EQ(summary.DifficultyIndex, c.lowestAfter) << c.difficulty;
        EXPECT_TRUE(state_->IsStartingGame());
        EXPECT_EQ(content_.settings.GetString("Cutscene.Name"), "Scrapper");
        // State 5 is the one PlayProfile asks for directly. Here it is only left in a setting, and
        // the request itself goes to state 3.
        EXPECT_EQ(content_.settings.GetInt("Cutscene.SystemState"), 5);
        ASSERT_EQ(requests_.size(), 1u);
        EXPECT_EQ(requests_[0].mode, StateRequestSwitch);
        EXPECT_EQ(requests_[0].stateId, 3);
    }
}

TEST_F(MenusStateTest, TheEndOfTheGameAsksOnceForTheNewGamePlusNotice)
{
    content_.settings.Declare("Menus.EndGame", "", Variant(0), SettingPersistence::Temporary,
                              SettingVisibility::Internal);
    content_.settings.SetValue("Menus.EndGame", Variant(1));
    // The state has not been entered: the end of the ranking needs only the setting and the popup
    // queue, so it can be called directly.
    state_->OnRankingClosed();
    ASSERT_EQ(popups_.GetPopups().size(), 1u);
    EXPECT_EQ(NewestPopupTitle(), "popup_new_game_plus_menu_title");
    // Read once: the setting is back to its default.
    EXPECT_EQ(content_.settings.GetInt("Menus.EndGame"), 0);
}

// The credits of the end of the game close into the current slot's ranking over the blurred
// backdrop; its close brings the notice, and the end-of-game setting is spent.
TEST_F(MenusStateTest, AtTheEndOfTheGameTheCreditsCloseIntoTheRankingWhoseCloseBringsTheNotice)
{
    // Territories that another test defined would still be in the shared table, so it is emptied
    // before the ranking is built.
    TableOf<TerritoryDefinition>().Clear();
    content_.settings.Declare("Menus.EndGame", "", Variant(0), SettingPersistence::Temporary,
                              SettingVisibility::Internal);
    content_.settings.SetValue("Menus.EndGame", Variant(1));
    // Slot 1 and not 0, so that the 42 rounds found later prove that the ranking reads the current
    // slot and not simply the first.
    profiles_.CurrentSlot = 1;
    profiles_.Slots[1].Summary.RoundsPlayed = 42;
    // Enter() sets a trigger that opens no menu, yet the credits show: the end-of-game setting
    // decides over the trigger.
    Enter();
    ASSERT_NE(dynamic_cast<CreditsMenu*>(state_->GetCurrentMenu()), nullptr)
        << "the end of the game opens on the credits";
    const std::vector<std::string> credits = state_->DumpUi();
    EXPECT_NE(std::find(credits.begin(), credits.end(), "credits prompt=hidden"), credits.end())
        << "the dump shows the credits' skip prompt";
    // Without an outro the credits close at once; the ranking takes over at the next update.
    state_->GetCurrentMenu()->RequestClose();
    state_->Update(FrameParams{0.016f});
    // The cast gives null for a menu of another type, so the assert checks both that a menu has
    // taken over and that it is the ranking.
    auto* ranking = dynamic_cast<RankingMenu*>(state_->GetCurrentMenu());
    ASSERT_NE(ranking, nullptr);
    EXPECT_EQ(ranking->rounds, 42) << "the current slot's summary";
    EXPECT_TRUE(state_->IsBlurred());
    const std::vector<std::string> dump = state_->DumpUi();
    EXPECT_TRUE(std::any_of(dump.begin(), dump.end(), [](const std::string& line) {
        return line.starts_with("rankingdone ");
    })) << "the dump shows the ranking's own lines";
    // The notice must wait for the ranking to close; neither the credits nor the switch may bring
    // it.
    EXPECT_TRUE(popups_.IsEmpty());
    // The bare layout has no outro: the ranking closes at once.
    ranking->RequestClose();
    // No update lies between the request to close and this check, so the notice comes from the
    // close itself.
    ASSERT_EQ(popups_.GetPopups().size(), 1u);
    EXPECT_EQ(NewestPopupTitle(), "popup_new_game_plus_menu_title");
    EXPECT_EQ(content_.settings.GetInt("Menus.EndGame"), 0);
}

} // namespace menus_test
} // namespace qrn
