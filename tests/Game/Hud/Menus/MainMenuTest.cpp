/*
 * Builds main menus over a small layout set and checks where the button column stands, what the
 * buttons call and how the social bar handles a follow claim. The fixture fills the definition
 * table, the settings and the layouts, and installs its own popup queue. A test then sets the
 * assets, adjusts the definition and calls Make, so those values must be in place before that
 * call. A claim runs from the bar's button into the settings, the check mark and a popup; the bar
 * stays busy until a choice is made in that popup.
 */
#include "Game/Hud/Menus/MainMenu.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Framework/Code/Common/Core/Variant.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Framework/Code/Common/Services/SystemEvents.h"
#include "Framework/Code/Common/UI/Button.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Framework/Code/Common/UI/MenuComponents.h"
#include "Framework/Code/Common/UI/Popup.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Hud/HudWidgetTypes.h"
#include "Game/Hud/Menus/SocialMediaBar.h"

#include "tests/Game/DefineSupport.h"
#include "tests/Game/Front/FrontStateContent.h"
#include "tests/Support/LayoutSprites.h"

namespace qrn {
namespace main_menu_test {

// With c as half the width, the shift d is a quarter of the width, held to at most 500 and at most
// c - 300. At 1920, c is 960 and d is 480, which gives 1440. At 500, c - 300 is -50, and the
// centre stays at 250 instead of moving left. Without the dynamic width the result is plain c.
TEST(MainMenuColumnTest, ColumnCentreMovesRightOfCentreWithTheDynamicWidth)
{
    const struct
    {
        float width;
        bool dynamicWidth;
        float centre;
    } cases[] = {
        // d = 200 is limited to c - 300 = 100.
        {800.0f, true, 500.0f},
        // d = 480.
        {1920.0f, true, 1440.0f},
        // d = 500 at most.
        {4000.0f, true, 2500.0f},
        // Too narrow to move at all.
        {500.0f, true, 250.0f},
        {800.0f, false, 400.0f},
        {1920.0f, false, 960.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(MainMenu::ColumnCentre(c.width, c.dynamicWidth), c.centre) << c.width << " " << c.dynamicWidth;
}

// "Menus/main_menus" over the 1920 x 1080 design view: buttons 200 x 40, the social bar with its
// title, three buttons and the checks of Twitter and Youtube only.
class MainMenuTest : public ::testing::Test
{
protected:
    MainMenuTest()
    {
        // The definition table is shared by all tests in the process, so it is emptied before
        // "default" is defined. definition_ points into it and is good until the destructor clears
        // the table.
        TableOf<MenuDefinition>().Clear();
        definition_ = &test::Define<MenuDefinition>("default");
        definition_->MenuDynamicWidth = true;
        definition_->ShowSocialMediaBar = true;
        // Twitter and Youtube get a claim setting, Facebook does not; AnUndeclaredClaimDoesNothing
        // depends on that gap.
        content_.settings.Declare("FollowClaim.Twitter", "", Variant(false), SettingPersistence::Persistent,
                                  SettingVisibility::Internal);
        content_.settings.Declare("FollowClaim.Youtube", "", Variant(false), SettingPersistence::Persistent,
                                  SettingVisibility::Internal);
        layout_.AddBox("text", 180.0f, 20.0f);
        layout_.AddBox("button_big", 200.0f, 40.0f, {{"label_inner", "text", {10.0f, 10.0f}}});
        layout_.AddBox("follow", 60.0f, 60.0f);
        layout_.AddBox("check", 20.0f, 20.0f);
        // Facebook has a button here but no check panel, which is why checkFacebook is expected to
        // be null later.
        layout_.AddBox("social", 400.0f, 100.0f,
                       {{"label_social_hats_title", "text", {0.0f, 0.0f}},
                        {"button_twitter", "follow", {0.0f, 30.0f}},
                        {"button_youtube", "follow", {100.0f, 30.0f}},
                        {"button_facebook", "follow", {200.0f, 30.0f}},
                        {"panel_twittercheck", "check", {40.0f, 30.0f}},
                        {"panel_youtubecheck", "check", {140.0f, 30.0f}}});
        layout_.AddBox("menu_main", 1920.0f, 1080.0f, {{"socialmediabar_bot", "social", {100.0f, 900.0f}}});
        content_.AddSet("Menus/main_menus", layout_.Set());
        content_.Start();
        MenuItem::RegisterBuiltinTypes();
        RegisterHudWidgetTypes();
        // Popups opened by a menu land in this member, where the tests can count and answer them.
        PopupQueue::SetGlobal(&popups_);
    }
    ~MainMenuTest() override
    {
        // Unset while popups_ still exists, or the global pointer would dangle once the fixture is
        // gone.
        PopupQueue::SetGlobal(nullptr);
        TableOf<MenuDefinition>().Clear();
    }
    std::shared_ptr<MainMenu> Make()
    {
        // components_.assets is still null after the fixture's constructor, so a test must set it
        // before coming here. The one update stands for the menu's first frame.
        auto menu = std::make_shared<MainMenu>(&components_);
        menu->Update(FrameParams{});
        return menu;
    }
    std::vector<std::string> Keys(const MainMenu& menu) const
    {
        std::vector<std::string> keys;
        // A button whose inner label is gone yields an empty string instead of being skipped, so
        // the keys keep the buttons' indices.
        for (const auto& button : menu.buttons)
            keys.push_back(button->innerLabel.lock() != nullptr ? button->innerLabel.lock()->textKey : "");
        return keys;
    }

    test::LayoutSprites layout_;
    test::FrontStateContent content_;
    MenuComponents components_{nullptr, nullptr, nullptr, nullptr, "", ""};
    MenuDefinition* definition_ = nullptr;
    PopupQueue popups_;
    SystemEvents events_;
};

TEST_F(MainMenuTest, ButtonsFollowTheExitSwitchAndStackRightOfCentre)
{
    components_.assets = content_.components.assetHandler;
    components_.options.buttonPadding = 10;
    const struct
    {
        bool exit;
        std::vector<std::string> keys;
        // Three buttons make a stack of 3 * 40 + 2 * 10 = 140, so the first top is 540 - 70 = 470
        // and the next ones follow 50 apart. Four make 190 and start at 540 - 95 = 445.
        std::vector<float> tops;
    } cases[] = {
        // Three of 40 with spacing 10 about the centre line 540.
        {false, {"menu_start", "menu_options", "menu_extras"}, {470.0f, 520.0f, 570.0f}},
        {true, {"menu_start", "menu_options", "menu_extras", "menu_exit"}, {445.0f, 495.0f, 545.0f, 595.0f}},
    };
    for (const auto& c : cases) {
        definition_->MainMenuExit = c.exit;
        const std::shared_ptr<MainMenu> menu = Make();
        EXPECT_EQ(Keys(*menu), c.keys);
        // The loop below indexes the buttons by the number of tops, so a differing count has to
        // stop the test here.
        ASSERT_EQ(menu->buttons.size(), c.tops.size());
        for (size_t i = 0; i < c.tops.size(); ++i) {
            // The column centre for a width of 1920, less half the button's width of 200.
            EXPECT_FLOAT_EQ(menu->buttons[i]->screenRect.x, 1440.0f - 100.0f) << i;
            EXPECT_FLOAT_EQ(menu->buttons[i]->screenRect.y, c.tops[i]) << i;
        }
    }
}

TEST_F(MainMenuTest, EachButtonCallsItsCallbackOnlyWhenSet)
{
    components_.assets = content_.components.assetHandler;
    definition_->MainMenuExit = true;
    const std::shared_ptr<MainMenu> menu = Make();
    std::vector<std::string> calls;
    menu->onStart = [&calls] { calls.push_back("start"); };
    menu->onExtras = [&calls] { calls.push_back("extras"); };
    // The options and exit buttons are pressed too, with no callback given, and must neither fail
    // nor add a call.
    for (const auto& button : menu->buttons)
        button->Activate();
    EXPECT_EQ(calls, (std::vector<std::string>{"start", "extras"}));
}

TEST_F(MainMenuTest, SocialBarIsKeptOnlyWhenTheDefinitionShowsIt)
{
    components_.assets = content_.components.assetHandler;
    for (const bool shown : {true, false}) {
        definition_->ShowSocialMediaBar = shown;
        const std::shared_ptr<MainMenu> menu = Make();
        EXPECT_EQ(menu->socialBar != nullptr, shown);
        // The layout holds the bar in both cases, so for false this shows that the menu leaves no
        // bar among its children, not merely that its pointer is null.
        EXPECT_EQ(menu->FindChild(MainMenu::kSocialBar) != nullptr, shown);
    }
}

TEST_F(MainMenuTest, AClaimIsRecordedShownAndAcknowledgedOnce)
{
    components_.assets = content_.components.assetHandler;
    content_.settings.SetValue("FollowClaim.Youtube", Variant(true));
    // Clears the mark that setting the value may leave, so that IsDirty after the press speaks of
    // the Twitter claim alone.
    content_.settings.ClearDirty();
    const std::shared_ptr<MainMenu> menu = Make();
    SocialMediaBar* bar = menu->socialBar;
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->title, nullptr);
    EXPECT_EQ(bar->title->textKey, "menu_social_hats_title");
    ASSERT_NE(bar->checkTwitter, nullptr);
    ASSERT_NE(bar->checkYoutube, nullptr);
    EXPECT_TRUE(bar->checkTwitter->hidden);
    // Claimed before: its check shows from the start and its button does nothing.
    EXPECT_FALSE(bar->checkYoutube->hidden);
    bar->buttonYoutube->Activate();
    EXPECT_FALSE(bar->IsBusy());
    EXPECT_TRUE(popups_.IsEmpty());
    // A focus gain with no claim waiting changes nothing.
    RaiseSystemEvent(&SystemEvents::FocusGained);
    EXPECT_TRUE(popups_.IsEmpty());

    bar->buttonTwitter->Activate();
    EXPECT_TRUE(content_.settings.GetBool("FollowClaim.Twitter"));
    // The claim has changed a persistent setting, yet nothing may be left waiting to be saved.
    EXPECT_FALSE(content_.settings.IsDirty());
    EXPECT_FALSE(bar->checkTwitter->hidden);
    ASSERT_EQ(popups_.GetPopups().size(), 1u);
    EXPECT_TRUE(bar->IsBusy());
    UserInput input;
    // No action is pressed in this input; the menu still reports it as handled while the bar is
    // busy.
    EXPECT_TRUE(menu->HandleInput(input));
    // A second press while the popup is open does nothing, not even a claim of an unclaimed channel.
    content_.settings.SetValue("FollowClaim.Twitter", Variant(false));
    // With the claim taken back, the open popup is the one thing left that can stop this press.
    bar->buttonTwitter->Activate();
    EXPECT_EQ(popups_.GetPopups().size(), 1u);
    EXPECT_FALSE(content_.settings.GetBool("FollowClaim.Twitter"));

    // The queue hands out a base type, so the cast relies on the bar having opened a BasicPopup.
    // Choosing an entry is what ends the busy state.
    std::static_pointer_cast<BasicPopup>(popups_.GetPopups().front())->Choose(0);
    EXPECT_FALSE(bar->IsBusy());
}

TEST_F(MainMenuTest, AnUndeclaredClaimDoesNothing)
{
    components_.assets = content_.components.assetHandler;
    const std::shared_ptr<MainMenu> menu = Make();
    SocialMediaBar* bar = menu->socialBar;
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->buttonFacebook, nullptr);
    EXPECT_EQ(bar->checkFacebook, nullptr);
    // The button exists but has no setting to record a claim in, so the press must open no popup
    // and leave the bar free.
    bar->buttonFacebook->Activate();
    EXPECT_FALSE(bar->IsBusy());
    EXPECT_TRUE(popups_.IsEmpty());
}

} // namespace main_menu_test
} // namespace qrn
