/*
 * Checks the status bar's money and info labels by building a real bar over small generated
 * sprites and reading its public fields after each call. Money travels from the world's
 * displayedMoney into the first argument of the money label, once while the bar is built and later
 * through Update. Status text goes straight in through SetStatus, while the info label's colour
 * depends on the time handed to Update. Two tests overwrite a label with a marker text, so a
 * rewrite that should not happen becomes visible. The world must hold its starting money before
 * Make runs.
 */
#include "Game/Hud/StatusBar.h"

#include <memory>

#include <gtest/gtest.h>

#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Framework/Code/Common/UI/MenuItemDescription.h"
#include "Game/Hud/GameUIComponents.h"
#include "Game/Persistence/GameSession.h"
#include "Game/World/World.h"

#include "tests/Support/LayoutSprites.h"

namespace qrn {
namespace status_bar_test {

// A 1280 x 60 strip with "label_money" and "label_info", over a World of its own.
class StatusBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MenuItem::RegisterBuiltinTypes();
        sprites_.AddBox("text", 100.0f, 20.0f);
        sprites_.AddBox("strip", 1280.0f, 60.0f,
                        {{"label_money", "text", {10.0f, 10.0f}}, {"label_info", "text", {200.0f, 10.0f}}});
        manager_ = sprites_.Load();
    }
    std::shared_ptr<StatusBar> Make(MenuComponents* components)
    {
        MenuItemDescription description;
        description.Parse("statusbar_top");
        return std::make_shared<StatusBar>(components, nullptr, description,
                                           SpriteRef(manager_->CreateSprite("strip")));
    }
    // The bar takes the pulse phase from the absolute time, so tests pass chosen seconds; the step
    // stays at 0.016 throughout.
    static FrameParams At(double seconds) { return FrameParams{0.016f, seconds, false}; }

    test::LayoutSprites sprites_;
    std::shared_ptr<SpriteManager> manager_;
    GameSession session_;
    World world_{&session_};
    GameUIComponents components_{nullptr, nullptr, nullptr, nullptr, &world_, nullptr, nullptr};
};

TEST_F(StatusBarTest, TheGameComponentsCarryTheBattleAndTheMenuSounds)
{
    EXPECT_EQ(components_.world, &world_);
    EXPECT_EQ(components_.acceptSoundName, "menu_ok");
    EXPECT_EQ(components_.cancelSoundName, "menu_cancel");
}

TEST_F(StatusBarTest, MoneyIsShownFromTheFirstValueAndOnlyWhenItChanges)
{
    // Set before Make, because the checks below run without an Update: the bar has already filled
    // its money label when the constructor returns.
    world_.displayedMoney = 0;
    const std::shared_ptr<StatusBar> bar = Make(&components_);
    ASSERT_NE(bar->labelMoney, nullptr);
    EXPECT_FALSE(bar->hidden);
    EXPECT_FALSE(bar->CanFocus());
    // A money of 0 after the start value of -1 is shown.
    EXPECT_EQ(bar->shownMoney, 0);
    ASSERT_EQ(bar->labelMoney->arguments.size(), 1u);
    EXPECT_EQ(bar->labelMoney->arguments[0], "0");

    // The marker replaces the shown "0" behind the bar's back. An Update with money still at 0
    // must leave it, while the change to 1250 must overwrite it.
    bar->labelMoney->arguments[0] = "untouched";
    bar->Update(At(1.0));
    EXPECT_EQ(bar->labelMoney->arguments[0], "untouched");
    world_.displayedMoney = 1250;
    bar->Update(At(1.1));
    EXPECT_EQ(bar->labelMoney->arguments[0], "1250");
    EXPECT_EQ(bar->shownMoney, 1250);
}

// A status is shown as given, without a string-table lookup; the same text again changes nothing.
TEST_F(StatusBarTest, AStatusIsShownAsGivenAndOnlyWhenItChanges)
{
    const std::shared_ptr<StatusBar> bar = Make(&components_);
    ASSERT_NE(bar->labelInfo, nullptr);
    bar->SetStatus("loadout_done");
    EXPECT_EQ(bar->text, "loadout_done");
    EXPECT_EQ(bar->labelInfo->BuildText(), "loadout_done");
    // This bypasses the bar, whose own text is still "loadout_done", so the repeated SetStatus
    // compares equal and leaves the marker in place.
    bar->labelInfo->SetText("untouched");
    bar->SetStatus("loadout_done");
    EXPECT_EQ(bar->labelInfo->BuildText(), "untouched");
    bar->SetStatus("");
    EXPECT_EQ(bar->text, "");
    EXPECT_EQ(bar->labelInfo->BuildText(), "");
}

TEST_F(StatusBarTest, TheInfoLabelPulsesFromItsColourTowardsRed)
{
    const std::shared_ptr<StatusBar> bar = Make(&components_);
    ASSERT_NE(bar->labelInfo, nullptr);
    Sprite& info = *bar->labelInfo->sprite.sprite;
    info.SetColor(0.0f, 0.0f, 1.0f, 0.5f);
    bar->infoBaseColor = Color4(0.0f, 0.0f, 1.0f, 0.5f);
    // The first pulsing update is halfway; a quarter period later it is red.
    bar->Update(At(2.0));
    EXPECT_FLOAT_EQ(info.color.r, 0.5f);
    EXPECT_FLOAT_EQ(info.color.b, 0.5f);
    EXPECT_FLOAT_EQ(info.color.a, 0.75f);
    // A quarter period of pi/36 s means a full pulse takes pi/9 s, about 0.35 s. Halfway, blue 1
    // and red 0 meet at 0.5 and alpha 0.5 rises to 0.75; at the peak the colour is opaque red.
    bar->Update(At(2.0 + 3.14159265358979 / 36.0));
    EXPECT_NEAR(info.color.r, 1.0f, 1e-5f);
    EXPECT_NEAR(info.color.b, 0.0f, 1e-5f);
    EXPECT_NEAR(info.color.a, 1.0f, 1e-5f);
}

TEST_F(StatusBarTest, WithoutAWorldNothingIsShown)
{
    // The base-class components have no world to offer, so the bar hides itself and shownMoney
    // keeps its start value of -1, even after an Update.
    MenuComponents plain(nullptr, nullptr, nullptr, nullptr, "", "");
    const std::shared_ptr<StatusBar> bar = Make(&plain);
    EXPECT_EQ(bar->world, nullptr);
    EXPECT_TRUE(bar->hidden);
    EXPECT_EQ(bar->shownMoney, -1);
    bar->Update(At(1.0));
    EXPECT_EQ(bar->shownMoney, -1);
}

} // namespace status_bar_test
} // namespace qrn
