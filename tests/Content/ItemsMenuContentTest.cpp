// The bundle's items menu: its three buttons made from the set's big button, with their texts in
// the bundle's font, stacked above the bar's back prompt, and the menu's fade in and out.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/Button.h"
#include "Framework/Code/Common/UI/IndicatorBar.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Game/Hud/Menus/ItemsMenu.h"
#include "tests/Content/HudContentFixture.h"

namespace qrn::test {
namespace {

class ItemsMenuContentTest : public HudContentFixture
{
protected:
    BundleTexts texts_{components_, assets_};
};

TEST_F(ItemsMenuContentTest, ThreeLabelledButtonsAboveTheBackPrompt)
{
    auto menu = std::make_shared<ItemsMenu>(&components_);
    menu->Update(FrameParams{});
    EXPECT_TRUE(menu->HasAnimation("intro"));
    EXPECT_TRUE(menu->HasAnimation("outro"));
    auto* bar = dynamic_cast<IndicatorBar*>(menu->FindChild("indicatorbar_bot"));
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->entries.size(), 1u);
    EXPECT_EQ(bar->entries.front().actionName, "menu_cancel");

    ASSERT_EQ(menu->buttons.size(), 3u);
    const char* texts[] = {"Inventory", "Crew", "Hats"};
    for (size_t i = 0; i < menu->buttons.size(); ++i) {
        SCOPED_TRACE(texts[i]);
        const CompoundButton& button = *menu->buttons[i];
        const std::shared_ptr<Label> label = button.innerLabel.lock();
        ASSERT_NE(label, nullptr);
        EXPECT_NE(label->font, nullptr);
        EXPECT_EQ(label->BuildText(), texts[i]);
        EXPECT_GT(button.screenRect.width, 0.0f);
        // Inside the screen and clear of the bar.
        EXPECT_GE(button.screenRect.y, 0.0f);
        EXPECT_LE(button.screenRect.y + button.screenRect.height, bar->screenRect.y);
        if (i > 0)
            EXPECT_GE(button.screenRect.y,
                      menu->buttons[i - 1]->screenRect.y + menu->buttons[i - 1]->screenRect.height);
    }
}

} // namespace
} // namespace qrn::test
