// One icon of the action bar: its children, counters, scaling and the pointer shield it raises
// for the battle.
#include "Game/Hud/ActionIcon.h"

#include <gtest/gtest.h>

#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Framework/Code/Common/UI/Button.h"
#include "Framework/Code/Common/UI/Label.h"

#include "tests/Game/Hud/ActionBarFixture.h"

namespace qrn::test {
namespace {

// Works on a bare icon, with no bar, unit or sound player around it. The world is there because
// the icon's pointer handling writes hudPointerTimer into it.
class ActionIconTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The built-in types are enough, as the icon is constructed directly and not looked up by
        // a type name.
        MenuItem::RegisterBuiltinTypes();
        AddActionLayout(sprites_);
        manager_ = sprites_.Load();
        MenuItemDescription description;
        description.Parse("action_wrapper");
        icon_ = std::make_shared<ActionIcon>(&components_, description,
                                             SpriteRef(manager_->CreateSprite("action_wrapper")), nullptr);
    }

    // The icon comes last so that it is destroyed first, while the components, world and sprites
    // it was built from still exist.
    LayoutSprites sprites_;
    std::shared_ptr<SpriteManager> manager_;
    GameSession session_;
    World world_{&session_};
    GameUIComponents components_{nullptr, nullptr, nullptr, nullptr, &world_, nullptr, nullptr};
    std::shared_ptr<ActionIcon> icon_;
};

TEST_F(ActionIconTest, FindsItsChildrenAndStartsWithTheCountersHidden)
{
    // These are ASSERTs because the lines below dereference the children; a missing one ends the
    // test instead of crashing it.
    ASSERT_NE(icon_->actionItem, nullptr);
    ASSERT_NE(icon_->button, nullptr);
    ASSERT_NE(icon_->iconPanel, nullptr);
    ASSERT_NE(icon_->cooldownLabel, nullptr);
    ASSERT_NE(icon_->consumablePanel, nullptr);
    ASSERT_NE(icon_->consumableLabel, nullptr);
    EXPECT_TRUE(icon_->consumablePanel->hidden);
    EXPECT_TRUE(icon_->consumableLabel->hidden);
    // The rectangles come straight from AddActionLayout: button_box is 50 x 50 at (5, 5), the
    // cooldown's "text" box 20 x 10 at (40, 0).
    EXPECT_EQ(icon_->buttonRect, (fpRect{5.0f, 5.0f, 50.0f, 50.0f}));
    EXPECT_EQ(icon_->cooldownRect, (fpRect{40.0f, 0.0f, 20.0f, 10.0f}));
    // Clicks reach the bar even on a disabled button, and the icon makes no sound of its own.
    EXPECT_TRUE(icon_->button->activateSound.empty());
    EXPECT_TRUE(icon_->button->activateWhenDisabled);
    int clicks = 0;
    // The callback is set after the icon was built, so the button has to reach it through the icon
    // at the moment of the click.
    icon_->clickCallback = [&clicks] { ++clicks; };
    icon_->button->disabled = true;
    icon_->button->Activate();
    EXPECT_EQ(clicks, 1);
}

TEST_F(ActionIconTest, APointerActionOnTheButtonShieldsTheBattle)
{
    // Each row gives the pointer's place, its state this frame, whether the button was already
    // held, and the timer expected afterwards: 1 if the shield went up, 0 if not.
    struct Case
    {
        const char* what;
        float x, y;
        bool released, pressedBefore, tapped;
        float timer;
    };
    // The button covers x 5..55 and y 5..55: left and top edges inside, right and bottom outside.
    const Case cases[] = {
        {"release of a press inside", 30.0f, 30.0f, true, true, false, 1.0f},
        {"release without a press", 30.0f, 30.0f, true, false, false, 0.0f},
        {"tap on the left top edge", 5.0f, 5.0f, false, false, true, 1.0f},
        {"tap on the right edge", 55.0f, 30.0f, false, false, true, 0.0f},
        {"tap below", 30.0f, 55.0f, false, false, true, 0.0f},
        {"release of a press outside", 70.0f, 30.0f, true, true, false, 0.0f},
        {"pointer only moving", 30.0f, 30.0f, false, false, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this reset, a row that raises the timer to 1 would spoil the next row that
        // expects 0.
        world_.hudPointerTimer = 0.0f;
        // Set by hand in place of an earlier frame's press. A release counts only with this flag
        // set, whereas a tap needs no press before it.
        icon_->button->pressed = c.pressedBefore;
        UserInput input;
        input.pointerX = c.x;
        input.pointerY = c.y;
        input.pointerReleased = c.released;
        input.tapped = c.tapped;
        icon_->HandleInput(input);
        EXPECT_FLOAT_EQ(world_.hudPointerTimer, c.timer);
    }
}

TEST_F(ActionIconTest, CooldownShowsTurnsDropsTheFocusAndChangesOnlyOnANewValue)
{
    Label& label = *icon_->cooldownLabel;
    // Focus and armed are both switched on first, so that the checks below show the new cooldown
    // clearing them.
    icon_->button->focused = true;
    icon_->armed = true;
    icon_->SetCooldown(1);
    EXPECT_EQ(label.literalText, std::optional<std::string>("1"));
    EXPECT_FALSE(label.hidden);
    EXPECT_FALSE(icon_->button->focused);
    EXPECT_FALSE(icon_->armed);

    // The same value again changes nothing, not even the focus.
    icon_->button->focused = true;
    icon_->SetCooldown(1);
    EXPECT_TRUE(icon_->button->focused);

    for (int32_t none : {0, -2}) {
        // Going through 3 makes the next value a real change and shows the label, so the hidden
        // check cannot pass on a leftover state.
        icon_->SetCooldown(3);
        icon_->SetCooldown(none);
        EXPECT_TRUE(label.hidden);
        EXPECT_EQ(label.literalText, std::optional<std::string>(""));
        // The value is kept as given: -2 hides the label just as 0 does but is not clamped to 0.
        EXPECT_EQ(icon_->shownCooldown, none);
    }
}

TEST_F(ActionIconTest, UsesLeftShowTintedLikeThePictureOnlyWhenNoneAreLeft)
{
    Sprite& picture = *icon_->iconPanel->sprite.sprite;
    // Three different channel values, none of them 1, let the checks tell the picture's tint from
    // white and notice swapped channels.
    picture.SetColor(0.5f, 0.25f, 0.125f, 1.0f);
    const Color4 pictureColour = icon_->iconPanel->GetColor();
    Sprite& counter = *icon_->consumableLabel->sprite.sprite;
    struct Case
    {
        int32_t left;
        const char* text;
        Color4 tint;
    };
    // Zero stands between 2 and 1 on purpose of the order: the tint must appear at 0 and be gone
    // again at 1. Each count also differs from the one before it.
    const Case cases[] = {
        {2, "x2", Color4(1.0f, 1.0f, 1.0f, 1.0f)}, {0, "x0", pictureColour}, {1, "x1", Color4(1.0f, 1.0f, 1.0f, 1.0f)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        icon_->SetCount(c.left);
        EXPECT_EQ(icon_->shownCount, c.left);
        EXPECT_EQ(icon_->consumableLabel->literalText, std::optional<std::string>(c.text));
        EXPECT_FALSE(icon_->consumableLabel->hidden);
        EXPECT_FALSE(icon_->consumablePanel->hidden);
        // Only red, green and blue are compared; the counter's alpha is left open.
        EXPECT_FLOAT_EQ(counter.color.r, c.tint.r);
        EXPECT_FLOAT_EQ(counter.color.g, c.tint.g);
        EXPECT_FLOAT_EQ(counter.color.b, c.tint.b);
    }
}

TEST_F(ActionIconTest, ScaleGrowsTheIconItsButtonAndCountersFromTheirFirstPlaces)
{
    icon_->SetScale(2.0f);
    // The effect scale does not follow the icon's scale one to one: 2 gives 1.5.
    EXPECT_FLOAT_EQ(icon_->effectScale, 1.5f);
    EXPECT_EQ(icon_->layoutRect, (fpRect{0.0f, 0.0f, 120.0f, 120.0f}));
    EXPECT_EQ(icon_->actionItem->layoutRect, (fpRect{0.0f, 0.0f, 120.0f, 120.0f}));
    EXPECT_EQ(icon_->actionItem->sprite.sprite->scale, fpVector2(2.0f, 2.0f));
    // The button doubles in size but keeps its corner at (5, 5), while the counters below double
    // their offsets too, so the cooldown moves from x 40 to 80.
    EXPECT_EQ(icon_->button->layoutRect, (fpRect{5.0f, 5.0f, 100.0f, 100.0f}));
    EXPECT_EQ(icon_->cooldownLabel->layoutRect, (fpRect{80.0f, 0.0f, 40.0f, 20.0f}));
    EXPECT_EQ(icon_->consumableLabel->layoutRect, (fpRect{0.0f, 100.0f, 40.0f, 20.0f}));
    // Scaling back uses the first places, not the scaled ones.
    icon_->SetScale(1.0f);
    // Had the scaled rectangle been the base, a factor of 1 would have left x at 80 and the width
    // at 40.
    EXPECT_EQ(icon_->cooldownLabel->layoutRect, (fpRect{40.0f, 0.0f, 20.0f, 10.0f}));
    EXPECT_EQ(icon_->layoutRect, (fpRect{0.0f, 0.0f, 60.0f, 60.0f}));
}

// Compares quad counts of two passes: the icon's normal drawing and DrawCounters. The first must
// stay equal whether or not a counter is showing, and the second must supply the difference.
TEST_F(ActionIconTest, DrawingHoldsTheCountersBackForTheirOwnPass)
{
    // The counters' own quads, drawn by the second pass.
    const auto countersDrawn = [this] {
        QuadBatch quads(64);
        RenderContext context;
        context.quadBatch = &quads;
        quads.Begin(Matrix4::Identity(), 1);
        icon_->DrawCounters(context);
        // The count is taken while the batch is still open, before Flush ends it.
        const uint32_t count = quads.count;
        quads.Flush();
        return count;
    };
    icon_->Update(FrameParams{});
    // The baseline, taken while no counter has been set; the second pass has nothing to draw yet.
    const uint32_t withoutCounters = QuadsDrawn(*icon_);
    EXPECT_EQ(countersDrawn(), 0u);

    icon_->SetCount(1);
    icon_->Update(FrameParams{});
    // An equal count alone could mean that the counters are hidden, so the next check makes sure
    // that the panel is visible and merely held back.
    EXPECT_EQ(QuadsDrawn(*icon_), withoutCounters);
    EXPECT_FALSE(icon_->consumablePanel->hidden);
    const uint32_t counters = countersDrawn();
    EXPECT_GT(counters, 0u);
    // Were they not held back, the first pass would draw them too.
    icon_->shownCount = -1;
    // Writing shownCount directly bypasses SetCount, so the counter items stay visible while the
    // icon no longer treats them as counters. Their quads then move to the first pass and the
    // second draws none, so no quad is drawn twice.
    EXPECT_EQ(QuadsDrawn(*icon_), withoutCounters + counters);
    EXPECT_EQ(countersDrawn(), 0u);
}

} // namespace
} // namespace qrn::test
