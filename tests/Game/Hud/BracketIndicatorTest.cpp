#include "Game/Hud/BracketIndicator.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/Indicator.h"
#include "Framework/Code/Common/UI/MenuItemDescription.h"
#include "Game/Hud/HudWidgetTypes.h"

#include "tests/Support/LayoutSprites.h"
#include "tests/Support/PromptContent.h"

namespace qrn {
namespace bracket_indicator_test {

// A 800 x 600 screen at the origin holding three brackets 40 x 60: "default" facing right with
// its graphic "panel_bracket", "mirror" the same sprite flipped vertically, "bare" without a
// graphic or action. Prompts come from the prompt content (menu_accept: Return on the keyboard,
// the 40 x 30 picture "Gamepad.A" on an xbox pad).
class BracketIndicatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MenuItem::RegisterBuiltinTypes();
        RegisterHudWidgetTypes();
        test::LayoutSprites layout;
        layout.AddBox("gfx", 20.0f, 60.0f);
        layout.AddBox("bracket", 40.0f, 60.0f, {{"panel_bracket", "gfx", {0.0f, 0.0f}}});
        layout.AddBox("bare", 40.0f, 60.0f);
        SpriteDefinition& screen =
            layout.AddBox("screen", 800.0f, 600.0f,
                          {{"bracketindicator_default__action$menu_accept", "bracket", {100, 100}},
                           {"bracketindicator_mirror__action$menu_accept", "bracket", {300, 100}},
                           {"bracketindicator_bare", "bare", {500, 100}}});
        layout.Set().elements[screen.elements.first + 1].scale[1] = -1.0f;
        // The file layer lists the content folder as it stands when it starts.
        const std::string dir = content_.env_.ContentDir();
        layout.WriteSet(dir, "Sets/bracket");
        FileHandler::Shutdown();
        FileHandler::Initialize(dir);
        manager_ = std::make_shared<SpriteManager>();
        manager_->Load("Sets/bracket", *content_.assets);
        MenuItemDescription description;
        description.Parse("screen");
        root_ = std::make_shared<MenuItem>(&content_.components, nullptr, description,
                                           SpriteRef(manager_->CreateSprite("screen")));
    }

    BracketIndicator& Bracket(const char* name)
    {
        auto* bracket = dynamic_cast<BracketIndicator*>(root_->FindChild(name));
        EXPECT_NE(bracket, nullptr) << name;
        return *bracket;
    }
    // One frame as a menu runs it: input, then update.
    void Frame(BracketIndicator& bracket)
    {
        bracket.HandleInput(content_.input.GetUserInput());
        bracket.Update(FrameParams{0.016f, 1.0, false});
    }

    test::PromptContent content_;
    std::shared_ptr<SpriteManager> manager_;
    std::shared_ptr<MenuItem> root_;
};

TEST_F(BracketIndicatorTest, TheSpritesFacingSetsThePromptSideAndTheLayoutGivesTheAction)
{
    const struct
    {
        const char* name;
        float facing;
        int32_t alignment;
        const char* action;
        bool panel;
    } cases[] = {
        {"bracketindicator_default", 1.0f, 7, "menu_accept", true},
        {"bracketindicator_mirror", -1.0f, 3, "menu_accept", true},
        {"bracketindicator_bare", 1.0f, 7, "", false},
    };
    for (const auto& c : cases) {
        BracketIndicator& bracket = Bracket(c.name);
        EXPECT_FLOAT_EQ(bracket.facing, c.facing) << c.name;
        ASSERT_NE(bracket.prompt, nullptr) << c.name;
        EXPECT_EQ(bracket.prompt->alignment, c.alignment) << c.name;
        EXPECT_EQ(bracket.prompt->action, c.action) << c.name;
        EXPECT_EQ(bracket.bracketPanel != nullptr, c.panel) << c.name;
        if (c.panel) {
            EXPECT_EQ(bracket.bracketPanel, bracket.FindChild("panel_bracket")) << c.name;
        }
        EXPECT_FALSE(bracket.IsDimmed()) << c.name;
    }
}

TEST_F(BracketIndicatorTest, PlaceAtCentresTheBracketBesideThePointAndScalesItsGraphic)
{
    const fpVector2 point(400.0f, 250.0f);
    const float s = 2.0f * 0.7f;
    const struct
    {
        const char* name;
        float left;    // of the bracket
        float promptX; // its edge on the prompt's side, 7 further out
    } cases[] = {
        {"bracketindicator_default", 400.0f + 32.0f * s, 400.0f + 32.0f * s + 7.0f},
        {"bracketindicator_mirror", 400.0f - 32.0f * s - 100.0f, 400.0f - 32.0f * s - 100.0f + 40.0f - 7.0f},
        {"bracketindicator_bare", 400.0f + 32.0f * s, 400.0f + 32.0f * s + 7.0f},
    };
    for (const auto& c : cases) {
        BracketIndicator& bracket = Bracket(c.name);
        const float width = bracket.layoutRect.width;
        const float height = bracket.layoutRect.height;
        ASSERT_FLOAT_EQ(width, 40.0f) << c.name;
        ASSERT_FLOAT_EQ(height, 60.0f) << c.name;
        bracket.PlaceAt(point, 2.0f);
        EXPECT_FLOAT_EQ(bracket.screenRect.x, c.left) << c.name;
        EXPECT_FLOAT_EQ(bracket.screenRect.y, 250.0f - 30.0f) << c.name;
        EXPECT_FLOAT_EQ(bracket.screenRect.width, 40.0f) << c.name;
        EXPECT_FLOAT_EQ(bracket.screenRect.height, 60.0f) << c.name;
        if (bracket.bracketPanel != nullptr) {
            const Sprite& graphic = *bracket.bracketPanel->sprite.sprite;
            EXPECT_FLOAT_EQ(graphic.scale.x, s) << c.name;
            EXPECT_FLOAT_EQ(graphic.scale.y, s) << c.name;
        }
        // The prompt follows at once, level with the point.
        EXPECT_FLOAT_EQ(bracket.prompt->position.x, c.promptX) << c.name;
        EXPECT_FLOAT_EQ(bracket.prompt->position.y, 250.0f) << c.name;
    }
}

TEST_F(BracketIndicatorTest, ThePromptKeepsItsPlaceThroughUpdatesAndFollowsAMovedBracket)
{
    BracketIndicator& bracket = Bracket("bracketindicator_default");
    bracket.PlaceAt(fpVector2(400.0f, 250.0f), 1.0f);
    Frame(bracket);
    EXPECT_FLOAT_EQ(bracket.prompt->position.x, bracket.screenRect.x + 7.0f);
    EXPECT_FLOAT_EQ(bracket.prompt->position.y, 250.0f);
    // Moved by its parent's layout rather than by PlaceAt: the next update brings the prompt.
    root_->SetRect(fpRect(30.0f, 20.0f, 800.0f, 600.0f));
    Frame(bracket);
    EXPECT_FLOAT_EQ(bracket.prompt->position.x, bracket.screenRect.x + 7.0f);
    EXPECT_FLOAT_EQ(bracket.prompt->position.y, 270.0f);
}

TEST_F(BracketIndicatorTest, DimmingSetsTheAlphaOnlyOnChangeAndTheTintReachesThePrompt)
{
    BracketIndicator& bracket = Bracket("bracketindicator_default");
    Sprite& own = *bracket.sprite.sprite;
    Frame(bracket);
    own.transformDirty = false;

    bracket.SetDimmed(true);
    EXPECT_TRUE(bracket.IsDimmed());
    EXPECT_FLOAT_EQ(own.color.a, 0.4f);
    EXPECT_TRUE(own.transformDirty);
    own.transformDirty = false;
    bracket.SetDimmed(true);
    EXPECT_FALSE(own.transformDirty);
    Frame(bracket);
    EXPECT_FLOAT_EQ(bracket.prompt->color.a, 0.4f);

    own.transformDirty = false;
    bracket.SetDimmed(false);
    EXPECT_FALSE(bracket.IsDimmed());
    EXPECT_FLOAT_EQ(own.color.a, 1.0f);
    EXPECT_TRUE(own.transformDirty);
    Frame(bracket);
    EXPECT_FLOAT_EQ(bracket.prompt->color.a, 1.0f);
}

TEST_F(BracketIndicatorTest, ANewDeviceOrChangedBindingsRebuildThePromptWhileTheInputPassesOn)
{
    BracketIndicator& bracket = Bracket("bracketindicator_default");
    content_.SetDevice(DeviceKind::MouseAndKeyboard);
    EXPECT_FALSE(bracket.HandleInput(content_.input.GetUserInput()));
    EXPECT_FALSE(bracket.prompt->dirty);
    ASSERT_EQ(bracket.prompt->glyphs.size(), 1u);
    // Return has no picture in the mouse set: a key frame.
    EXPECT_EQ(bracket.prompt->glyphs[0].sprite, nullptr);
    EXPECT_NE(bracket.prompt->glyphs[0].keyFrame, nullptr);

    content_.SetDevice(DeviceKind::GamepadXbox);
    EXPECT_FALSE(bracket.HandleInput(content_.input.GetUserInput()));
    EXPECT_EQ(bracket.prompt->deviceKind, DeviceKind::GamepadXbox);
    ASSERT_EQ(bracket.prompt->glyphs.size(), 1u);
    EXPECT_NE(bracket.prompt->glyphs[0].sprite, nullptr);

    // Rebinding marks the prompt; the next input that reaches the bracket rebuilds it.
    content_.events.ControlsChanged.Raise();
    EXPECT_TRUE(bracket.prompt->dirty);
    bracket.prompt->glyphs.clear();
    EXPECT_FALSE(bracket.HandleInput(content_.input.GetUserInput()));
    EXPECT_FALSE(bracket.prompt->dirty);
    EXPECT_EQ(bracket.prompt->glyphs.size(), 1u);
}

TEST_F(BracketIndicatorTest, PromptBoundsFollowThePlacementAndAreZeroWithoutAPrompt)
{
    content_.SetDevice(DeviceKind::GamepadXbox);
    BracketIndicator& bracket = Bracket("bracketindicator_default");
    Frame(bracket);
    bracket.PlaceAt(fpVector2(400.0f, 250.0f), 1.0f);
    const fpRect first = bracket.GetPromptBounds();
    // The 40 x 30 picture, level with the point.
    EXPECT_FLOAT_EQ(first.width, 40.0f);
    EXPECT_FLOAT_EQ(first.height, 30.0f);
    EXPECT_FLOAT_EQ(first.y + first.height / 2, 250.0f);

    // Another target of another size: the bracket moves by the same amount at the same facing
    // offset, the prompt keeps its own size.
    bracket.PlaceAt(fpVector2(460.0f, 275.0f), 1.0f);
    const fpRect moved = bracket.GetPromptBounds();
    EXPECT_FLOAT_EQ(moved.x - first.x, 60.0f);
    EXPECT_FLOAT_EQ(moved.y - first.y, 25.0f);
    EXPECT_FLOAT_EQ(moved.width, 40.0f);

    bracket.prompt.reset();
    const fpRect none = bracket.GetPromptBounds();
    EXPECT_EQ(none.x, 0.0f);
    EXPECT_EQ(none.y, 0.0f);
    EXPECT_EQ(none.width, 0.0f);
    EXPECT_EQ(none.height, 0.0f);
    // Without a prompt the bracket still places, takes no input and draws.
    bracket.PlaceAt(fpVector2(100.0f, 100.0f), 1.0f);
    EXPECT_FLOAT_EQ(bracket.screenRect.y, 70.0f);
    EXPECT_FALSE(bracket.HandleInput(content_.input.GetUserInput()));
}

TEST_F(BracketIndicatorTest, ThePromptIsDrawnWithTheBracketUnlessHidden)
{
    content_.SetDevice(DeviceKind::MouseAndKeyboard);
    BracketIndicator& bracket = Bracket("bracketindicator_default");
    bracket.PlaceAt(fpVector2(400.0f, 250.0f), 1.0f);
    // Not built for any device yet: only the bracket's own drawing.
    const uint32_t bracketOnly = test::QuadsDrawn(bracket);
    Frame(bracket);
    const uint32_t withPrompt = test::QuadsDrawn(bracket);
    EXPECT_GT(withPrompt, bracketOnly);
    bracket.hidden = true;
    EXPECT_EQ(test::QuadsDrawn(bracket), 0u);
}

} // namespace bracket_indicator_test
} // namespace qrn
