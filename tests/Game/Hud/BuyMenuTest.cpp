#include "Game/Hud/Menus/BuyMenu.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Framework/Code/Common/UI/Button.h"
#include "Framework/Code/Common/UI/IndicatorBar.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Game/Hud/StatusBar.h"

#include "tests/Game/Hud/UserInterfaceFixture.h"

namespace qrn {
namespace buy_menu_test {

using Kind = BattleMenuKind;

class BuyMenuTest : public ::testing::Test, public test::UserInterfaceHarness
{
protected:
    // The battle's request for that thing, its answers kept.
    BuyMenu& Open(const std::string& name, const std::string& status)
    {
        BuyMenuRequest request;
        request.name = name;
        request.title = "Buy";
        request.heading = "Buy a cannon?";
        request.text = "Price: 40";
        request.status = status;
        request.answer = [this](int32_t answer) { answers_.push_back(answer); };
        Ui().OpenBuyMenu(std::move(request));
        BattleMenuStub* host = Slot(Kind::Buy);
        EXPECT_NE(host, nullptr);
        auto* buy = dynamic_cast<BuyMenu*>(host->screen.get());
        EXPECT_NE(buy, nullptr);
        return *buy;
    }
    // Long enough for a button's press to show and then act.
    void Settle() { Frames(30); }

    std::vector<int32_t> answers_;
};

TEST_F(BuyMenuTest, TheOfferShowsItsTextsAndAStatusTextDisablesYes)
{
    struct Case
    {
        const char* name;
        std::string status;
        bool disabled;
    };
    for (const Case& c : {Case{"affordable", "", false}, Case{"too expensive", "You cannot afford this", true}}) {
        SCOPED_TRACE(c.name);
        answers_.clear();
        BuyMenu& buy = Open("shop_cannon", c.status);
        for (const auto& [child, text] : {std::pair<const char*, const char*>{"label_generic_header", "Buy"},
                                          {"label_header", "Buy a cannon?"},
                                          {"label_description", "Price: 40"}}) {
            const auto* label = dynamic_cast<const Label*>(buy.FindChild(child));
            ASSERT_NE(label, nullptr) << child;
            EXPECT_EQ(label->BuildText(), text) << child;
        }
        ASSERT_NE(buy.yesButton, nullptr);
        ASSERT_NE(buy.noButton, nullptr);
        ASSERT_NE(buy.statusBar, nullptr);
        EXPECT_EQ(buy.yesButton->disabled, c.disabled);
        EXPECT_EQ(buy.statusBar->text, c.status);
        // A purchase starts on yes and stays there, whether it can be bought or not.
        EXPECT_EQ(buy.GetNavigator().GetFocused().get(), buy.yesButton);
        Settle();
        EXPECT_EQ(buy.GetNavigator().GetFocused().get(), buy.yesButton);
        EXPECT_TRUE(buy.yesButton->IsFocused());
        // The buying action buys only what can be bought; back then still declines.
        Press("buy_item");
        Settle();
        if (c.disabled) {
            EXPECT_TRUE(answers_.empty());
            ASSERT_NE(Slot(Kind::Buy), nullptr);
            Press("menu_cancel");
            Settle();
            EXPECT_EQ(answers_, std::vector<int32_t>{0});
        } else {
            EXPECT_EQ(answers_, std::vector<int32_t>{1});
        }
        EXPECT_EQ(Slot(Kind::Buy), nullptr);
    }
}

// The key that went on through the dialogue before the offer must not buy: the general accept
// on the focused yes button does nothing, and neither does it on no.
TEST_F(BuyMenuTest, TheGeneralAcceptDoesNotAnswerAndBackDeclinesOnce)
{
    BuyMenu& buy = Open("shop_cannon", "");
    const std::shared_ptr<MenuItem> no = buy.FindChildShared(BuyMenu::kNoButton);
    for (const std::shared_ptr<MenuItem>& focused : {buy.FindChildShared(BuyMenu::kYesButton), no}) {
        ASSERT_TRUE(buy.SetFocus(focused));
        EXPECT_TRUE(Press("menu_accept"));
        Settle();
        EXPECT_TRUE(answers_.empty());
        EXPECT_NE(Slot(Kind::Buy), nullptr);
    }
    // Back declines; a second answer while it closes is dropped.
    buy.OnNo();
    buy.OnYes();
    EXPECT_EQ(answers_, std::vector<int32_t>{0});
    Settle();
    EXPECT_EQ(Slot(Kind::Buy), nullptr);
    EXPECT_EQ(answers_, std::vector<int32_t>{0});
}

// Only a crew member being recruited has abilities to show.
TEST_F(BuyMenuTest, TheAbilitiesPromptShowsOnlyForACrewMember)
{
    session_.persistent->Crew["piper"];
    struct Case
    {
        const char* name;
        bool hidden;
    };
    for (const Case& c : {Case{"piper", false}, Case{"shop_cannon", true}}) {
        SCOPED_TRACE(c.name);
        BuyMenu& buy = Open(c.name, "");
        ASSERT_NE(buy.bar, nullptr);
        ASSERT_EQ(buy.bar->entries.size(), 2u);
        EXPECT_EQ(buy.bar->entries[BuyMenu::kBackEntry].actionName, "menu_cancel");
        EXPECT_EQ(buy.bar->entries[BuyMenu::kInfoEntry].actionName, "menu_info");
        EXPECT_EQ(buy.bar->entries[BuyMenu::kInfoEntry].hidden, c.hidden);
        Press("menu_cancel");
        Settle();
        ASSERT_EQ(Slot(Kind::Buy), nullptr);
    }
}

} // namespace buy_menu_test
} // namespace qrn
