/*
 * Checks the extras, cutscene and contact menus over the small layouts of FrontMenuContent. The
 * tests build a menu on that content, usually run one update so that layout and buttons are in
 * place, and then activate buttons or offer a key. Results are read from callbacks that write into
 * local variables and from the recorded sound cues. The content is declared before the menus in
 * each test, so it outlives them; settings and cutscenes have to be defined before a menu is
 * built.
 */
#include "Game/Hud/Menus/ExtrasMenu.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Framework/Code/Common/Engine/SystemComponents.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/IndicatorBar.h"
#include "Framework/Code/Common/UI/IndicatorBarButton.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Game/Hud/Menus/ContactMenu.h"
#include "Game/Hud/Menus/CutsceneMenu.h"

#include "tests/Game/Hud/Menus/FrontMenuContent.h"

namespace qrn {
namespace extras_menu_test {

// Gives the localization key, not the shown text, so the tests do not depend on a language file.
// The button must still have its inner label, since the weak pointer is followed without a check.
std::string ExtrasMenuTextOf(const std::shared_ptr<CompoundButton>& button)
{
    return button->innerLabel.lock()->textKey;
}

TEST(ExtrasMenuTest, ButtonsLeadToTheirCallbacksInOrderAndUnsetOnesDoNothing)
{
    test::FrontMenuContent content;
    auto menu = std::make_shared<ExtrasMenu>(&content.Components());
    menu->Update(FrameParams{});
    ASSERT_EQ(menu->buttons.size(), 3u);
    EXPECT_EQ(ExtrasMenuTextOf(menu->buttons[0]), "menu_cutscenes");
    EXPECT_EQ(ExtrasMenuTextOf(menu->buttons[1]), "menu_contact");
    EXPECT_EQ(ExtrasMenuTextOf(menu->buttons[2]), "menu_credits");
    // Nothing set yet: activating must not call through empty callbacks.
    for (const std::shared_ptr<CompoundButton>& button : menu->buttons)
        button->Activate();
    std::vector<std::string> calls;
    // The callbacks are set after the buttons have been built and activated once, so a button has
    // to look its callback up at each activation.
    menu->onCutscenes = [&calls] { calls.push_back("cutscenes"); };
    menu->onContact = [&calls] { calls.push_back("contact"); };
    menu->onCredits = [&calls] { calls.push_back("credits"); };
    menu->onBack = [&calls] { calls.push_back("back"); };
    for (const std::shared_ptr<CompoundButton>& button : menu->buttons)
        button->Activate();
    // Back is set as well but must not show up here: none of the three buttons leads to it.
    EXPECT_EQ(calls, (std::vector<std::string>{"cutscenes", "contact", "credits"}));
}

// The column sits in the free space above the bar without the dynamic width, and right of the
// middle of the whole menu with it.
TEST(ExtrasMenuTest, ColumnFollowsTheDynamicWidthAndTheBar)
{
    for (const bool dynamicWidth : {false, true}) {
        test::FrontMenuContent content;
        // This is the menu definition, not the screen, and it is changed before the screen is
        // built from it.
        content.menu->MenuDynamicWidth = dynamicWidth;
        auto menu = std::make_shared<ExtrasMenu>(&content.Components());
        menu->Update(FrameParams{});
        ASSERT_NE(menu->indicatorBar, nullptr);
        // Without the dynamic width the bar's 60 come off the 1080, which leaves 1020.
        const float height = dynamicWidth ? 1080.0f : 1020.0f;
        // Centre 960, or 960 + 480 right of it.
        const float left = dynamicWidth ? 1340.0f : 860.0f;
        const float step = static_cast<float>(menu->buttonSpacing) + 40.0f;
        for (size_t i = 0; i < menu->buttons.size(); ++i) {
            const fpRect& r = menu->buttons[i]->screenRect;
            EXPECT_FLOAT_EQ(r.x, left) << dynamicWidth << " #" << i;
            // The middle one of the three buttons is centred, at 490 in a height of 1020 or 520 in
            // 1080, and the others lie one step above and below it.
            EXPECT_FLOAT_EQ(r.y, (height - 40.0f) / 2.0f + step * (static_cast<float>(i) - 1.0f))
                << dynamicWidth << " #" << i;
        }
    }
}

// Every button menu of the extras has one prompt on its bar: a back without text.
TEST(ExtrasMenuTest, BarHoldsOnlyATextlessBack)
{
    test::FrontMenuContent content;
    content.DefineCutscenes(1);
    SystemComponents system;
    const std::vector<std::shared_ptr<Menu>> menus = {
        std::make_shared<ExtrasMenu>(&content.Components()),
        std::make_shared<CutsceneMenu>(&system, &content.Components()),
        std::make_shared<ContactMenu>(&content.Components()),
    };
    for (const std::shared_ptr<Menu>& menu : menus) {
        const auto* bar = dynamic_cast<const IndicatorBar*>(menu->FindChild("indicatorbar_bot"));
        ASSERT_NE(bar, nullptr);
        ASSERT_EQ(bar->entries.size(), 1u);
        EXPECT_EQ(bar->entries[0].actionName, "menu_cancel");
        EXPECT_EQ(IndicatorBar::EntryLabel(bar->entries[0]), "");
        // No update has run yet, so the entries exist from construction on while the bar is still
        // marked for rebuilding.
        EXPECT_TRUE(bar->dirty);
    }
}

// Cancel, by key or through the bar's back prompt, plays the cancel cue once and goes back once.
TEST(ExtrasMenuTest, CancelPlaysTheCueOnceAndGoesBackOnEveryExtrasMenu)
{
    // One way to build a menu with its back callback set, so that the same checks run on each of
    // the three. The flag is what HandleInput returns for the key; back has to be called once
    // whichever it is.
    struct Case
    {
        const char* name;
        // The contact menu's bar takes the key before the menu looks at it.
        bool keyTaken;
        std::function<std::shared_ptr<Menu>(MenuComponents&, SystemComponents&, std::function<void()>)> make;
    };
    const Case cases[] = {
        {"extras", true,
         [](MenuComponents& c, SystemComponents&, std::function<void()> back) {
             auto menu = std::make_shared<ExtrasMenu>(&c);
             menu->onBack = std::move(back);
             return std::shared_ptr<Menu>(menu);
         }},
        {"cutscenes", true,
         [](MenuComponents& c, SystemComponents& s, std::function<void()> back) {
             auto menu = std::make_shared<CutsceneMenu>(&s, &c);
             menu->onBack = std::move(back);
             return std::shared_ptr<Menu>(menu);
         }},
        {"contact", false,
         [](MenuComponents& c, SystemComponents&, std::function<void()> back) {
             auto menu = std::make_shared<ContactMenu>(&c);
             menu->onBack = std::move(back);
             return std::shared_ptr<Menu>(menu);
         }},
    };
    for (const Case& c : cases) {
        for (const bool throughBar : {false, true}) {
            // New content for each pass, so the list of cues starts empty and the count of one
            // holds for this pass alone.
            test::FrontMenuContent content;
            content.DefineCutscenes(1);
            SystemComponents system;
            int backs = 0;
            const std::shared_ptr<Menu> menu = c.make(content.Components(), system, [&backs] { ++backs; });
            // The bar starts out dirty, so an update comes before its buttons are used.
            menu->Update(FrameParams{});
            if (throughBar) {
                auto* bar = dynamic_cast<IndicatorBar*>(menu->FindChild("indicatorbar_bot"));
                ASSERT_NE(bar, nullptr);
                ASSERT_EQ(bar->buttons.size(), 1u) << c.name;
                bar->buttons[0]->Activate();
            } else {
                UserInput input = test::FrontMenuContent::Pressing("menu_cancel");
                EXPECT_EQ(menu->HandleInput(input), c.keyTaken) << c.name;
            }
            EXPECT_EQ(backs, 1) << c.name << " " << throughBar;
            // The whole list is compared, so a cue played twice, by the bar and by the menu, would
            // fail.
            EXPECT_EQ(content.CuesPlayed(), std::vector<std::string>{"menu_cancel"}) << c.name << " " << throughBar;
        }
    }
}

} // namespace extras_menu_test
} // namespace qrn
