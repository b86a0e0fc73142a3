// The loading menu as the options menus' loading indicator.
#include "Game/Front/LoadingMenuIndicator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Game/Front/LoadingMenu.h"

#include "tests/Framework/Engine/LogCapture.h"
#include "tests/Game/Front/FrontStateContent.h"

namespace qrn {
namespace loading_menu_indicator_test {

// Drives the indicator through showing, closing and showing again, and reads the results from the
// menu it wraps. SetUp supplies a spinner set and makes the indicator through its factory; the
// tests pump until the spinner is in, then advance time by hand in frames of this length, so the
// fades do not depend on the clock.
constexpr float kFrame = 1.0f / 60.0f;

class LoadingMenuIndicatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SpriteSet set;
        test::AddPicture(set, LoadingMenu::kSprite, 8);
        content_.AddSet(LoadingMenu::kSpriteSet, set);
        content_.Start(true);
        std::unique_ptr<LoadingIndicator> made = MakeLoadingIndicatorFactory(content_.components)();
        // The factory returns the general interface, but the tests need GetMenu, so ownership
        // moves to the concrete type. A fatal failure in SetUp keeps the test body from running
        // with a null indicator.
        indicator_.reset(dynamic_cast<LoadingMenuIndicator*>(made.release()));
        ASSERT_NE(indicator_, nullptr);
    }
    void Steps(int count)
    {
        for (int i = 0; i < count; ++i)
            indicator_->Update(kFrame);
    }

    test::FrontStateContent content_;
    std::unique_ptr<LoadingMenuIndicator> indicator_;
};

TEST_F(LoadingMenuIndicatorTest, TheFirstShowingRequestsTheSpinnerAndItShowsUntilTheFadeOutHasRun)
{
    // Capturing starts before Show, so the "shown" line is caught. The full qualification keeps
    // the name apart from GoogleTest's own testing namespace.
    const qrn::testing::LogCapture log;
    LoadingMenu& menu = indicator_->GetMenu();
    EXPECT_TRUE(indicator_->IsShowing()) << "a new indicator fades in";
    indicator_->Show();
    // Waiting here keeps the worker's timing out of the fade checks that follow.
    ASSERT_TRUE(test::FrontStateContent::PumpUntil([&menu] { return menu.GetSpinner() != nullptr; }));
    Steps(20);
    EXPECT_EQ(menu.GetAlpha(), 1.0f);

    indicator_->Close();
    EXPECT_TRUE(menu.IsClosing());
    // The log tells when it came and when it started to go, once each.
    indicator_->Close();
    std::vector<std::string> told;
    for (const std::string& line : log.Lines())
        if (line.find("Loading indicator") != std::string::npos)
            told.push_back(line);
    EXPECT_EQ(told,
              (std::vector<std::string>{"General: Loading indicator shown", "General: Loading indicator closing"}));
    // Eight frames are 0.133 s and nine are 0.15 s, so the fade time has to lie above the first
    // and not above the second.
    Steps(8);
    EXPECT_TRUE(indicator_->IsShowing()) << "one frame before the fade time";
    Steps(1);
    EXPECT_FALSE(indicator_->IsShowing());
}

TEST_F(LoadingMenuIndicatorTest, ALaterShowingFadesTheSameMenuInAgain)
{
    LoadingMenu& menu = indicator_->GetMenu();
    indicator_->Show();
    ASSERT_TRUE(test::FrontStateContent::PumpUntil([&menu] { return menu.GetSpinner() != nullptr; }));
    // Kept only to compare addresses later: the same pointer means that the second showing reuses
    // the loaded spinner.
    const Sprite* spinner = menu.GetSpinner();
    indicator_->Close();
    Steps(20);
    ASSERT_FALSE(indicator_->IsShowing());

    indicator_->Show();
    EXPECT_TRUE(indicator_->IsShowing());
    EXPECT_FALSE(menu.IsClosing());
    EXPECT_EQ(menu.GetFadeTimer(), 0.0f);
    EXPECT_EQ(menu.GetSpinner(), spinner);
    // One frame is about a ninth of the fade time, so an alpha below 0.2 shows a fade that began
    // at transparent.
    Steps(1);
    EXPECT_GT(menu.GetAlpha(), 0.0f);
    EXPECT_LT(menu.GetAlpha(), 0.2f);
}

} // namespace loading_menu_indicator_test
} // namespace qrn
