// The in-game items menu over test boxes: its three buttons in order and what they run, its bar's
// single back prompt, and the way back with the cancel cue, once, through the closing animation.
#include "Game/Hud/Menus/ItemsMenu.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/Button.h"
#include "Framework/Code/Common/UI/IndicatorBar.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Game/Hud/HudWidgetTypes.h"

#include "tests/Game/Hud/Menus/BigButtonLayout.h"
#include "tests/Game/Hud/Menus/ItemsMenuLayouts.h"
#include "tests/Support/DesignView.h"
#include "tests/Support/PromptContent.h"
#include "tests/Support/RecordingSoundPlayer.h"

namespace qrn::test {
namespace {

// The name handed to the components as their cancel sound; CancelCues counts plays of this cue and
// of no other, so the two have to match.
constexpr const char* kCancelCue = "cancel_cue";

class ItemsMenuTest : public ::testing::Test
{
protected:
    ItemsMenuTest()
    {
        // Both registrations come before Make builds a menu from the written layout: the children
        // are created by widget type, and the bar test needs "indicatorbar_bot" to come out as an
        // IndicatorBar.
        MenuItem::RegisterBuiltinTypes();
        RegisterHudWidgetTypes();
        content_.components.sound = &sound_;
        content_.components.cancelSoundName = kCancelCue;
    }

    // Builds a menu on the shared components and runs one update at clock 0, so the tests start
    // from a menu that has been through a frame. Two menus made in one test share sound_, and
    // their cues add up.
    std::shared_ptr<ItemsMenu> Make()
    {
        auto menu = std::make_shared<ItemsMenu>(&content_.components);
        menu->Update(FrameParams{kStep, 0.0, false});
        return menu;
    }

    // Filters on the kind of call as well as the cue, so a recorded call that is not a Play does
    // not count even if it names the cancel cue.
    int CancelCues() const
    {
        int cues = 0;
        for (const RecordingSoundPlayer::Call& call : sound_.calls)
            cues += call.kind == RecordingSoundPlayer::Kind::Play && call.cue == kCancelCue ? 1 : 0;
        return cues;
    }

    // 0.05 s, one frame of the layout at 20 a second; the two "outro" frames therefore last about
    // two updates.
    static constexpr float kStep = 1.0f / 20.0f;
    DesignViewScope view_;
    // Six frames at 20 a second: "intro" 0-1, "idle" 2-3, "outro" 4-5.
    PromptContent content_{[](const std::string& dir) {
        LayoutSprites menus;
        AddBigButtonLayout(menus);
        AddItemsMenuLayouts(menus, 6).labelRecords = {{0, "intro"}, {2, "idle"}, {4, "outro"}};
        menus.WriteSet(dir, ItemsMenu::kLayoutSet);
    }};
    RecordingSoundPlayer sound_;
};

TEST_F(ItemsMenuTest, TheButtonsRunTheirCallbacksInOrderAndUnsetOnesNothing)
{
    const std::shared_ptr<ItemsMenu> menu = Make();
    ASSERT_EQ(menu->buttons.size(), 3u);
    const char* keys[] = {"menu_items_inventory", "menu_items_character", "menu_items_hats"};
    // Below zero, so that a first button at the very top (y = 0) still passes the strict
    // comparison.
    float previousTop = -1.0f;
    for (size_t i = 0; i < menu->buttons.size(); ++i) {
        const std::shared_ptr<Label> label = menu->buttons[i]->innerLabel.lock();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->textKey, keys[i]);
        // Stacked downwards in the order of the callbacks.
        EXPECT_GT(menu->buttons[i]->screenRect.y, previousTop);
        previousTop = menu->buttons[i]->screenRect.y;
    }
    // Run while no callback is set: a button has to cope with an empty one.
    for (const std::shared_ptr<CompoundButton>& button : menu->buttons)
        button->Activate();
    std::vector<std::string> calls;
    menu->inventoryCallback = [&calls] { calls.push_back("inventory"); };
    menu->charactersCallback = [&calls] { calls.push_back("characters"); };
    menu->hatsCallback = [&calls] { calls.push_back("hats"); };
    // Pressed out of order on purpose: 2, 0, 1 must give hats, inventory, characters, which shows
    // that each button is tied to its own callback and not to the sequence of presses.
    for (size_t i : {2u, 0u, 1u})
        menu->buttons[i]->Activate();
    EXPECT_EQ(calls, (std::vector<std::string>{"hats", "inventory", "characters"}));
    // Opening an inventory leaves the menu open.
    EXPECT_FALSE(menu->closed);
    EXPECT_FALSE(menu->IsClosing());
}

TEST_F(ItemsMenuTest, TheBarHoldsOnlyATextlessBackThatCloses)
{
    const std::shared_ptr<ItemsMenu> menu = Make();
    // Null both when the child is missing and when it is of another type; the assertion stops
    // either before the bar is read.
    auto* bar = dynamic_cast<IndicatorBar*>(menu->FindChild("indicatorbar_bot"));
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->entries.size(), 1u);
    const IndicatorBarEntry& back = bar->entries.front();
    EXPECT_EQ(back.actionName, "menu_cancel");
    EXPECT_EQ(back.kind, IndicatorBarKind::Back);
    EXPECT_TRUE(back.text.empty());
    ASSERT_TRUE(back.onActivate);
    // Runs the prompt's function directly, without an input event, and must have the same effect
    // as the cancel action: one cue and the start of closing.
    back.onActivate();
    EXPECT_EQ(CancelCues(), 1);
    EXPECT_TRUE(menu->IsClosing());
}

TEST_F(ItemsMenuTest, CancelPlaysTheCueOnceAndClosesAfterTheOutro)
{
    const std::shared_ptr<ItemsMenu> menu = Make();
    int closes = 0;
    menu->onCloseCallback = [&closes] { ++closes; };
    // Each round has a fresh UserInput, so the second press is not one that the first round
    // already used up.
    for (int i = 0; i < 2; ++i) {
        UserInput input;
        input.GetAction("menu_cancel").Press();
        // Taken both times: the second arrives while the outro plays and does nothing.
        EXPECT_TRUE(menu->HandleInput(input)) << i;
    }
    EXPECT_EQ(CancelCues(), 1);
    EXPECT_TRUE(menu->IsClosing());
    EXPECT_FALSE(menu->closed);
    double clock = 0.0;
    // The limit of 20 frames, one second in all, ends the loop even if the menu fails to close;
    // the outro needs far less.
    for (int frame = 0; frame < 20 && !menu->closed; ++frame) {
        clock += kStep;
        menu->Update(FrameParams{kStep, clock, false});
    }
    EXPECT_TRUE(menu->closed);
    EXPECT_EQ(closes, 1);

    // Any other action goes to the menu's own handling and closes nothing.
    const std::shared_ptr<ItemsMenu> other = Make();
    UserInput input;
    input.GetAction("menu_down").Press();
    // The result is left unchecked, as the test makes no claim about whether the menu takes this
    // action.
    other->HandleInput(input);
    EXPECT_FALSE(other->IsClosing());
    // Still the one cue of the first menu, since both menus play through the same recorder.
    EXPECT_EQ(CancelCues(), 1);
}

} // namespace
} // namespace qrn::test
