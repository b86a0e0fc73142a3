/*
 * Checks the menu item that shows an input prompt described by the attributes in its own name.
 * Make parses such a name and builds the item, whose indicator already carries the action, text,
 * alignment and scale. HandleInput then refreshes the indicator's glyphs for the current device,
 * and Update moves it to the item's centre and gives it the sprite's colour, so tests of glyphs or
 * placement run these steps in that order.
 */
#include "Framework/Code/Common/UI/IndicatorMenuItem.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/Indicator.h"
#include "Framework/Code/Common/UI/MenuItemDescription.h"

#include "tests/Framework/Engine/LogCapture.h"
#include "tests/Support/PromptContent.h"

namespace qrn {
namespace indicator_menu_item_test {

class IndicatorMenuItemTest : public ::testing::Test
{
protected:
    // Attributes follow the item's name as "__key$value", so
    // "indicator_e__action$menu_accept__scale$150" asks for the action menu_accept at one and a
    // half times the size. Without a second argument the item gets an empty sprite reference.
    std::shared_ptr<IndicatorMenuItem> Make(const std::string& name, SpriteRef sprite = SpriteRef())
    {
        MenuItemDescription description;
        description.Parse(name);
        return std::make_shared<IndicatorMenuItem>(&content_.components, nullptr, description, sprite);
    }
    test::PromptContent content_;
};

TEST_F(IndicatorMenuItemTest, SpritedActionsBecomeAlternativesAndCombinations)
{
    // Only "_OR_" and "_AND_" are replaced, by " / " and " + "; the underscore inside menu_accept
    // stays. Mixed joins keep their order, and an empty attribute gives an empty action.
    const struct
    {
        const char* attribute;
        const char* action;
    } cases[] = {
        {"menu_accept_OR_menu_back", "menu_accept / menu_back"},
        {"menu_accept_AND_menu_back", "menu_accept + menu_back"},
        {"a_OR_b_AND_c", "a / b + c"},
        {"menu_accept", "menu_accept"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IndicatorMenuItem::SpellAction(c.attribute), c.action) << c.attribute;

    content_.SetDevice(DeviceKind::GamepadXbox);
    const std::shared_ptr<IndicatorMenuItem> item = Make("indicator_x__action$menu_accept_AND_menu_back");
    item->HandleInput(content_.input.GetUserInput());
    // Two actions and the plus between them make three glyphs. The count is asserted first because
    // the next line indexes into the list.
    ASSERT_EQ(item->indicator->glyphs.size(), 3u);
    EXPECT_NE(item->indicator->glyphs[1].sprite, nullptr); // the plus
}

TEST_F(IndicatorMenuItemTest, AttributesGiveTextAlignmentAndScale)
{
    // Without a labelalign the alignment is 1; e gives 3, w gives 7 and the word "left" gives 0.
    // The scale is a percentage, so 80 becomes 0.8, and the text attribute is a key that is looked
    // up: accept reads "Accept".
    const struct
    {
        const char* name;
        int32_t alignment;
        float scale;
        const char* text;
    } cases[] = {
        {"indicator_a__action$menu_accept", 1, 1.0f, ""},
        {"indicator_b__action$menu_accept__labelalign$e__scale$80__text$accept", 3, 0.8f, "Accept"},
        {"indicator_c__action$menu_accept__labelalign$w", 7, 1.0f, ""},
        {"indicator_d__action$menu_accept__labelalign$left", 0, 1.0f, ""},
        {"indicator_e__action$menu_accept__scale$150", 1, 1.5f, ""},
    };
    // No input pass runs here, so the values must be in place once the item is constructed.
    for (const auto& c : cases) {
        const std::shared_ptr<IndicatorMenuItem> item = Make(c.name);
        EXPECT_EQ(item->indicator->alignment, c.alignment) << c.name;
        EXPECT_FLOAT_EQ(item->indicator->scale, c.scale) << c.name;
        EXPECT_EQ(item->indicator->text, c.text) << c.name;
        EXPECT_EQ(item->indicator->action, "menu_accept") << c.name;
    }
}

TEST_F(IndicatorMenuItemTest, AScaleThatIsNoNumberKeepsTheSizeAndIsReported)
{
    // The capture has to exist before Make, since the scale is read during construction.
    testing::LogCapture log;
    const std::shared_ptr<IndicatorMenuItem> item = Make("indicator_odd__action$menu_accept__scale$big");
    EXPECT_FLOAT_EQ(item->indicator->scale, 1.0f);
    const std::vector<std::string> lines = log.Lines();
    // Counts the lines that name both the item and the rejected value. Exactly one must do so,
    // while unrelated lines do not matter.
    const auto named = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("indicator_odd") != std::string::npos && line.find("big") != std::string::npos;
    });
    EXPECT_EQ(named, 1);
}

TEST_F(IndicatorMenuItemTest, ThePromptSitsOnTheItemsCentreInItsSpritesColour)
{
    content_.SetDevice(DeviceKind::GamepadXbox);
    const auto glyphs = content_.assets->Get<SpriteManager>(mapped_const_string_ref::Intern("UI/Buttons/buttons_xbox"));
    SpritePtr box = glyphs->CreateSpriteAt("Gamepad.X", fpVector2(100.0f, 200.0f));
    // Half transparent, so that a tint taken from the sprite can be told from an opaque prompt.
    box->SetColor(1.0f, 1.0f, 1.0f, 0.5f);
    const std::shared_ptr<IndicatorMenuItem> item = Make("indicator_x__action$menu_accept", SpriteRef(box));
    // Dirty until the first input pass refreshes it; it never takes the input.
    EXPECT_TRUE(item->indicator->dirty);
    EXPECT_FALSE(item->HandleInput(content_.input.GetUserInput()));
    EXPECT_FALSE(item->indicator->dirty);
    item->Update(FrameParams{0.016f, 1.0, false});
    // The expected centre is worked out from the item's own rectangle, so the test does not depend
    // on the size of the borrowed sprite.
    EXPECT_FLOAT_EQ(item->indicator->position.x, item->screenRect.x + item->screenRect.width / 2);
    EXPECT_FLOAT_EQ(item->indicator->position.y, item->screenRect.y + item->screenRect.height / 2);
    EXPECT_FLOAT_EQ(item->indicator->color.a, 0.5f);
    ASSERT_EQ(item->indicator->glyphs.size(), 1u);
    // The colour must also have reached the glyph, not just the indicator.
    EXPECT_FLOAT_EQ(item->indicator->glyphs[0].alpha, 0.5f);

    // Hidden: refreshed, but neither moved nor tinted.
    item->hidden = true;
    // The sprite turns opaque while the prompt still holds 0.5; an Update that tinted a hidden
    // item would raise the alpha to 1.
    box->SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    // Marked by hand, because the first input pass has cleared the flag and a hidden item's
    // refresh would otherwise not show.
    item->indicator->dirty = true;
    EXPECT_FALSE(item->HandleInput(content_.input.GetUserInput()));
    EXPECT_FALSE(item->indicator->dirty);
    item->Update(FrameParams{0.016f, 1.0, false});
    EXPECT_FLOAT_EQ(item->indicator->color.a, 0.5f);
}

} // namespace indicator_menu_item_test
} // namespace qrn
