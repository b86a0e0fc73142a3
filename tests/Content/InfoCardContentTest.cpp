// The bundle's info card with its fonts and strings: the tutorial card's three pages read and fit,
// the buttons sit under the card and name what they do.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/Button.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Game/Hud/Menus/InfoCardMenu.h"
#include "Game/Hud/Menus/InfoCardMenuSub.h"
#include "tests/Content/HudContentFixture.h"

namespace qrn::test {
namespace {

// Opens the tutorial card in an info card menu and reads it page by page with the bundle's fonts
// and strings. The menu is made from the components the base fixture holds, then shown, updated
// for one frame and turned forward to its last page. CardLabel finds a text by its name and lays
// it out before the test reads its wording or overflow. Positions are compared as screen
// rectangles, with y growing downwards.
class InfoCardContentTest : public HudContentFixture
{
protected:
    InfoCardContentTest() { menu_ = std::make_shared<InfoCardMenu>(&components_); }

    // The card's label of that name, laid out now.
    Label& CardLabel(const char* name)
    {
        auto* label = dynamic_cast<Label*>(menu_->card->FindChild(name));
        EXPECT_NE(label, nullptr) << name;
        EXPECT_NE(label->font, nullptr) << name;
        label->UpdateTextLayout();
        return *label;
    }

    // Declared ahead of menu_, so the texts are set up before the constructor body makes the menu,
    // and they go after menu_ is released.
    BundleTexts texts_{components_, assets_};
    std::shared_ptr<InfoCardMenu> menu_;
};

TEST_F(InfoCardContentTest, TheTutorialCardsPagesReadAndFitAboveTheButtons)
{
    ASSERT_NE(menu_->cardPosition, nullptr);
    menu_->ShowCard("card_tutorial");
    ASSERT_TRUE(menu_->shown);
    menu_->Update(FrameParams{1.0f / 60.0f, 0.0, false});
    // LastPage is an index counted from 0: 2 means three pages, shown below as "1/3" to "3/3".
    EXPECT_EQ(menu_->LastPage(), 2);
    EXPECT_EQ(CardLabel("label_title").BuildText(), "The drill");
    const InfoCardMenuSub& buttons = *menu_->buttons;
    ASSERT_NE(buttons.nextButton, nullptr);
    ASSERT_NE(buttons.previousButton, nullptr);
    EXPECT_EQ(buttons.previousButton->TextLabel().BuildText(), "Back");
    for (const auto& button : {buttons.nextButton, buttons.previousButton}) {
        EXPECT_NE(button->TextLabel().font, nullptr);
        EXPECT_GE(button->screenRect.y, menu_->card->screenRect.Bottom());
    }
    EXPECT_LT(buttons.previousButton->screenRect.x, buttons.nextButton->screenRect.x);
    for (int32_t page = 0; page <= 2; ++page) {
        SCOPED_TRACE(page);
        // The argument is a step, not a page number: 0 stays on the first page, then 1 twice moves
        // to indices 1 and 2. Each step starts from the page before, so the pages have to be
        // visited in order.
        menu_->ShowPage(page == 0 ? 0 : 1);
        const std::string name = "label_page" + std::to_string(page + 1);
        Label& text = CardLabel(name.c_str());
        EXPECT_FALSE(text.hidden);
        EXPECT_FALSE(text.BuildText().empty());
        EXPECT_FALSE(text.textOverflow);
        EXPECT_EQ(CardLabel("label_slidenumber").BuildText(), std::to_string(page + 1) + "/3");
        EXPECT_EQ(buttons.nextButton->TextLabel().BuildText(), page == 2 ? "Done" : "Next");
    }
    // The card lies inside the design screen.
    const fpRect& card = menu_->card->screenRect;
    EXPECT_GE(card.x, 0.0f);
    EXPECT_GE(card.y, 0.0f);
    EXPECT_LE(card.Right(), 1920.0f);
    EXPECT_LE(card.Bottom(), 1080.0f);
}

} // namespace
} // namespace qrn::test
