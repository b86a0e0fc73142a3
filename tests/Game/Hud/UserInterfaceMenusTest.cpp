#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Framework/Code/Common/UI/Button.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Game/Battle/BattleMenus.h"
#include "Game/Battle/LootList.h"
#include "Game/Definitions/Base/DifficultyDefinition.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Hud/Menus/AbilityMenu.h"
#include "Game/Hud/Menus/BattleMenuStub.h"
#include "Game/Hud/Menus/DifficultyMenu.h"
#include "Game/Hud/Menus/ExperienceMenu.h"
#include "Game/Hud/Menus/ItemsMenu.h"
#include "Game/Hud/Menus/LootMenu.h"
#include "Game/Hud/Menus/PopupMenuMessage.h"
#include "Game/Hud/Menus/PopupMenuMessageSub.h"
#include "Game/Hud/UserInterface.h"

#include "tests/Game/Hud/UserInterfaceFixture.h"

namespace qrn {
namespace user_interface_menus_test {

using Kind = BattleMenuKind;

class UserInterfaceMenusTest : public ::testing::Test, public test::UserInterfaceHarness
{
protected:
    // Activates the button of the items menu shown in the host that reads the key; false when there
    // is no such menu or button.
    static bool ActivateItemsButton(BattleMenuStub& host, const std::string& key)
    {
        const auto* items = dynamic_cast<const ItemsMenu*>(host.screen.get());
        if (items == nullptr)
            return false;
        for (const std::shared_ptr<CompoundButton>& button : items->buttons) {
            const std::shared_ptr<Label> label = button->innerLabel.lock();
            if (label != nullptr && label->textKey == key) {
                button->Activate();
                return true;
            }
        }
        return false;
    }
};

TEST_F(UserInterfaceMenusTest, TheInventoryOpensInTheModeOfItsTabAndOfTheEncounter)
{
    struct Case
    {
        const char* tab;
        bool inEncounter;
        int32_t mode;
    };
    for (const Case& c : {Case{"menu_items_inventory", false, 0}, Case{"menu_items_inventory", true, 2},
                          Case{"menu_items_character", false, 2}, Case{"menu_items_hats", false, 2}}) {
        SCOPED_TRACE(testing::Message() << c.tab << (c.inEncounter ? " in an encounter" : ""));
        world_.encounter = c.inEncounter ? std::make_shared<EncounterDefinition>() : nullptr;
        Ui().TogglePauseMenu();
        ASSERT_TRUE(Slot(Kind::Pause)->PressButton("menu_loadout"));
        BattleMenuStub* items = Slot(Kind::Items);
        ASSERT_NE(items, nullptr);
        // Shown for a frame before a button is chosen.
        Frame();
        ASSERT_TRUE(ActivateItemsButton(*items, c.tab));
        BattleMenuStub* inventory = Slot(Kind::Inventory);
        ASSERT_NE(inventory, nullptr);
        EXPECT_EQ(inventory->mode, c.mode);
        // Closing the inventory replays the items menu's intro; closing that, the pause menu's.
        ASSERT_TRUE(Press("menu_cancel"));
        Frame();
        EXPECT_EQ(Slot(Kind::Inventory), nullptr);
        EXPECT_EQ(items->introReplays, 1);
        ASSERT_TRUE(Press("menu_cancel"));
        Frame();
        EXPECT_EQ(Slot(Kind::Items), nullptr);
        ASSERT_NE(Slot(Kind::Pause), nullptr);
        EXPECT_EQ(Slot(Kind::Pause)->introReplays, 1);
        Ui().TogglePauseMenu();
        Frame();
        ASSERT_EQ(Slot(Kind::Pause), nullptr);
    }
    // The loot's inventory has the loot mode and runs its caller's callback when it closes.
    int closes = 0;
    EXPECT_TRUE(Ui().OpenLootInventory([&] { ++closes; }));
    ASSERT_NE(Slot(Kind::Inventory), nullptr);
    EXPECT_EQ(Slot(Kind::Inventory)->mode, 3);
    Press("menu_cancel");
    Frame();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(Slot(Kind::Inventory), nullptr);
}

TEST_F(UserInterfaceMenusTest, AReplacedLootMenuLeavesItsSlotAndItsCallbackNeverRuns)
{
    std::vector<std::string> closed;
    ASSERT_TRUE(Ui().OpenLootMenu(nullptr, [&] { closed.push_back("first"); }));
    const std::weak_ptr<MenuItem> first = Ui().slots[static_cast<size_t>(Kind::Loot)];
    ASSERT_TRUE(Ui().OpenLootMenu(nullptr, [&] { closed.push_back("second"); }));
    EXPECT_NE(Slot(Kind::Loot), first.lock().get());
    // Gone once the pass it was replaced in (here none: the next one) is over.
    Frame();
    EXPECT_TRUE(first.expired());
    EXPECT_TRUE(closed.empty());
    // A replaced menu that someone else still holds may close later: still no callback.
    ASSERT_TRUE(Ui().OpenLootMenu(nullptr, [&] { closed.push_back("third"); }));
    const std::shared_ptr<BattleMenuStub> held = Ui().slots[static_cast<size_t>(Kind::Loot)];
    ASSERT_TRUE(Ui().OpenLootMenu(nullptr, [&] { closed.push_back("second"); }));
    held->RequestClose();
    EXPECT_TRUE(held->closed);
    EXPECT_TRUE(closed.empty());
    Press("menu_cancel");
    Frame();
    EXPECT_EQ(closed, std::vector<std::string>{"second"});
    EXPECT_EQ(Slot(Kind::Loot), nullptr);
}

// Loot handling opens the next loot menu from the closing one's callback: the closing menu must
// stay alive until its own input pass is over, and the new one must survive the update that sees
// the old one closed.
TEST_F(UserInterfaceMenusTest, ALootMenuOpenedFromTheClosingOnesCallbackTakesTheSlot)
{
    int opened = 0;
    std::weak_ptr<MenuItem> closing;
    bool aliveAfterReplacing = false;
    std::function<void()> next;
    next = [&] {
        ++opened;
        closing = Ui().slots[static_cast<size_t>(Kind::Loot)];
        Ui().OpenLootMenu(nullptr, opened < 3 ? next : std::function<void()>());
        aliveAfterReplacing = !closing.expired();
    };
    Ui().OpenLootMenu(nullptr, next);
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        BattleMenuStub* shown = Slot(Kind::Loot);
        ASSERT_NE(shown, nullptr);
        ASSERT_TRUE(Press("menu_cancel"));
        EXPECT_EQ(opened, round);
        EXPECT_TRUE(aliveAfterReplacing);
        // The input pass is over: the replaced menu is gone, the new one holds the slot.
        EXPECT_TRUE(closing.expired());
        ASSERT_NE(Slot(Kind::Loot), nullptr);
        EXPECT_NE(Slot(Kind::Loot), shown);
        EXPECT_FALSE(Slot(Kind::Loot)->closed);
        Frame();
        ASSERT_NE(Slot(Kind::Loot), nullptr);
    }
    // The last one has no follow-up.
    Press("menu_cancel");
    Frame();
    EXPECT_EQ(opened, 3);
    EXPECT_EQ(Slot(Kind::Loot), nullptr);
}

TEST_F(UserInterfaceMenusTest, LeavingTheBuyMenuDeclinesAndTheDifficultyMenuOnlyClosesOnCancel)
{
    std::vector<int32_t> answers;
    BuyMenuRequest request;
    request.answer = [&](int32_t index) { answers.push_back(index); };
    Ui().OpenBuyMenu(std::move(request));
    Press("menu_cancel");
    Frame();
    EXPECT_EQ(answers, std::vector<int32_t>{0});
    EXPECT_EQ(Slot(Kind::Buy), nullptr);

    int chosen = 0;
    Ui().OpenDifficultyMenu([&] { ++chosen; });
    ASSERT_NE(Ui().difficultyMenu, nullptr);
    EXPECT_EQ(Ui().difficultyMenu->mode, 1);
    EXPECT_TRUE(Ui().IsBattleMenuOpen());
    EXPECT_FALSE(Ui().CanOpenPauseMenu());
    Press("menu_cancel");
    Frame();
    EXPECT_EQ(chosen, 0);
    EXPECT_EQ(Ui().difficultyMenu, nullptr);
    // An empty name closes the menu and changes nothing.
    Ui().OpenDifficultyMenu([&] { ++chosen; });
    Ui().OnDifficultyChosen("", [&] { ++chosen; });
    EXPECT_TRUE(Ui().difficultyMenu->closed);
    EXPECT_EQ(chosen, 0);
}

// In a game the difficulty menu starts on the campaign's difficulty; accepting it takes that one
// and closes the menu.
TEST_F(UserInterfaceMenusTest, TheDifficultyMenuInAGameStartsOnTheCampaignsDifficultyAndTakesTheChoice)
{
    TableOf<DifficultyDefinition>().Clear();
    for (const char* name : {"Easy", "Regular", "Hard"})
        test::Define<DifficultyDefinition>(name);
    session_.persistent->Summary.DifficultyName = "Regular";
    int chosen = 0;
    Ui().OpenDifficultyMenu([&] { ++chosen; });
    ASSERT_NE(Ui().difficultyMenu, nullptr);
    EXPECT_EQ(Ui().difficultyMenu->FocusedName(), "Regular");
    const std::vector<std::string> dump = Ui().Dump();
    EXPECT_NE(std::find(dump.begin(), dump.end(), "menu difficulty"), dump.end());
    Press("menu_down");
    Frame();
    Press("menu_accept");
    for (int i = 0; i < 12 && Ui().difficultyMenu != nullptr; ++i)
        Frame();
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(session_.persistent->Summary.DifficultyName, "Hard");
    EXPECT_EQ(Ui().difficultyMenu, nullptr);
    TableOf<DifficultyDefinition>().Clear();
}

TEST_F(UserInterfaceMenusTest, OpenMenusBlockThePauseMenuAndTheBattleSeesThemOpen)
{
    EXPECT_FALSE(Ui().IsBattleMenuOpen());
    Ui().OpenExperienceMenu(ExperienceView{}, {});
    EXPECT_TRUE(Ui().IsBattleMenuOpen());
    EXPECT_FALSE(Ui().CanOpenPauseMenu());
    // Only the pause menu, the card and popups hold the battle.
    EXPECT_FALSE(Ui().IsModalOpen());
    // The first back skips to the screen's prompt, where the second one closes it.
    Press("menu_cancel");
    EXPECT_TRUE(Ui().IsBattleMenuOpen());
    ASSERT_TRUE(RunToAfterMissionPrompts());
    Press("menu_cancel");
    Frame();
    EXPECT_FALSE(Ui().IsBattleMenuOpen());
    EXPECT_TRUE(Ui().CanOpenPauseMenu());
}

// A level reached on the experience screen shows that member's ability menu, its perk to reveal.
TEST_F(UserInterfaceMenusTest, TheExperienceScreensLevelUpOpensTheMembersAbilityMenu)
{
    Ui().OpenExperienceMenu(ExperienceView{}, {});
    BattleMenuStub* host = Slot(Kind::Experience);
    ASSERT_NE(host, nullptr);
    auto* experience = dynamic_cast<ExperienceMenu*>(host->screen.get());
    ASSERT_NE(experience, nullptr);
    ASSERT_TRUE(experience->abilityMenuOpener);
    const std::shared_ptr<Menu> opened = experience->abilityMenuOpener("piper", 100, 1);
    const auto* abilities = dynamic_cast<const AbilityMenu*>(opened.get());
    ASSERT_NE(abilities, nullptr);
    EXPECT_EQ(abilities->memberName, "piper");
    EXPECT_EQ(abilities->session, &session_);
}

// Popups are shown oldest first, one at a time; a two-button question starts on its "yes"
// button; an answered popup with a minimum display time stays on screen until that has run out.
TEST_F(UserInterfaceMenusTest, PopupsShowOldestFirstAndAnswerWithTheFocusedButton)
{
    PopupQueue& queue = Ui().GetPopups();
    std::shared_ptr<BasicPopup> question = queue.ShowPopupQuestion("title", "sure?", -1.0f);
    std::shared_ptr<BasicPopup> message = queue.ShowPopupMessage("done", "title", -1.0f);
    std::vector<int> answers;
    const EventConnection connection = question->answer.Connect([&](int chosen) { answers.push_back(chosen); });
    const auto focused = [this] { return Ui().popupMenu->message->sub->GetNavigator().GetFocused(); };
    Frame();
    ASSERT_EQ(Ui().popupMenu->shown, question);
    EXPECT_EQ(focused(), Ui().popupMenu->message->sub->yesButton);
    EXPECT_TRUE(Ui().IsModalOpen());
    // Every input is the popup's while it shows.
    EXPECT_TRUE(Press("menu_down"));
    EXPECT_FALSE(question->closed);
    question->delay = 2 * kStep;
    Press("menu_accept");
    EXPECT_EQ(answers, std::vector<int>{1});
    Frame();
    EXPECT_EQ(Ui().popupMenu->shown, question);
    Frame();
    EXPECT_EQ(Ui().popupMenu->shown, nullptr);
    EXPECT_FALSE(Ui().popupMenu->IsShowing());
    Frame();
    ASSERT_EQ(Ui().popupMenu->shown, message);
    EXPECT_EQ(focused(), Ui().popupMenu->message->sub->okButton);
    UserInput input;
    input.GetAction("menu_left").Press();
    Press(input, "menu_accept");
    EXPECT_EQ(message->chosen, 0);
    Frame();
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_FALSE(Ui().IsModalOpen());
}

// The loot opener shows the mission's list in the loot menu: back is refused while a chest is
// closed, "skip" opens it and credits the money inside, and only then does back close the menu
// and run the callback.
TEST_F(UserInterfaceMenusTest, TheLootMenuShowsTheListAndClosesOnlyOnceAllIsOpenedAndSeen)
{
    auto list = std::make_shared<LootList>();
    LootListEntry& chest = list->entries.emplace_back();
    chest.name = "chest";
    chest.children.resize(2);
    chest.children[0].name = "map";
    chest.children[1].name = "coins";
    chest.children[1].amount = 30;
    int closes = 0;
    ASSERT_TRUE(Ui().OpenLootMenu(list, [&] { ++closes; }));
    BattleMenuStub* host = Slot(Kind::Loot);
    ASSERT_NE(host, nullptr);
    const auto* loot = dynamic_cast<const LootMenu*>(host->screen.get());
    ASSERT_NE(loot, nullptr);
    EXPECT_EQ(loot->loot, list);
    Frames(2);
    ASSERT_TRUE(Press("menu_cancel"));
    Frame();
    EXPECT_EQ(Slot(Kind::Loot), host);
    EXPECT_EQ(closes, 0);
    ASSERT_TRUE(Press("skip"));
    EXPECT_EQ(session_.persistent->Stash.Money, 130);
    ASSERT_TRUE(Press("menu_cancel"));
    Frame();
    EXPECT_EQ(Slot(Kind::Loot), nullptr);
    EXPECT_EQ(closes, 1);
}

} // namespace user_interface_menus_test
} // namespace qrn
