// The info card: a sprite's frames as pages, the page number, arrows and buttons; turning, closing
// through the outro, replacing, the names the set lacks; in the HUD root it holds the battle, shows
// in the dump and releases the script's show-card node once it has closed.
#include "Game/Hud/Menus/InfoCardMenu.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/Button.h"
#include "Game/Hud/HudWidgetTypes.h"
#include "Game/Hud/Menus/InfoCardMenuSub.h"
#include "Game/Hud/UserInterface.h"
#include "Game/Script/GameStagedNodes.h"
#include "Game/Script/ScriptSimulator.h"

#include "tests/Game/Hud/PopupLayouts.h"
#include "tests/Game/Hud/UserInterfaceFixture.h"
#include "tests/Game/Script/Simulator/RecordingScriptBattle.h"
#include "tests/Support/DesignView.h"
#include "tests/Support/PromptContent.h"
#include "tests/Support/RecordingSoundPlayer.h"

namespace qrn {
namespace info_card_menu_test {

// The card menu over the animated popup layouts, an English table with the buttons' texts and the
// card's title, and a sound player that records the cues.
class InfoCardMenuTest : public ::testing::Test
{
protected:
    static constexpr float kStep = 1.0f / 64.0f;

    InfoCardMenuTest()
    {
        MenuItem::RegisterBuiltinTypes();
        RegisterHudWidgetTypes();
        content_.components.sound = &sound_;
        menu_ = std::make_shared<InfoCardMenu>(&content_.components);
    }

    void Frame()
    {
        clock_ += kStep;
        menu_->Update(FrameParams{kStep, clock_, false});
    }
    // Frames, at most two seconds of them, until the card has gone; whether it has.
    bool RunUntilHidden()
    {
        for (int i = 0; i < 128 && menu_->shown; ++i)
            Frame();
        return !menu_->shown;
    }
    bool Press(const char* action)
    {
        UserInput input;
        input.GetAction(action).Press();
        return menu_->HandleInput(input);
    }
    std::vector<std::string> TakeCues()
    {
        std::vector<std::string> cues;
        for (const test::RecordingSoundPlayer::Call& call : sound_.Calls(test::RecordingSoundPlayer::Kind::Play))
            cues.push_back(call.cue);
        sound_.calls.clear();
        return cues;
    }
    MenuItem& CardChild(const char* name)
    {
        MenuItem* child = menu_->card->FindChild(name);
        EXPECT_NE(child, nullptr) << name;
        return *child;
    }
    static bool Visible(const MenuItem* item) { return item != nullptr && !item->hidden; }
    std::string NextText() const { return menu_->buttons->nextButton->TextLabel().BuildText(); }
    bool PreviousDisabled() const { return menu_->buttons->previousButton->disabled; }
    size_t CardsInMenu() const
    {
        return static_cast<size_t>(std::count_if(menu_->children.begin(), menu_->children.end(),
                                                 [this](const auto& child) { return child == menu_->card; }));
    }

    test::DesignViewScope view_;
    test::PromptContent content_{[](const std::string& dir) {
        test::WritePopupLayouts(dir, true);
        test::WriteContentFile(dir, "en.csv", "next\tNext\ndone\tDone\nprevious\tBack\ncard_title\tDrill\n");
    }};
    test::RecordingSoundPlayer sound_;
    std::shared_ptr<InfoCardMenu> menu_;
    double clock_ = 0.0;
};

// One frame: "1/1" with no arrows, "done" at once and previous disabled; accept closes it through
// the outro, after which the card is released and the shown flag cleared.
TEST_F(InfoCardMenuTest, ASingleFrameCardShowsOneOfOneAndAcceptClosesIt)
{
    EXPECT_FALSE(menu_->shown);
    menu_->ShowCard("card_one");
    ASSERT_TRUE(menu_->shown);
    ASSERT_NE(menu_->card, nullptr);
    EXPECT_EQ(TakeCues(), std::vector<std::string>{"info_open"});
    EXPECT_EQ(menu_->LastPage(), 0);
    EXPECT_EQ(static_cast<Label&>(CardChild("label_slidenumber")).BuildText(), "1/1");
    EXPECT_FALSE(Visible(menu_->previousArrow));
    EXPECT_FALSE(Visible(menu_->nextArrow));
    EXPECT_TRUE(Visible(menu_->slideNumber));
    EXPECT_EQ(NextText(), "Done");
    EXPECT_TRUE(PreviousDisabled());
    EXPECT_EQ(menu_->DumpLine(),
              "menu card card_one title=\"Drill\" page=1/1 next=\"Done\" enabled prev=\"Back\" disabled");
    Frame();

    Press("menu_accept");
    EXPECT_EQ(TakeCues(), (std::vector<std::string>{content_.components.acceptSoundName, "info_close"}));
    // The outro plays: the card stays until it has ended, and takes no more input meanwhile.
    EXPECT_TRUE(menu_->IsClosing());
    EXPECT_TRUE(menu_->shown);
    Press("menu_accept");
    EXPECT_TRUE(TakeCues().empty());
    ASSERT_TRUE(RunUntilHidden());
    EXPECT_EQ(menu_->card, nullptr);
    EXPECT_EQ(menu_->slideNumber, nullptr);
    EXPECT_TRUE(menu_->children.size() == 1 && menu_->children[0]->name == "card_pos");
    EXPECT_EQ(menu_->DumpLine(), "");
}

// Three frames turned by the keys and the buttons: each page shows its own text, the number, the
// arrows and the buttons follow, and a turn past either end does nothing.
TEST_F(InfoCardMenuTest, AThreeFrameCardPagesForwardAndBack)
{
    menu_->ShowCard("card_three");
    ASSERT_TRUE(menu_->shown);
    Frame();
    TakeCues();
    struct Step
    {
        const char* action; // pressed before the check; null for the opening state
        int32_t page;
        const char* next;
        bool previousDisabled;
        bool turned; // the page cue played
    };
    const Step steps[] = {
        {nullptr, 0, "Next", true, false},
        {"menu_left", 0, "Next", true, false},   // already on the first page
        {"menu_cancel", 0, "Next", true, false}, // cancel on the first page keeps the card
        {"menu_right", 1, "Next", false, true},
        {"menu_accept", 2, "Done", false, true}, // through the focused next button
        {"menu_right", 2, "Done", false, false}, // already on the last page
        {"menu_cancel", 1, "Next", false, true},
        {"menu_left", 0, "Next", true, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.action != nullptr ? step.action : "opened");
        if (step.action != nullptr)
            Press(step.action);
        Frame();
        const std::vector<std::string> cues = TakeCues();
        EXPECT_EQ(std::count(cues.begin(), cues.end(), "info_next"), step.turned ? 1 : 0);
        EXPECT_EQ(menu_->Page(), step.page);
        EXPECT_EQ(NextText(), step.next);
        EXPECT_EQ(PreviousDisabled(), step.previousDisabled);
        EXPECT_EQ(static_cast<Label*>(menu_->slideNumber)->BuildText(), std::to_string(step.page + 1) + "/3");
        EXPECT_EQ(Visible(menu_->previousArrow), step.page > 0);
        EXPECT_EQ(Visible(menu_->nextArrow), step.page < 2);
        for (int32_t page = 0; page < 3; ++page)
            EXPECT_EQ(Visible(&CardChild(("label_page" + std::to_string(page + 1)).c_str())), page == step.page)
                << page;
        EXPECT_TRUE(Visible(&CardChild("label_title")));
        EXPECT_TRUE(menu_->shown);
    }
    // The previous button turns back like the keys; next on the last page closes.
    Press("menu_right");
    menu_->buttons->previousButton->Activate();
    EXPECT_EQ(menu_->Page(), 0);
    menu_->NextPage();
    menu_->NextPage();
    EXPECT_EQ(menu_->Page(), 2);
    EXPECT_FALSE(menu_->IsClosing());
    menu_->NextPage();
    EXPECT_TRUE(menu_->IsClosing());
    EXPECT_TRUE(RunUntilHidden());
}

// A name the set lacks: nothing shows, no cue plays, and a card already up stays as it was.
TEST_F(InfoCardMenuTest, AnUnknownNameChangesNothing)
{
    menu_->ShowCard("no_such_card");
    EXPECT_FALSE(menu_->shown);
    EXPECT_EQ(menu_->card, nullptr);
    EXPECT_TRUE(TakeCues().empty());

    menu_->ShowCard("card_three");
    menu_->ShowPage(1);
    const std::shared_ptr<MenuItem> card = menu_->card;
    TakeCues();
    menu_->ShowCard("no_such_card");
    EXPECT_TRUE(menu_->shown);
    EXPECT_EQ(menu_->card, card);
    EXPECT_EQ(menu_->cardName, "card_three");
    EXPECT_EQ(menu_->Page(), 1);
    EXPECT_TRUE(TakeCues().empty());
}

// A new card replaces the open one at its first page; after a card has closed, the next one opens
// and turns again (its outro no longer counts as closing).
TEST_F(InfoCardMenuTest, ANewCardReplacesTheOpenOneAndOpensAgainAfterAClose)
{
    menu_->ShowCard("card_three");
    menu_->ShowPage(1);
    menu_->ShowCard("card_one");
    EXPECT_EQ(menu_->cardName, "card_one");
    EXPECT_EQ(CardsInMenu(), 1u);
    EXPECT_EQ(menu_->children.size(), 2u);
    EXPECT_EQ(menu_->Page(), 0);
    EXPECT_EQ(static_cast<Label*>(menu_->slideNumber)->BuildText(), "1/1");

    menu_->NextPage();
    ASSERT_TRUE(RunUntilHidden());
    ASSERT_TRUE(menu_->closed);
    menu_->ShowCard("card_three");
    EXPECT_TRUE(menu_->shown);
    EXPECT_FALSE(menu_->closed);
    EXPECT_FALSE(menu_->IsClosing());
    Frame();
    Press("menu_right");
    EXPECT_EQ(menu_->Page(), 1);
    // It stays up across the frames that would have closed the old one.
    for (int i = 0; i < 32; ++i)
        Frame();
    EXPECT_TRUE(menu_->shown);
}

// The card is centred in "card_pos" (800 x 400 at (560, 300)), and its own sprite with it, so that
// its pieces are drawn where their items are.
TEST_F(InfoCardMenuTest, TheCardIsCentredInItsPlace)
{
    menu_->ShowCard("card_three");
    Frame();
    const fpRect& rect = menu_->card->screenRect;
    EXPECT_FLOAT_EQ(rect.x, 660.0f);
    EXPECT_FLOAT_EQ(rect.y, 350.0f);
    EXPECT_FLOAT_EQ(rect.width, 600.0f);
    EXPECT_FLOAT_EQ(rect.height, 300.0f);
    const Sprite& root = *menu_->card->sprite.sprite;
    EXPECT_FLOAT_EQ(root.world.m[12], 660.0f);
    EXPECT_FLOAT_EQ(root.world.m[13], 350.0f);
    const MenuItem& number = CardChild("label_slidenumber");
    EXPECT_FLOAT_EQ(number.screenRect.x, 940.0f);
    EXPECT_FLOAT_EQ(number.screenRect.y, 610.0f);
    EXPECT_FLOAT_EQ(number.sprite.sprite->world.m[12], 940.0f);
    EXPECT_FLOAT_EQ(number.sprite.sprite->world.m[13], 610.0f);
}

// A script's card in the HUD root: the layouts without animations close at once.
class CardScriptBattle : public test::RecordingScriptBattle
{
public:
    explicit CardScriptBattle(UserInterface& ui) : ui_(ui) {}
    void OpenCard(const std::string& card) override
    {
        test::RecordingScriptBattle::OpenCard(card);
        ui_.OpenCard(card);
    }
    bool IsCardOpen() const override { return ui_.IsCardOpen(); }

private:
    UserInterface& ui_;
};

class InfoCardUserInterfaceTest : public ::testing::Test, public test::UserInterfaceHarness
{
protected:
    // The dump's card line; empty when there is none.
    std::string CardLine() const
    {
        for (const std::string& line : ui_->Dump())
            if (line.rfind("menu card ", 0) == 0)
                return line;
        return std::string();
    }
};

// The show-card node opens the card and waits on its shown flag: the battle is held (a modal is
// open) until the player has turned to the end and closed it, and then the node goes on.
TEST_F(InfoCardUserInterfaceTest, TheShowCardNodeWaitsUntilThePlayerClosesTheCard)
{
    CardScriptBattle battle(Ui());
    ScriptSimulator scripts(battle);
    ScriptNodeShowCard node;
    node.card = "card_three";
    EXPECT_FALSE(scripts.NodeShowCard(node));
    ASSERT_TRUE(Ui().IsCardOpen());
    EXPECT_TRUE(Ui().IsModalOpen());
    // The harness has no strings for the card: only the name, the page and the buttons' state count.
    EXPECT_EQ(CardLine(), "menu card card_three title=\"\" page=1/3 next=\"\" enabled prev=\"\" disabled");
    for (int page = 0; page < 2; ++page) {
        Frame();
        EXPECT_FALSE(scripts.NodeShowCard(node));
        EXPECT_TRUE(Ui().IsModalOpen());
        UserInput input;
        EXPECT_TRUE(Press(input, "menu_accept"));
        // Nothing below the card sees the input.
        EXPECT_FALSE(input.IsPressed("menu_accept"));
    }
    EXPECT_EQ(Ui().infoCardMenu->Page(), 2);
    Frame();
    EXPECT_FALSE(scripts.NodeShowCard(node));
    Press("menu_accept");
    Frame();
    EXPECT_FALSE(Ui().IsCardOpen());
    EXPECT_FALSE(Ui().IsModalOpen());
    EXPECT_EQ(CardLine(), "");
    EXPECT_TRUE(scripts.NodeShowCard(node));
    EXPECT_FALSE(node.showing);
    EXPECT_EQ(std::count(battle.log.begin(), battle.log.end(), "OpenCard card_three"), 1);
}

// A card the popup set lacks leaves the battle running and the node goes on at its next run.
TEST_F(InfoCardUserInterfaceTest, AnUnknownCardDoesNotHoldTheBattle)
{
    Ui().OpenCard("no_such_card");
    EXPECT_FALSE(Ui().IsCardOpen());
    EXPECT_FALSE(Ui().IsModalOpen());
    EXPECT_EQ(CardLine(), "");
}

} // namespace info_card_menu_test
} // namespace qrn
