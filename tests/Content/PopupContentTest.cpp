// The bundle's popup layouts: the card and button row the popup menu builds, with the bundle's fonts.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Framework/Code/Common/Graphics/FontSet.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/Button.h"
#include "Framework/Code/Common/UI/Popup.h"
#include "Game/Hud/Menus/PopupMenu.h"
#include "Game/Hud/Menus/PopupMenuMessage.h"
#include "Game/Hud/Menus/PopupMenuMessageSub.h"
#include "tests/Content/HudContentFixture.h"

namespace qrn::test {
namespace {

class PopupContentTest : public HudContentFixture
{
protected:
    PopupContentTest()
    {
        // Before the menus exist: their labels take their fonts when they are made.
        fonts_.Load(false, {});
        components_.fonts = &fonts_;
        menu_ = std::make_shared<PopupMenu>(&components_, &queue_);
    }
    void Frame()
    {
        clock_ += kStep;
        menu_->Update(FrameParams{kStep, clock_, false});
    }

    static constexpr float kStep = 1.0f / 60.0f;
    FontSet fonts_{&assets_};
    PopupQueue queue_;
    std::shared_ptr<PopupMenu> menu_;
    double clock_ = 0.0;
};

// Every piece the popup menu looks for is in the layouts: the card's labels with fonts, and the
// three buttons with their inner labels, of which a question shows "no" and "yes".
TEST_F(PopupContentTest, TheLayoutsHoldTheCardLabelsAndTheThreeButtons)
{
    const std::shared_ptr<BasicPopup> popup = queue_.ShowPopupQuestion("Leave", "Leave the ship?", -1.0f);
    Frame();
    ASSERT_TRUE(menu_->IsShowing());
    const PopupMenuMessage& message = *menu_->message;
    for (const char* name : {MenuMessage::kHeader, MenuMessage::kMediumText, MenuMessage::kSmallText}) {
        const Label* label = message.FindCardLabel(name);
        ASSERT_NE(label, nullptr) << name;
        EXPECT_NE(label->font, nullptr) << name;
    }
    EXPECT_EQ(message.FindCardLabel(MenuMessage::kHeader)->BuildText(), "Leave");
    EXPECT_EQ(message.FindCardLabel(MenuMessage::kMediumText)->BuildText(), "Leave the ship?");
    EXPECT_FALSE(message.FindCardLabel(MenuMessage::kMediumText)->hidden);
    const PopupMenuMessageSub& buttons = *message.sub;
    for (const auto& button : {buttons.okButton, buttons.yesButton, buttons.noButton}) {
        ASSERT_NE(button, nullptr);
        const std::shared_ptr<Label> inner = button->innerLabel.lock();
        ASSERT_NE(inner, nullptr) << button->name;
        EXPECT_NE(inner->font, nullptr) << button->name;
    }
    EXPECT_TRUE(buttons.okButton->hidden);
    EXPECT_EQ(buttons.yesButton->innerLabel.lock()->textKey, "yes");
    EXPECT_EQ(buttons.noButton->innerLabel.lock()->textKey, "no");
    // "no" sits left of "yes", where the left move takes the focus.
    EXPECT_LT(buttons.noButton->screenRect.x, buttons.yesButton->screenRect.x);
}

// A text the medium label cannot hold moves to the small one; the card fades out before the next
// popup shows.
TEST_F(PopupContentTest, ALongTextMovesToTheSmallLabelAndTheCardPlaysItsOutro)
{
    std::string text;
    while (text.size() < 2000)
        text += "The quartermaster of the station has crates to spare. ";
    const std::shared_ptr<BasicPopup> first = queue_.ShowPopupMessage(text, "Notes", -1.0f);
    const std::shared_ptr<BasicPopup> second = queue_.ShowPopupMessage("Next", "Next", -1.0f);
    Frame();
    ASSERT_EQ(menu_->shown, first);
    EXPECT_TRUE(menu_->message->FindCardLabel(MenuMessage::kMediumText)->hidden);
    EXPECT_EQ(menu_->message->FindCardLabel(MenuMessage::kSmallText)->BuildText(), text);

    UserInput input;
    input.GetAction("menu_accept").Press();
    EXPECT_TRUE(menu_->HandleInput(input));
    EXPECT_EQ(first->chosen, 0);
    Frame();
    int frames = 0;
    while (menu_->IsShowing() && frames < 120) {
        Frame();
        ++frames;
    }
    // 0.2 s of outro at 60 updates a second.
    EXPECT_GE(frames, 10);
    EXPECT_FALSE(menu_->IsShowing());
    Frame();
    EXPECT_EQ(menu_->shown, second);
}

} // namespace
} // namespace qrn::test
